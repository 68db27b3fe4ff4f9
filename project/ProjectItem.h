// One file of a project, and the codes shared by the whole program for kinds of project
// files (build targets: common/BuildTarget.h).
#pragma once

#include <cstdint>
#include <string>

#include "common/BuildTarget.h"

// Stored as numbers in the project file and in the document tabs; each has its row in
// project/DocumentKinds.h.
enum class ProjectItemType : std::int32_t {
  SourceFile = 0,       // ".js" in "Source Files"
  DialogWindow = 1,     // ".win" in "Dialog Windows"
  ExternalLibrary = 2,  // ".ext" in "External Libraries"
  VersionInfo = 3,      // "version.xml" in "Resources"
  Icon = 4,             // ".ico" in "Resources"
  Bitmap = 5,           // ".bmp" in "Resources"
};

struct ProjectItem {
  ProjectItemType type = ProjectItemType::SourceFile;
  std::string displayName;  // shown in the tree and tabs, derived from fileName by type
  std::string fileName;     // last path component, with extension
  std::string directory;    // ends with the path separator

  // Splits a full path at its last '/' or '\'.
  static ProjectItem FromPath(const std::string& path, ProjectItemType type);
  // The file fileName in directory, which already ends with the platform's separator.
  static ProjectItem InFolder(std::string directory, std::string fileName, ProjectItemType type);
  static std::string DisplayNameFor(ProjectItemType type, const std::string& fileName);

  std::string Path() const { return directory + fileName; }
};

// The file name without its last extension.
std::string FileStem(const std::string& fileName);

// A name a project file may list: one path component that cannot leave its folder.
bool IsSafeFileName(const std::string& name);

// A name a build may give a file it writes, on every target system: a safe file name without
// ":" (a stream on NTFS) that is not a Windows device name (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, in any case, with or without an extension), which would write to the device.
bool IsSafeOutputFileName(const std::string& name);
