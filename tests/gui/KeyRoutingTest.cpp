// Keys given as a user gives them, through SendInput to the real frame and the program's own
// key routing: the editing keys act where the focus is, closing the output pane gives the
// keyboard back to the document, and keys that no command takes type nothing into a source.
#include <gtest/gtest.h>

#include <windows.h>

#include <Scintilla.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/frame/FrameWindow.h"
#include "common/Text.h"
#include "designer/PropertyGrid.h"
#include "designer/WinFile.h"
#include "editing/OutputPane.h"
#include "editing/SourceEditor.h"
#include "project/ProjectTree.h"
#include "tests/gui/FrameProject.h"
#include "tests/gui/RoutedKeys.h"
#include "tests/gui/UserInput.h"

namespace {

using kvtest::PressKeys;

// Returns an empty string when the clipboard cannot be opened or holds no Unicode text.
std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = kvtext::WideToUtf8(wide);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void SetClipboardText(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  // Counts the terminator too: "pasted" is 6 characters, so 7 wide characters or 14 bytes.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::memcpy(GlobalLock(data), text.c_str(), bytes);
    GlobalUnlock(data);
    // Once SetClipboardData succeeds the system owns the memory; only on failure is it still ours
    // to free.
    if (!SetClipboardData(CF_UNICODETEXT, data)) GlobalFree(data);
  }
  CloseClipboard();
}

// main.js open in front, and the output pane shown with a report in it.
class KeyRoutingTest : public kvtest::FrameProjectTest {
protected:
  void SetUp() override {
    FrameProjectTest::SetUp();
    write("Source Files", "main.js", "let a = 1;\r\n");
    ASSERT_NO_FATAL_FAILURE(
        openProject("<SourceFiles><Name>main.js</Name></SourceFiles><WindowFiles/><LibraryFiles/>"));
    // Routing is installed before the document opens and the pane shows, so every key the tests
    // send goes through it.
    keys = std::make_unique<kvtest::RoutedKeys>(*frame);
    ASSERT_TRUE(keys->installed());
    DocumentRecord* main = record("main.js");
    frame->openDocument(main, -1, -1);
    editor = dynamic_cast<KVSourceEditor*>(main->editor.get());
    ASSERT_NE(editor, nullptr);
    frame->showOutput("Find all \"a\"\r\nmain.js(1):    let a = 1;\r\n");
    // SendInput goes to the foreground window, so the frame must be in front before any key is
    // pressed.
    kvtest::BringToFront(frame->window);
  }
  void TearDown() override {
    keys.reset();
    FrameProjectTest::TearDown();
  }

  std::string documentText() const {
    const auto length = static_cast<std::size_t>(editor->call(SCI_GETLENGTH));
    // SCI_GETTEXT writes a terminator, so the buffer is one byte longer and the resize drops it
    // again.
    std::string text(length + 1, '\0');
    editor->call(SCI_GETTEXT, length + 1, reinterpret_cast<sptr_t>(text.data()));
    text.resize(length);
    return text;
  }
  // A click gives the control under the pointer the keyboard.
  static void ClickInto(HWND control) { kvtest::ClickAt(kvtest::CentreOf(control)); }
  HWND outputText() const { return frame->output().scintillaWindow(); }

  std::unique_ptr<kvtest::RoutedKeys> keys;
  KVSourceEditor* editor = nullptr;
};

TEST_F(KeyRoutingTest, EditingKeysInTheOutputPaneActOnThePaneNotOnTheHiddenDocument) {
  editor->call(SCI_APPENDTEXT, 2, reinterpret_cast<sptr_t>("//"));  // an edit that Ctrl+Z would undo
  editor->call(SCI_SELECTALL);
  // Snapshot with all text selected: any key that reached the document would change it.
  const std::string document = documentText();
  SetClipboardText(L"pasted");
  ClickInto(outputText());
  ASSERT_EQ(GetFocus(), outputText());

  struct Key {
    WORD modifier;
    WORD key;
    const char* name;
  };
  // Each of these would delete, cut, paste over, undo or redo in the document if it went there
  // instead of the pane.
  const Key edits[] = {{0, VK_DELETE, "Delete"}, {VK_CONTROL, 'X', "Ctrl+X"}, {VK_CONTROL, 'V', "Ctrl+V"},
                       {VK_CONTROL, 'Z', "Ctrl+Z"}, {VK_CONTROL, 'Y', "Ctrl+Y"}};
  for (const Key& edit : edits) {
    if (edit.modifier) {
      PressKeys({edit.modifier, edit.key});
    } else {
      PressKeys({edit.key});
    }
    EXPECT_EQ(documentText(), document) << edit.name;
  }
  const sptr_t hit = frame->output().call(SCI_POSITIONFROMLINE, 1);
  frame->output().call(SCI_SETSEL, hit, hit + 7);
  PressKeys({VK_CONTROL, 'C'});
  EXPECT_EQ(ClipboardText(), "main.js");

  ClickInto(editor->editorWindow);  // in the document the same keys edit it
  editor->call(SCI_SELECTALL);
  PressKeys({VK_DELETE});
  EXPECT_EQ(documentText(), "");
}

TEST_F(KeyRoutingTest, F6VisitsTheTreeTheDocumentAndTheShownOutputPaneInTurn) {
  const HWND treeView = frame->projectTree().treeView();
  const HWND document = editor->editorWindow;
  ClickInto(treeView);
  ASSERT_EQ(GetFocus(), treeView);
  struct Step {
    bool backward;
    HWND reached;
    const char* name;
  };
  // Forward F6 cycles tree, document, output, then back to the tree; Shift+F6 walks the same ring
  // the other way.
  const Step shown[] = {{false, document, "tree to document"},
                        {false, outputText(), "document to output"},
                        {false, treeView, "output to tree"},
                        {true, outputText(), "back from tree to output"},
                        {true, document, "back from output to document"}};
  for (const Step& step : shown) {
    if (step.backward) {
      PressKeys({VK_SHIFT, VK_F6});
    } else {
      PressKeys({VK_F6});
    }
    EXPECT_EQ(GetFocus(), step.reached) << step.name;
  }
  // A hidden output pane is passed over.
  ClickInto(outputText());
  // Escape hides the pane and gives focus back to the document, which the next presses start from.
  PressKeys({VK_ESCAPE});
  ASSERT_FALSE(frame->output().visible());
  ASSERT_EQ(GetFocus(), document);
  PressKeys({VK_F6});
  EXPECT_EQ(GetFocus(), treeView);
  PressKeys({VK_SHIFT, VK_F6});
  EXPECT_EQ(GetFocus(), document);
}

TEST_F(KeyRoutingTest, F4InTheFloatingPropertiesWindowOpensAChoiceRowsList) {
  KVPropertyGrid grid;
  ASSERT_TRUE(grid.createFloating(frame->window));
  KVControlRecord edit;
  edit.kind = "edit";
  edit.style = 0x540100A0;
  edit.name = "nameField";
  grid.show(&edit);
  kvtest::BringToFront(grid.window);
  // Selecting this row gives the keyboard to the row's choice button, the place F4 must act on.
  ASSERT_TRUE(grid.selectRow("Behavior", "Multiline"));
  ASSERT_EQ(GetFocus(), grid.choiceButton());
  PressKeys({VK_F4});
  EXPECT_TRUE(IsWindowVisible(grid.choiceList()));
  // The grid is a local floating window, so the test destroys it itself.
  DestroyWindow(grid.window);
}

TEST_F(KeyRoutingTest, ClosingTheOutputPaneGivesTheKeyboardBackToTheDocument) {
  const KVOutputDialog& output = frame->output();
  struct Way {
    const char* name;
    void (*close)(const KVOutputDialog&);
  };
  // Lambdas without captures convert to plain function pointers, which the table stores.
  const Way ways[] = {
      {"Escape", [](const KVOutputDialog&) { PressKeys({VK_ESCAPE}); }},
      {"the close button", [](const KVOutputDialog& pane) {
         RECT client;
         GetClientRect(pane.window, &client);
         // Clicks near the top-right of the pane's client area, with the offsets passed through
         // the pane's scale.
         kvtest::ClickAt(kvtest::ScreenPoint(pane.window, client.right - pane.scale(11), pane.scale(15)));
       }},
  };
  for (const Way& way : ways) {
    // The pane was closed by the previous round, so each round shows it again.
    frame->showOutput("");
    kvtest::Settle();
    ClickInto(outputText());
    ASSERT_EQ(GetFocus(), outputText()) << way.name;
    way.close(output);
    EXPECT_FALSE(output.visible()) << way.name;
    EXPECT_EQ(GetFocus(), editor->editorWindow) << way.name;
    const std::size_t length = documentText().size();
    // One typed character makes the document exactly one longer, which proves the keys go to it.
    kvtest::TypeText(L"q");
    EXPECT_EQ(documentText().size(), length + 1) << way.name;
  }
}

TEST_F(KeyRoutingTest, KeysThatNoCommandTakesTypeNothingIntoTheSource) {
  ClickInto(editor->editorWindow);
  editor->call(SCI_SETTEXT, 0, reinterpret_cast<sptr_t>("abc"));
  // The whole text is selected before each key, so any character one of them typed would replace
  // "abc".
  for (const WORD key : {WORD{'G'}, WORD{'H'}, WORD{'W'}, WORD{'E'}, WORD{'P'}, WORD{'Q'}, WORD{'B'}, WORD{'K'},
                         WORD{'R'}, WORD{'M'}, WORD{'J'}, WORD{VK_RETURN}}) {
    editor->call(SCI_SELECTALL);
    PressKeys({VK_CONTROL, key});
    EXPECT_EQ(documentText(), "abc") << "Ctrl+"
                                     << (key == VK_RETURN ? "Enter" : std::string(1, static_cast<char>(key)));
  }
  editor->call(SCI_DOCUMENTEND);
  kvtest::TypeText(L"d");
  // Plain typing and Tab still insert text, so the Ctrl keys above were held back, not all keys.
  PressKeys({VK_TAB});
  EXPECT_EQ(documentText(), "abcd\t");
}

}  // namespace
