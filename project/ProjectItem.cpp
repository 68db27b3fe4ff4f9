/*
 * Builds ProjectItem records and checks the file names a project may use. FromPath makes the
 * folder end in exactly one platform separator and then calls InFolder. InFolder derives
 * displayName from the file name, using the kind's label rule in DisplayNameFor.
 */
#include "project/ProjectItem.h"

#include "common/PathName.h"
#include "platform/Platform.h"
#include "project/DocumentKinds.h"
#include "project/FileNameRule.h"

namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

// Cuts at the last dot only: "a.tar.gz" gives "a.tar", a name without a dot comes back whole, and
// ".x" gives "".
std::string FileStem(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

bool IsSafeFileName(const std::string& name) {
  // Only these four cases are refused; a ':' or a device name passes here, and
  // IsSafeOutputFileName adds those checks.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos;
}

bool IsSafeOutputFileName(const std::string& name) {
  return IsSafeFileName(name) && name.find(':') == std::string::npos && kvnames::DeviceNameOf(name).empty();
}

std::string ProjectItem::DisplayNameFor(ProjectItemType type, const std::string& fileName) {
  const DocumentKind& kind = KindOf(type);
  switch (kind.label) {
    case LabelRule::FileName: return fileName;
    case LabelRule::Stem: return FileStem(fileName);
    // For example, "net.ext" is shown as "net.dll".
    case LabelRule::LibraryDll: return FileStem(fileName) + ".dll";
    case LabelRule::Fixed: return kind.fixedLabel;
  }
  // Reached only when the label holds a value outside the listed rules.
  return fileName;
}

ProjectItem ProjectItem::FromPath(const std::string& path, ProjectItemType type) {
  std::string directory = kvpath::FolderOf(path);
  if (!directory.empty()) {
    // The folder ends with one separator, the platform's, however the path was written.
    size_t end = directory.size();
    while (end > 0 && IsSeparator(directory[end - 1])) --end;
    directory.resize(end);
    directory += kvplatform::kPathSeparator;
  }
  return InFolder(std::move(directory), kvpath::FileNameOf(path), type);
}

ProjectItem ProjectItem::InFolder(std::string directory, std::string fileName, ProjectItemType type) {
  ProjectItem item;
  item.type = type;
  // The display name is derived before fileName is moved from below.
  item.displayName = DisplayNameFor(type, fileName);
  item.fileName = std::move(fileName);
  item.directory = std::move(directory);
  return item;
}
