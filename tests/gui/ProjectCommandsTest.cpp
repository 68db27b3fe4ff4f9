// The project commands in the frame, with the name prompt and the message boxes answered
// the way a user would, and the file dialog replaced by a chosen path.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "app/commands/ProjectCommands.h"
#include "app/commands/ProjectTemplates.h"
#include "app/frame/FrameWindow.h"
#include "common/Text.h"
#include "resources/ResourceIds.h"
#include "tests/common/TempFolder.h"
#include "tests/gui/DialogAnswer.h"
#include "tests/gui/Pump.h"

namespace {

using kvtest::AnswerInOrder;
using kvtest::DialogAnswer;
using kvtest::Pump;
using kvtest::TempFolder;
// A one-character string holding the platform separator, used to build the expected paths.
const std::string kSep(1, kvplatform::kPathSeparator);

// ChosenFile keeps no state of its own, so it talks to the tests through these globals. An empty
// chosenPath answers as a cancelled file dialog.
std::string chosenPath;
std::string startedIn;
// Ignores the two middle arguments, records the folder the dialog would have started in, and
// returns whatever path the test chose.
std::string ChosenFile(HWND, const std::string&, const std::string&, const std::string& startFolder) {
  startedIn = startFolder;
  return chosenPath;
}

class ProjectCommandsTest : public ::testing::Test {
protected:
  // The frame gets a Documents folder inside the temporary root. The file dialog is replaced
  // before any command runs, and chosenPath starts empty, so a file dialog left unanswered reads
  // as cancelled.
  void SetUp() override {
    kvplatform::CreateFolder(root / "Documents");
    frame = std::make_unique<KVFrameWindow>(root / "Documents");
    ASSERT_NE(frame->create("KelVox Studio", IDI_KELVOX_STUDIO, IDR_MAIN_MENU), nullptr);
    commands = std::make_unique<KVProjectCommands>(*frame);
    commands->pickFile = ChosenFile;
    chosenPath.clear();
  }
  // The commands were built on the frame, so they are released before the frame's window is
  // destroyed. Pump then handles the messages the destruction left behind.
  void TearDown() override {
    commands.reset();
    if (frame && IsWindow(frame->window)) DestroyWindow(frame->window);
    frame.reset();
    Pump();
  }

  // Answers only the name prompt, with the given text, and checks that the prompt appeared.
  void newProject(const wchar_t* typed) {
    DialogAnswer prompt{L"Project Name", typed};
    AnswerInOrder({&prompt});
    commands->newProject();
    EXPECT_TRUE(prompt.answered);
  }
  // Expected folder of a project: the frame's projects folder, then the name, then a separator.
  std::string projectFolder(const std::string& name) const { return frame->settings().projectsFolder + name + kSep; }

  TempFolder root;
  std::unique_ptr<KVFrameWindow> frame;
  // The commands as the frame runs them, acting on the frame through the same host.
  std::unique_ptr<KVProjectCommands> commands;
};

TEST_F(ProjectCommandsTest, NewProjectMakesTheFoldersFilesAndOpensIt) {
  // The typed name "  Demo.EXE " is trimmed and loses its extension to give the project name
  // "Demo". The executable name becomes "Demo.exe".
  newProject(L"  Demo.EXE ");
  const std::string folder = projectFolder("Demo");
  for (const char* sub : {"Source Files", "Dialog Windows", "External Libraries", "Resources"})
    EXPECT_TRUE(TempFolder::Exists(folder + sub)) << sub;
  EXPECT_EQ(TempFolder::Read(folder + "Source Files" + kSep + "main.js"), kvcommands::MainScriptTemplate());
  EXPECT_EQ(TempFolder::Read(folder + "Dialog Windows" + kSep + "mainWin.win"), kvcommands::MainWindowTemplate());
  ASSERT_TRUE(frame->projectOpen());
  EXPECT_EQ(frame->project().Name(), "Demo");
  EXPECT_EQ(frame->project().ExeName(), "Demo.exe");
  EXPECT_EQ(frame->project().ProjectFilePath(), folder + "Demo.kvproj");
  EXPECT_TRUE(TempFolder::Exists(folder + "Resources" + kSep + "version.xml"));
  // This test program carries no runtime pack, so there is no default icon to copy.
  EXPECT_FALSE(TempFolder::Exists(folder + "Resources" + kSep + "Demo.ico"));

  // The same name a second time: the name prompt, then a message box that OK dismisses.
  DialogAnswer prompt{L"Project Name", L"Demo"};
  DialogAnswer exists{L"New Project", L"", IDOK};
  AnswerInOrder({&prompt, &exists});
  commands->newProject();
  EXPECT_EQ(exists.seen, "The project folder already exists. Please try a different name.");
  // Nothing was made, so nothing was closed.
  ASSERT_TRUE(frame->projectOpen());
  EXPECT_EQ(frame->project().Name(), "Demo");
}

TEST_F(ProjectCommandsTest, BlankOrCancelledNamesLeaveTheOpenProjectAlone) {
  newProject(L"Kept");
  // A name of only blanks, and a name followed by Cancel, make no project and leave "Kept" open.
  newProject(L"   ");
  DialogAnswer cancelled{L"Project Name", L"Ignored", IDCANCEL};
  AnswerInOrder({&cancelled});
  commands->newProject();
  EXPECT_FALSE(TempFolder::Exists(projectFolder("Ignored")));
  ASSERT_TRUE(frame->projectOpen());
  EXPECT_EQ(frame->project().Name(), "Kept");
}

TEST_F(ProjectCommandsTest, NamesThatLeaveTheirFolderAreRefusedWithAMessage) {
  newProject(L"Safe");
  const std::string folder = projectFolder("Safe");
  const std::size_t before = frame->documents().size();
  struct Row {
    const wchar_t* prompt;
    const wchar_t* typed;
    const wchar_t* caption;
    void (KVProjectCommands::*command)();
  };
  // Each row tries a name that is refused: one that climbs out with "..", one with a separator, a
  // device name in any case, or one ending in a dot.
  const Row rows[] = {
      {L"Source File Name", L"..\\escape", L"New Source File", &KVProjectCommands::newSourceFile},
      {L"Source File Name", L"sub/escape", L"New Source File", &KVProjectCommands::newSourceFile},
      {L"Dialog Window Name", L"..", L"New Dialog Window", &KVProjectCommands::newDialogWindow},
      {L"Project Name", L"..", L"New Project", &KVProjectCommands::newProject},
      {L"Project Name", L"a\\b", L"New Project", &KVProjectCommands::newProject},
      {L"Source File Name", L"con", L"New Source File", &KVProjectCommands::newSourceFile},
      {L"Dialog Window Name", L"Com1", L"New Dialog Window", &KVProjectCommands::newDialogWindow},
      {L"Project Name", L"NUL", L"New Project", &KVProjectCommands::newProject},
      {L"Project Name", L"Demo.", L"New Project", &KVProjectCommands::newProject},
  };
  // Each attempt expects the name prompt and then a refusal box with the row's caption. The row's
  // command is called through its member pointer.
  for (const Row& row : rows) {
    DialogAnswer prompt{row.prompt, row.typed};
    DialogAnswer refused{row.caption};
    AnswerInOrder({&prompt, &refused});
    ((*commands).*row.command)();
    EXPECT_TRUE(refused.answered) << kvtext::WideToUtf8(row.typed);
    EXPECT_NE(refused.seen.find("cannot be used"), std::string::npos) << refused.seen;
  }
  // No refused name left a file, a folder or a document behind, and the open project is unchanged.
  EXPECT_FALSE(TempFolder::Exists(folder + "escape.js"));
  EXPECT_FALSE(TempFolder::Exists(folder + "Source Files" + kSep + "sub"));
  EXPECT_FALSE(TempFolder::Exists(projectFolder("a")));
  EXPECT_EQ(frame->documents().size(), before);
  ASSERT_TRUE(frame->projectOpen());
  EXPECT_EQ(frame->project().Name(), "Safe");
}

TEST_F(ProjectCommandsTest, NewFilesAreWrittenAddedAndNotMadeTwice) {
  newProject(L"Files");
  const std::string folder = projectFolder("Files");
  DialogAnswer source{L"Source File Name", L"util"};
  AnswerInOrder({&source});
  commands->newSourceFile();
  EXPECT_TRUE(TempFolder::Exists(folder + "Source Files" + kSep + "util.js"));
  // The new file is both on disk and open among the frame's documents, as a source file.
  EXPECT_NE(frame->findDocument(folder + "Source Files" + kSep + "util.js", ProjectItemType::SourceFile), nullptr);

  DialogAnswer window{L"Dialog Window Name", L"Login"};
  AnswerInOrder({&window});
  commands->newDialogWindow();
  EXPECT_EQ(TempFolder::Read(folder + "Dialog Windows" + kSep + "Login.win"), kvcommands::NewDialogWindowTemplate("Login"));
  EXPECT_NE(frame->findDocument(folder + "Dialog Windows" + kSep + "Login.win", ProjectItemType::DialogWindow), nullptr);

  // The saved project file lists the source and window files in the order they were added.
  frame->project().Save("", "");
  const std::string saved = TempFolder::Read(folder + "Files.kvproj");
  EXPECT_NE(saved.find("<SourceFiles><Name>main.js</Name><Name>util.js</Name></SourceFiles>"), std::string::npos);
  EXPECT_NE(saved.find("<WindowFiles><Name>mainWin.win</Name><Name>Login.win</Name></WindowFiles>"), std::string::npos);
}

TEST_F(ProjectCommandsTest, ExistingSourceFileNameIsRefusedWithAMessage) {
  newProject(L"Twice");
  const std::size_t before = frame->documents().size();
  // "MAIN.JS" is refused even though only "main.js" exists, so the name check ignores case. The
  // message keeps the name as it was typed.
  DialogAnswer source{L"Source File Name", L"MAIN.JS"};
  DialogAnswer exists{L"New Source File", L"", IDOK};
  AnswerInOrder({&source, &exists});
  commands->newSourceFile();
  EXPECT_EQ(exists.seen, "The file " + projectFolder("Twice") + "Source Files" + kSep +
                            "MAIN.JS already exists. Please try a different name.");
  EXPECT_EQ(frame->documents().size(), before);
}

TEST_F(ProjectCommandsTest, OpeningFilesAddsCopiesOrFindsTheOpenOne) {
  newProject(L"Open");
  const std::string folder = projectFolder("Open");
  const std::size_t before = frame->documents().size();

  // Choosing a file already in the project opens no new document. The file dialog started in the
  // project's Source Files folder.
  chosenPath = folder + "Source Files" + kSep + "main.js";  // already in the project
  commands->openSourceFile();
  EXPECT_EQ(frame->documents().size(), before);
  EXPECT_EQ(startedIn, folder + "Source Files" + kSep);

  kvplatform::CreateFolder(root / "elsewhere");
  // A main.js from outside the project is copied in under the next free name, main2.js, with its
  // content unchanged.
  chosenPath = root / "elsewhere" + kSep + "main.js";
  TempFolder::Write(chosenPath, "other();\r\n");
  commands->openSourceFile();
  ASSERT_EQ(frame->documents().size(), before + 1);
  EXPECT_EQ(frame->documents().back()->item->fileName, "main2.js");
  EXPECT_EQ(TempFolder::Read(folder + "Source Files" + kSep + "main2.js"), "other();\r\n");

  // A library is not copied. A ".ext" file named after the DLL holds its path followed by CRLF,
  // and the document shows the DLL's name.
  chosenPath = "C:\\libs\\sqlite3.dll";
  commands->newExternalLibrary();
  EXPECT_EQ(TempFolder::Read(folder + "External Libraries" + kSep + "sqlite3.ext"), "C:\\libs\\sqlite3.dll\r\n");
  ASSERT_EQ(frame->documents().size(), before + 2);
  EXPECT_EQ(frame->documents().back()->item->displayName, "sqlite3.dll");
  DialogAnswer declared{L"New External Library"};
  AnswerInOrder({&declared});
  // Declaring the same library twice is refused with a message and adds no document.
  commands->newExternalLibrary();
  EXPECT_EQ(declared.seen, "The declaration file " + folder + "External Libraries" + kSep + "sqlite3.ext already exists.");
  EXPECT_EQ(frame->documents().size(), before + 2);

  chosenPath.clear();  // cancelled
  commands->openDialogWindow();
  EXPECT_EQ(frame->documents().size(), before + 2);
}

TEST_F(ProjectCommandsTest, RecentProjectsOpenOnlyWhileTheirFileExists) {
  // Each new project joins the recent list, so there are two entries and Second is open.
  newProject(L"First");
  newProject(L"Second");
  ASSERT_EQ(frame->settings().recentCount(), 2);
  EXPECT_EQ(frame->project().Name(), "Second");
  // Entry 1 is First, the older project. Once First is opened, the next check expects entry 1 to
  // be Second.
  SendMessageW(frame->window, WM_COMMAND, IDM_RECENT_FIRST + 1, 0);
  EXPECT_EQ(frame->project().Name(), "First");

  // A project whose file is gone is not opened; the user may take it off the list.
  const std::string gone = projectFolder("Second") + "Second.kvproj";
  kvplatform::DeleteFileAt(gone);
  // No keeps Second on the list and Yes removes it. Either way nothing opens and First stays open;
  // after the loop only First remains.
  for (const int button : {IDNO, IDYES}) {
    DialogAnswer forget{L"KelVox Studio", L"", button};
    AnswerInOrder({&forget});
    SendMessageW(frame->window, WM_COMMAND, IDM_RECENT_FIRST + 1, 0);
    EXPECT_EQ(forget.seen, "The project file " + gone + " cannot be found. Remove it from the list of recent projects?");
    ASSERT_TRUE(frame->projectOpen());
    EXPECT_EQ(frame->project().Name(), "First");
  }
  ASSERT_EQ(frame->settings().recentCount(), 1);
  EXPECT_EQ(frame->settings().recentList()[0], projectFolder("First") + "First.kvproj");
}

}  // namespace
