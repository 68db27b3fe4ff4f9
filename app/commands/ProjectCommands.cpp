/*
 * Carries out the project and file commands by asking the user through prompts, file pickers and
 * message boxes, then acting through the KVCommandHost. The new-file commands share one path: the
 * name is checked, the file is written atomically into the kind's subfolder, the project model
 * adds it, and the host opens it. newProject checks everything it can before the open project is
 * closed, then creates the folders, icon, project file and starting files, and opens the result.
 * pickFile starts as PickFile and can be swapped before any command runs.
 */
#include "app/commands/ProjectCommands.h"

#include "app/commands/CommandHost.h"
#include "app/commands/FilePicker.h"
#include "app/commands/ProjectTemplates.h"
#include "ui/SingleEdit.h"
#include "app/settings/Settings.h"
#include "packaging/RuntimePack.h"
#include "common/Text.h"
#include "platform/AtomicFile.h"
#include "platform/Platform.h"
#include "project/DocumentKinds.h"
#include "project/FileNameRule.h"
#include "project/FileUtil.h"
#include "project/Project.h"

namespace {

// A one-character string so that it joins paths with plain + concatenation.
const std::string kSeparator(1, kvplatform::kPathSeparator);

}  // namespace

KVProjectCommands::KVProjectCommands(KVCommandHost& commandHost) : pickFile(PickFile), host(commandHost) {}

int KVProjectCommands::message(const std::string& text, const char* caption, UINT type) {
  return MessageBoxW(host.commandOwner(), kvtext::Utf8ToWide(text).c_str(), kvtext::Utf8ToWide(caption).c_str(), type);
}

bool KVProjectCommands::askName(const char* caption, std::string& name) {
  DlgSingleEdit prompt;
  if (prompt.run(caption, host.commandOwner()) != IDOK) return false;
  name = prompt.text;
  return true;
}

// An empty refusal from kvnames::Refusal means the name is accepted.
bool KVProjectCommands::acceptName(const std::string& name, const char* caption) {
  const std::string refusal = kvnames::Refusal(name);
  if (refusal.empty()) return true;
  message(refusal, caption, MB_OK | MB_ICONINFORMATION);
  return false;
}

// Everything that can be refused is checked before the open project closes: a name that is
// refused or taken leaves the user where they were.
void KVProjectCommands::newProject() {
  std::string typed;
  if (!askName("Project Name", typed)) return;
  // Example: "  Demo.EXE " becomes "Demo"; input that is only blanks gives "", and the command
  // ends without a message.
  const std::string name = kvcommands::ProjectNameFromInput(typed);
  if (name.empty() || !acceptName(name, "New Project")) return;

  // The folder path ends with a separator, so subfolder and file names are appended directly.
  const std::string folder = host.settings().projectsFolder + name + kSeparator;
  if (kvplatform::PathExists(folder)) {
    message("The project folder already exists. Please try a different name.", "New Project", MB_ICONINFORMATION);
    return;
  }
  // Closing comes after the name and folder checks; cancelling here leaves nothing created.
  if (!host.closeProject()) return;
  // makeProjectFolders has already told the user why when it returns false.
  if (!makeProjectFolders(folder)) return;
  // The icon is named after the project, matching the Icon element that NewProjectFileText writes.
  kvbuild::CopyDefaultIcon(host.project().IdeExecutablePath(), folder + "Resources" + kSeparator + name + ".ico");

  const std::string projectFile = folder + name + ".kvproj";
  KVXML file;
  if (!file.Load(kvcommands::NewProjectFileText(name)) || !file.Save(projectFile)) {
    message("Unable to write the project file " + projectFile + ".", "New Project", MB_ICONERROR);
    return;
  }
  // A starting file that cannot be written is named; the project opens without it.
  const std::pair<std::string, std::string> starters[] = {
      {folder + "Source Files" + kSeparator + "main.js", kvcommands::MainScriptTemplate()},
      {folder + "Dialog Windows" + kSeparator + "mainWin.win", kvcommands::MainWindowTemplate()}};
  for (const auto& [path, text] : starters) {
    kvplatform::FileError error;
    // Each starter is written on its own; a failure is reported and the loop goes on to the next
    // one.
    if (!kvplatform::SaveFileAtomically(path, text, &error)) {
      message("Unable to write " + path + ": " + error.reason, "New Project", MB_ICONERROR);
    }
  }

  if (host.openProject(projectFile)) {
    if (DocumentRecord* first = host.firstDocument()) host.openDocument(first, -1, -1);
  }
}

bool KVProjectCommands::makeProjectFolders(const std::string& folder) {
  // CreateDirectoryW also fails when the folder has appeared since the PathExists check in
  // newProject, which gets the same message as that check.
  if (!CreateDirectoryW(kvtext::Utf8ToWide(folder).c_str(), nullptr)) {
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
      message("The project folder already exists. Please try a different name.", "New Project", MB_ICONINFORMATION);
    } else {
      message("Unable to create the project folder. Please try again.", "New Project", MB_ICONERROR);
    }
    return false;
  }
  // The same four subfolders that the starter paths in newProject write into.
  for (const char* sub : {"Source Files", "Dialog Windows", "External Libraries", "Resources"}) {
    if (!CreateDirectoryW(kvtext::Utf8ToWide(folder + sub + kSeparator).c_str(), nullptr)) {
      message("Unable to create project sub folder. Please try again.", "New Project", MB_ICONERROR);
      return false;
    }
  }
  return true;
}

void KVProjectCommands::newFileFromName(const char* caption, const std::string& fileName, const std::string& content,
                                        ProjectItemType kind) {
  const std::string path = host.project().Folder() + KVProject::SubFolder(kind) + fileName;
  // A readable file at the path counts as taken.
  if (kvplatform::CanRead(path)) {
    message("The file " + path + " already exists. Please try a different name.", caption, MB_OK | MB_ICONINFORMATION);
    return;
  }
  kvplatform::FileError error;
  if (!kvplatform::SaveFileAtomically(path, content, &error)) {
    message("Unable to create the file " + path + ": " + error.reason, caption, MB_OK | MB_ICONERROR);
    return;
  }
  // When AddFile returns null, the written file stays on disk and no document is opened.
  if (ProjectItem* item = host.project().AddFile(path, kind)) host.addDocument(item);
}

void KVProjectCommands::newSourceFile() {
  if (!host.projectOpen()) return;
  std::string typed;
  if (!askName("Source File Name", typed)) return;
  const std::string fileName = kvcommands::SourceFileNameFromInput(typed);
  // Both the typed name and the derived one are checked: "util" is checked as "util" and as
  // "util.js".
  if (!acceptName(typed, "New Source File") || !acceptName(fileName, "New Source File")) return;
  newFileFromName("New Source File", fileName, "", ProjectItemType::SourceFile);
}

void KVProjectCommands::newDialogWindow() {
  if (!host.projectOpen()) return;
  std::string typed;
  if (!askName("Dialog Window Name", typed)) return;
  const std::string fileName = kvcommands::DialogWindowFileNameFromInput(typed);
  if (!acceptName(typed, "New Dialog Window") || !acceptName(fileName, "New Dialog Window")) return;
  // The window's caption is the name as typed, so "Login" gives file "Login.win" with caption
  // "Login".
  newFileFromName("New Dialog Window", fileName, kvcommands::NewDialogWindowTemplate(typed),
                  ProjectItemType::DialogWindow);
}

void KVProjectCommands::newExternalLibrary() {
  if (!host.projectOpen()) return;
  const std::string library = pickFile(host.commandOwner(), "Library Files", "*.dll", {});
  if (library.empty()) return;
  // Example: a picked path ending in "user32.dll" gives "user32.ext" in the external-library
  // subfolder.
  const std::string path = host.project().Folder() + KVProject::SubFolder(ProjectItemType::ExternalLibrary) +
                           kvcommands::LibraryBaseName(library) + ".ext";
  if (kvplatform::PathExists(path)) {
    message("The declaration file " + path + " already exists.", "New External Library", MB_OK | MB_ICONINFORMATION);
    // The existing declaration is opened only if the project already lists it.
    if (DocumentRecord* record = host.findDocument(path, ProjectItemType::ExternalLibrary)) {
      host.openDocument(record, -1, -1);
    }
    return;
  }
  kvplatform::FileError error;
  // The declaration file holds the picked library path followed by CR LF.
  if (!kvplatform::SaveFileAtomically(path, library + "\r\n", &error)) {
    message("Unable to create the file " + path + ": " + error.reason, "New External Library", MB_OK | MB_ICONERROR);
    return;
  }
  if (ProjectItem* item = host.project().AddFile(path, ProjectItemType::ExternalLibrary)) host.addDocument(item);
}

void KVProjectCommands::openProjectCommand() {
  const std::string path =
      pickFile(host.commandOwner(), "KelVox Project File", "*.kvproj", host.settings().projectsFolder);
  // openProject reports its own failures, so nothing is said here.
  if (!path.empty()) host.openProject(path);
}

void KVProjectCommands::openOrAdd(ProjectItemType kind) {
  if (!host.projectOpen()) return;
  const char* filterName = KindOf(kind).filterName;
  const std::string start = host.project().Folder() + KVProject::SubFolder(kind);
  const std::string path = pickFile(host.commandOwner(), filterName, KindOf(kind).filterPattern, start);
  if (path.empty()) return;
  // A file the project already has is only opened; otherwise it is added first.
  if (DocumentRecord* record = host.findDocument(path, kind)) {
    host.openDocument(record, -1, -1);
  } else if (ProjectItem* item = host.project().AddFile(path, kind)) {
    host.addDocument(item);
  } else {
    message("Unable to add " + path + " to the project.", filterName, MB_OK | MB_ICONERROR);
  }
}

void KVProjectCommands::openSourceFile() { openOrAdd(ProjectItemType::SourceFile); }
void KVProjectCommands::openDialogWindow() { openOrAdd(ProjectItemType::DialogWindow); }
void KVProjectCommands::openExternalLibrary() { openOrAdd(ProjectItemType::ExternalLibrary); }
void KVProjectCommands::openBitmap() { openOrAdd(ProjectItemType::Bitmap); }

void KVProjectCommands::openRecent(int n) {
  const auto& recent = host.settings().recentList();
  // n counts from 1, so n = 1 is recent[0]; values outside the list do nothing.
  if (n < 1 || n > static_cast<int>(recent.size())) return;
  // A copy, because forgetRecentProject changes the list this path was read from.
  const std::string path = recent[n - 1];
  if (kvplatform::PathExists(path)) {
    host.openProject(path);  // which says why when the file cannot be opened
    return;
  }
  const int answer = message("The project file " + path +
                                 " cannot be found. Remove it from the list of recent projects?",
                             "KelVox Studio", MB_YESNO | MB_ICONQUESTION);
  if (answer == IDYES) host.forgetRecentProject(path);
}
