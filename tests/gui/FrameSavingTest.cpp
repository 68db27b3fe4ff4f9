// What the frame writes and what it asks first: the value typed into the Properties window
// reaches the frame's shortcuts, Save All writes only what the user changed, a file the editor
// cannot read is said so and left alone, and the end of the Windows session asks as closing
// does and keeps the project and the settings.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <Scintilla.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/commands/ProjectTemplates.h"
#include "common/Text.h"
#include "designer/PropertyGrid.h"
#include "designer/WindowEditor.h"
#include "resources/ResourceIds.h"
#include "tests/gui/DialogAnswer.h"
#include "tests/gui/FrameProject.h"
#include "tests/gui/UserInput.h"

namespace {

using kvtest::AnswerInOrder;
using kvtest::DialogAnswer;
using kvtest::Pump;
using kvtest::TempFolder;

// The thread's messages with the frame's shortcuts translated first, as the IDE's loop does.
void PumpWithShortcuts(HWND frame) {
  static const HACCEL shortcuts = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACCELERATORS));
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (TranslateAcceleratorW(frame, shortcuts, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// A key combination pressed on the keyboard, reaching the focused window through the loop.
void PressShortcut(HWND frame, std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
    std::vector<WORD> order(keys);
    if (up) order.assign(std::rbegin(keys), std::rend(keys));
    for (const WORD key : order) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = key;
      input.ki.dwFlags = up;
      inputs.push_back(input);
    }
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  for (int round = 0; round < 5; ++round) {
    Sleep(10);
    PumpWithShortcuts(frame);
  }
}

class FrameSavingTest : public kvtest::FrameProjectTest {
protected:
  void SetUp() override {
    FrameProjectTest::SetUp();
    write("Source Files", "main.js", "let a = 1;\r\n");
    write("Dialog Windows", "Main.win", kvcommands::MainWindowTemplate());
  }

  std::string path(const std::string& subfolder, const std::string& name) const {
    return folder + subfolder + sep() + name;
  }
  std::string status(int part) const {
    wchar_t text[256] = {};
    SendMessageW(frame->statusBar(), SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text));
    return kvtext::WideToUtf8(text);
  }
  // Types at the end of the source document, as the keyboard would.
  void typeInto(const std::string& name, const char* text) {
    frame->openDocument(record(name), -1, -1);
    const HWND editor = record(name)->editor->editorWindow;
    SendMessageW(editor, SCI_DOCUMENTEND, 0, 0);
    SendMessageW(editor, SCI_REPLACESEL, 0, reinterpret_cast<LPARAM>(text));
    Pump();
  }
};

TEST_F(FrameSavingTest, AValueTypedIntoThePropertiesWindowReachesSaveAndClose) {
  ASSERT_NO_FATAL_FAILURE(openProject("<WindowFiles><Name>Main.win</Name></WindowFiles>"));
  frame->openDocument(record("Main.win"), -1, -1);
  auto& designer = dynamic_cast<KVWindowEditor&>(*record("Main.win")->editor);
  KVPropertyGrid& grid = designer.propertyGrid();
  grid.show(&designer.model.window);
  kvtest::BringToFront(grid.window);
  // A click on the value of the first row, the caption.
  const KVPropertyGrid::Group* appearance = grid.findGroup("Appearance");
  ASSERT_TRUE(appearance);
  kvtest::ClickAt(kvtest::ScreenPoint(appearance->panel, grid.nameColumnWidth() + 20, grid.rowHeight() / 2));
  ASSERT_EQ(grid.selectedLabel(), "Appearance/Caption");
  ASSERT_EQ(GetFocus(), grid.editBox());

  // Ctrl+S while the caption is still being typed saves it.
  SendMessageW(grid.editBox(), EM_SETSEL, 0, -1);
  kvtest::TypeText(L"Welcome");
  PressShortcut(frame->window, {VK_CONTROL, 'S'});
  EXPECT_NE(TempFolder::Read(path("Dialog Windows", "Main.win")).find("\r\nWelcome\r\n"), std::string::npos);
  EXPECT_EQ(designer.modified, 0);

  // Ctrl+F4 asks about a caption typed and not yet committed; Cancel keeps the document.
  SendMessageW(grid.editBox(), EM_SETSEL, 0, -1);
  kvtest::TypeText(L"Hello");
  DialogAnswer question(L"KelVox Studio", L"", IDCANCEL);
  AnswerInOrder({&question});
  PressShortcut(frame->window, {VK_CONTROL, VK_F4});
  EXPECT_TRUE(question.answered);
  ASSERT_TRUE(record("Main.win")->editor) << "closed without asking";
  EXPECT_EQ(designer.model.window.caption, "Hello");
  EXPECT_EQ(designer.modified, 1);
}

TEST_F(FrameSavingTest, SaveAllAndBuildWriteOnlyWhatTheUserChanged) {
  write("Resources", "version.xml", "<Version><CompanyName>A & B</CompanyName></Version>");
  write("Source Files", "util.js", "let b = 2;\r\n");
  ASSERT_NO_FATAL_FAILURE(openProject("<SourceFiles><Name>main.js</Name><Name>util.js</Name></SourceFiles>"
                                      "<WindowFiles><Name>Main.win</Name></WindowFiles>"));
  for (const char* name : {"version.xml", "Main.win", "main.js", "util.js"}) ASSERT_TRUE(record(name)) << name;
  // A version file that cannot be parsed is said to be so when it opens.
  DialogAnswer unreadable(L"KelVox Studio");
  AnswerInOrder({&unreadable});
  frame->openDocument(record("version.xml"), -1, -1);
  Pump();
  EXPECT_TRUE(unreadable.answered);
  EXPECT_NE(unreadable.seen.find(path("Resources", "version.xml") + " could not be read: "), std::string::npos)
      << unreadable.seen;
  // Save with nothing typed writes nothing over it.
  SendMessageW(frame->window, WM_COMMAND, IDM_SAVE, 0);
  Pump();
  for (const char* name : {"Main.win", "main.js", "util.js"}) frame->openDocument(record(name), -1, -1);
  typeInto("util.js", "// changed\r\n");
  // Another program changes the files that are open and unchanged here.
  const std::string outside = "1\r\n281673728 0\r\nChanged elsewhere\r\n400 300\r\n\r\n\r\n\r\nDefault\r\n\r\n";
  write("Dialog Windows", "Main.win", outside);
  write("Source Files", "main.js", "let changed = 'elsewhere';\r\n");

  for (const int command : {IDM_SAVE_ALL, IDM_BUILD}) {
    // This test program carries no runtimes: the build itself fails and says so.
    DialogAnswer buildFailed(L"KelVox Studio");
    if (command == IDM_BUILD) AnswerInOrder({&buildFailed});
    SendMessageW(frame->window, WM_COMMAND, command, 0);
    Pump();
    kvtest::PendingAnswers().clear();
    EXPECT_EQ(TempFolder::Read(path("Resources", "version.xml")), "<Version><CompanyName>A & B</CompanyName></Version>")
        << command;
    EXPECT_EQ(TempFolder::Read(path("Dialog Windows", "Main.win")), outside) << command;
    EXPECT_EQ(TempFolder::Read(path("Source Files", "main.js")), "let changed = 'elsewhere';\r\n") << command;
    EXPECT_EQ(TempFolder::Read(path("Source Files", "util.js")), "let b = 2;\r\n// changed\r\n") << command;
  }
}

TEST_F(FrameSavingTest, TheSessionEndAsksAsClosingDoesAndKeepsTheProjectAndSettings) {
  ASSERT_NO_FATAL_FAILURE(openProject("<SourceFiles><Name>main.js</Name></SourceFiles>"));
  typeInto("main.js", "// unsaved\r\n");

  DialogAnswer cancel(L"KelVox Studio", L"", IDCANCEL);
  AnswerInOrder({&cancel});
  EXPECT_EQ(SendMessageW(frame->window, WM_QUERYENDSESSION, 0, 0), FALSE) << "Cancel keeps the session";
  EXPECT_TRUE(cancel.answered);
  EXPECT_EQ(cancel.seen, "Save changes?");
  EXPECT_EQ(record("main.js")->editor->modified, 1);

  DialogAnswer yes(L"KelVox Studio", L"", IDYES);
  AnswerInOrder({&yes});
  EXPECT_EQ(SendMessageW(frame->window, WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_TRUE(yes.answered);
  EXPECT_EQ(TempFolder::Read(path("Source Files", "main.js")), "let a = 1;\r\n// unsaved\r\n");

  SendMessageW(frame->window, WM_ENDSESSION, TRUE, 0);
  Pump();
  EXPECT_NE(TempFolder::Read(projectFile).find("<Tabs><Name type=\"0\""), std::string::npos)
      << TempFolder::Read(projectFile);
  const std::string settings = TempFolder::Read(root / "Documents" + sep() + "KelVox Studio" + sep() + "config.xml");
  EXPECT_NE(settings.find("Demo.kvproj</LastProject>"), std::string::npos) << settings;
}

TEST_F(FrameSavingTest, AStatusMessageLastsUntilTheNextCommand) {
  ASSERT_NO_FATAL_FAILURE(openProject("<SourceFiles><Name>main.js</Name></SourceFiles>"));
  frame->setStatusText(0, "The folder lib cannot be deleted while it holds files or folders.");
  SendMessageW(frame->window, WM_COMMAND, IDM_SAVE_ALL, 0);
  EXPECT_EQ(status(0), "Ready");
}

}  // namespace
