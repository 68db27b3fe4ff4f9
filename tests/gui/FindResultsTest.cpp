// The hits of find in files in the real frame's output pane, opened as a user opens them: a
// double click or Enter on a hit line, F4 and Shift+F4 from anywhere, all given through
// SendInput and the program's own key routing.
#include <gtest/gtest.h>

#include <windows.h>

#include <Scintilla.h>

#include <memory>
#include <string>

#include "app/frame/FrameWindow.h"
#include "editing/OutputPane.h"
#include "editing/SourceEditor.h"
#include "resources/ResourceIds.h"
#include "tests/gui/DialogAnswer.h"
#include "tests/gui/FrameProject.h"
#include "tests/gui/RoutedKeys.h"
#include "tests/gui/UserInput.h"

namespace {

using kvtest::PressKeys;

// Where the active document's selection is, and what it holds.
struct Shown {
  std::string document;
  sptr_t line = -1;
  std::string selected;
  bool operator==(const Shown& other) const {
    return document == other.document && line == other.line && selected == other.selected;
  }
};

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
  return out << shown.document << " line " << shown.line << " \"" << shown.selected << "\"";
}

// main.js open in front, and the report of a search for "total" in the output pane:
//   Find all "total"
//   main.js(2):    var total = a + 1;
//   util(old).js(2):    let total = 2;
//   2 matches found in 2 files
class FindResultsTest : public kvtest::FrameProjectTest {
protected:
  void SetUp() override {
    FrameProjectTest::SetUp();
    write("Source Files", "main.js", "let a = 1;\r\nvar total = a + 1;\r\n");
    write("Source Files", "util(old).js", "// old\r\nlet Total = 2;\r\n");
    ASSERT_NO_FATAL_FAILURE(openProject("<SourceFiles><Name>main.js</Name><Name>util(old).js</Name></SourceFiles>"
                                        "<WindowFiles/><LibraryFiles/>"));
    frame->openDocument(record("main.js"), -1, -1);
    kvtest::DialogAnswer search(L"Find in Files", L"total");
    kvtest::AnswerInOrder({&search});
    SendMessageW(frame->window, WM_COMMAND, IDM_FIND_IN_FILES, 0);
    ASSERT_TRUE(search.answered);
    keys = std::make_unique<kvtest::RoutedKeys>(*frame);
    ASSERT_TRUE(keys->installed());
    kvtest::BringToFront(frame->window);
  }
  void TearDown() override {
    keys.reset();
    FrameProjectTest::TearDown();
  }

  Shown shown() const {
    const DocumentRecord* active = frame->activeDocument();
    const auto* editor = active ? dynamic_cast<const KVSourceEditor*>(active->editor.get()) : nullptr;
    if (!editor) return {};
    Shown where;
    where.document = active->item->displayName;
    where.line = editor->call(SCI_LINEFROMPOSITION, editor->call(SCI_GETSELECTIONSTART));
    where.selected.resize(static_cast<std::size_t>(editor->call(SCI_GETSELTEXT)) + 1);
    editor->call(SCI_GETSELTEXT, 0, reinterpret_cast<sptr_t>(where.selected.data()));
    where.selected.resize(where.selected.size() - 1);
    return where;
  }
  // A point on the text of a line of the output pane, on the screen.
  POINT outputLine(int line) const {
    const KVOutputDialog& output = frame->output();
    const sptr_t position = output.call(SCI_POSITIONFROMLINE, line) + 2;
    const auto x = static_cast<int>(output.call(SCI_POINTXFROMPOSITION, 0, position));
    const auto y =
        static_cast<int>(output.call(SCI_POINTYFROMPOSITION, 0, position) + output.call(SCI_TEXTHEIGHT, line) / 2);
    return kvtest::ScreenPoint(output.listControl(), x, y);
  }
  // The line of the output pane the user last went to.
  sptr_t outputSelectedLine() const {
    return frame->output().call(SCI_LINEFROMPOSITION, frame->output().call(SCI_GETSELECTIONSTART));
  }

  std::unique_ptr<kvtest::RoutedKeys> keys;
};

TEST_F(FindResultsTest, ADoubleClickOpensTheHitWithTheMatchSelectedWhateverTheFileIsCalled) {
  kvtest::DoubleClickAt(outputLine(2));
  EXPECT_EQ(shown(), (Shown{"util(old).js", 1, "Total"}));
  kvtest::DoubleClickAt(outputLine(1));
  EXPECT_EQ(shown(), (Shown{"main.js", 1, "total"}));
}

TEST_F(FindResultsTest, EnterOnAHitLineOpensIt) {
  kvtest::ClickAt(outputLine(2));
  ASSERT_EQ(GetFocus(), frame->output().listControl());
  PressKeys({VK_RETURN});
  EXPECT_EQ(shown(), (Shown{"util(old).js", 1, "Total"}));
  EXPECT_EQ(GetFocus(), frame->activeDocument()->editor->editorWindow);
}

TEST_F(FindResultsTest, F4AndShiftF4GoThroughTheHitsFromAnywhere) {
  kvtest::ClickAt(kvtest::CentreOf(frame->activeDocument()->editor->editorWindow));
  struct Step {
    WORD modifier;
    Shown expected;
    sptr_t outputLine;
  };
  const Step steps[] = {
      {0, {"main.js", 1, "total"}, 1},
      {0, {"util(old).js", 1, "Total"}, 2},
      {0, {"util(old).js", 1, "Total"}, 2},  // the last hit: F4 stays there
      {VK_SHIFT, {"main.js", 1, "total"}, 1},
      {VK_SHIFT, {"main.js", 1, "total"}, 1},  // the first: Shift+F4 stays
  };
  for (const Step& step : steps) {
    if (step.modifier) {
      PressKeys({step.modifier, VK_F4});
    } else {
      PressKeys({VK_F4});
    }
    EXPECT_EQ(shown(), step.expected);
    EXPECT_EQ(outputSelectedLine(), step.outputLine);
  }
  kvtest::ClickAt(outputLine(0));  // from the output pane too
  PressKeys({VK_F4});
  EXPECT_EQ(shown(), (Shown{"util(old).js", 1, "Total"}));
}

}  // namespace
