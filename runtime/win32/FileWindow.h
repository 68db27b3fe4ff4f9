// The system's file windows (IFileOpenDialog, IFileSaveDialog), owned by the script's active
// window, for kv.openFileWindow, kv.saveFileWindow and kv.openDirectoryWindow.
#pragma once

#include <string>

#include "runtime/core/FileFilter.h"

namespace kvrt {

enum class FileWindowKind { OpenFile, SaveFile, OpenDirectory };

struct FileWindowRequest {
  FileWindowKind kind = FileWindowKind::OpenFile;
  KVFileFilterList filter;  // ignored for a folder
  std::string title;        // empty: the system's own title
};

struct FileWindowAnswer {
  // The chosen path; empty when the user cancelled or the window could not be shown.
  std::string path;
  // Why the window could not be shown; empty for a choice and for a cancel.
  std::string failure;
};

FileWindowAnswer ShowFileWindow(const FileWindowRequest& request);

}  // namespace kvrt
