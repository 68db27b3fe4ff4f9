/*
 * Checks the pure rules behind the IDE's main frame without creating a window. It covers which
 * commands are enabled for a given project state, build target and active document kind, and the
 * texts for targets, recent-project menu entries and run refusals. It also covers the pixel layout
 * of the panes, and how a BuildLog turns step reports into log lines and a failure message. Each
 * rule is a free function taking plain values, so the tests call it directly and compare its
 * result with literal expectations.
 */
#include "app/frame/BuildLog.h"
#include "app/frame/FrameRules.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "project/DocumentKinds.h"

#include "resources/ResourceIds.h"

using namespace kvframe;

namespace {

// Stands for no active document; failure messages print it as -1 through value_or.
constexpr std::optional<ProjectItemType> kNoDocument;

// Collapses the list from CommandStates into id to enabled, so a test can look up any command by
// id. An id the rules never name has count 0 here, which the first test uses to tell untouched
// commands apart.
std::map<int, bool> StatesOf(bool open, int target, std::optional<ProjectItemType> kind) {
  std::map<int, bool> states;
  for (const CommandState& s : CommandStates(open, target, kind)) states[s.id] = s.enabled;
  return states;
}

// Casts any integer to a document kind, so the tables can name kinds by code; the codes are used
// as they stand.
std::optional<ProjectItemType> Kind(int code) { return static_cast<ProjectItemType>(code); }

}  // namespace

TEST(FrameCommandStates, WithoutProjectEverythingButProjectCommandsIsDisabled) {
  const auto states = StatesOf(false, 1, kNoDocument);
  // With no project open, every command the rules name is disabled.
  for (const auto& [id, enabled] : states) EXPECT_FALSE(enabled) << id;
  // These commands must be absent from the list altogether, not merely enabled, so that the frame
  // never touches them.
  for (int untouched : {IDM_NEW_PROJECT, IDM_OPEN_PROJECT, IDM_EXIT, IDM_ABOUT, IDM_RECENT_FIRST})
    EXPECT_EQ(states.count(untouched), 0u) << untouched;
}

// The frame sets each command the rules name and leaves the others as they were: a command
// named in one situation and not in another would keep a state that no longer applies.
TEST(FrameCommandStates, EveryCommandHasAStateInEverySituation) {
  // The situations are no document plus every registered document kind, each with the project
  // closed and open, and with each of targets 1 to 3.
  std::vector<std::optional<ProjectItemType>> kinds = {kNoDocument};
  for (const DocumentKind* kind = KindsBegin(); kind != KindsEnd(); ++kind) kinds.push_back(kind->type);
  std::optional<std::set<int>> commands;
  for (bool open : {false, true}) {
    for (int target : {1, 2, 3}) {
      for (const std::optional<ProjectItemType>& kind : kinds) {
        std::set<int> ids;
        for (const CommandState& state : CommandStates(open, target, kind)) {
          // insert returns false for an id already seen, which catches a command listed twice in
          // one situation, where the later entry would win in a map.
          EXPECT_TRUE(ids.insert(state.id).second) << "named twice: " << state.id;
        }
        // The first situation's set becomes the reference that every later situation is compared
        // with.
        if (!commands) commands = ids;
        EXPECT_EQ(ids, *commands) << open << " " << target << " " << static_cast<int>(kind.value_or(ProjectItemType{-1}));
      }
    }
  }
}

TEST(FrameCommandStates, EditCommandsFollowTheActiveDocument) {
  struct Row { std::optional<ProjectItemType> kind; bool undo, redo, clipboard, find, copy; };
  // Each row gives the expected states for one document kind with a project open and target 1. The
  // clipboard column covers cut, paste and delete together, and copy has a column of its own
  // because Kind(4) allows copy alone.
  const Row rows[] = {
      {kNoDocument, false, false, false, false, false}, {Kind(4), false, false, false, false, true},
      {Kind(5), false, false, false, false, false},     {Kind(0), true, true, true, true, true},
      {Kind(2), true, true, true, false, true},         {Kind(1), false, false, true, false, true},
      {Kind(3), true, false, true, false, true},
  };
  for (const Row& row : rows) {
    auto s = StatesOf(true, 1, row.kind);
    EXPECT_EQ(s[IDM_UNDO], row.undo) << static_cast<int>(row.kind.value_or(ProjectItemType{-1}));
    EXPECT_EQ(s[IDM_REDO], row.redo) << static_cast<int>(row.kind.value_or(ProjectItemType{-1}));
    EXPECT_EQ(s[IDM_COPY], row.copy) << static_cast<int>(row.kind.value_or(ProjectItemType{-1}));
    for (int id : {IDM_CUT, IDM_PASTE, IDM_DELETE}) EXPECT_EQ(s[id], row.clipboard) << static_cast<int>(row.kind.value_or(ProjectItemType{-1}));
    EXPECT_EQ(s[IDM_FIND_REPLACE], row.find) << static_cast<int>(row.kind.value_or(ProjectItemType{-1}));
    // These project-wide commands stay enabled with an open project whatever the active document,
    // including none.
    for (int id : {IDM_NEW_SOURCE_FILE, IDM_SAVE, IDM_SAVE_ALL, IDM_BUILD, IDC_TARGET_SELECTOR, IDM_FIND_IN_FILES,
                   IDM_NEXT_RESULT, IDM_PREVIOUS_RESULT})
      EXPECT_TRUE(s[id]) << id;
  }
}

TEST(FrameCommandStates, MacOSTargetDisablesRunOnly) {
  // Target 2 turns off Run while Build stays on. Codes 1, 3, the unnamed 0 and 7 all leave Run
  // enabled, so among these codes only 2 disables it.
  EXPECT_FALSE(StatesOf(true, 2, Kind(0))[IDM_RUN]);
  EXPECT_TRUE(StatesOf(true, 2, Kind(0))[IDM_BUILD]);
  for (int target : {1, 3, 0, 7}) EXPECT_TRUE(StatesOf(true, target, Kind(0))[IDM_RUN]) << target;
}

TEST(FrameTexts, TargetNamesAndRecentEntries) {
  struct Row { int code; const char* display; const char* commandLine; };
  // Codes 0 and 4 have no name in either form, and the reverse lookup is checked only for codes
  // that have a command-line name.
  for (const Row& row : {Row{1, "Windows 64", "win64"}, Row{2, "macOS", "macos"}, Row{3, "Windows 32", "win32"},
                         Row{0, "", ""}, Row{4, "", ""}}) {
    EXPECT_EQ(TargetDisplayName(row.code), row.display) << row.code;
    EXPECT_EQ(TargetCommandLineName(row.code), row.commandLine) << row.code;
    if (row.code != 0 && *row.commandLine) {
      EXPECT_EQ(TargetFromCommandLineName(row.commandLine), row.code);
    }
  }
  // The reverse lookup is case-sensitive, so a differently cased name gives 0.
  EXPECT_EQ(TargetFromCommandLineName("Win64"), 0);
  // A recent entry is the access-key number, then the file name without its last extension, then
  // the full path in brackets. Dots in folder names and a missing extension leave the name whole,
  // and either separator style works.
  EXPECT_EQ(RecentProjectMenuText(1, "C:\\P\\My App.kvproj"), "&1 My App (C:\\P\\My App.kvproj)");
  EXPECT_EQ(RecentProjectMenuText(10, "C:\\a.b\\x.y.kvproj"), "&10 x.y (C:\\a.b\\x.y.kvproj)");
  EXPECT_EQ(RecentProjectMenuText(2, "/home/u/noext"), "&2 noext (/home/u/noext)");
}

TEST(FrameTexts, RunNeedsABuiltFileOfTheProjectFolder) {
  EXPECT_EQ(RunRefusal("Demo.exe", true), "");
  EXPECT_EQ(RunRefusal("Demo.exe", false), "Demo.exe has not been built yet. Build the project first (F7).");
  // A name with a folder part in either separator style, an empty name and ".." are refused even
  // when the file exists, with a message different from the not-built one.
  for (const char* unsafe : {"..\\evil.exe", "../evil.exe", "sub\\Demo.exe", "", ".."}) {
    EXPECT_NE(RunRefusal(unsafe, true).find("is not a file name in the project folder"), std::string::npos) << unsafe;
  }
}

TEST(FrameLayoutRules, PanesTileTheClientArea) {
  LayoutInput in;
  in.clientWidth = 1000; in.clientHeight = 700; in.statusHeight = 22; in.toolbarHeight = 30;
  in.treeWidth = 200; in.tabHeight = 24; in.outputVisible = true; in.outputHeight = 150;
  in.outputHeaderHeight = 25;
  const FrameLayout l = ComputeLayout(in);
  // Worked layout: the area between toolbar and status bar is 700 - 30 - 22 = 648. The tabs sit at
  // y 30, and the editors start at 30 + 24 = 54 with height 648 - 24 - 150 = 474. The output pane
  // therefore starts at 54 + 474 = 528, and every pane right of the tree is 1000 - 200 = 800 wide.
  EXPECT_EQ(l.area, 648);
  EXPECT_EQ(l.tree, (Rect{0, 30, 200, 648}));
  // treeView and outputList use their pane's own coordinates. The tree's view is 5 narrower than
  // its pane, and the output list sits below the 25-pixel header, 150 - 25 = 125 high.
  EXPECT_EQ(l.treeView, (Rect{0, 0, 195, 648}));
  EXPECT_EQ(l.tabs, (Rect{200, 30, 800, 24}));
  EXPECT_EQ(l.editors, (Rect{200, 54, 800, 474}));
  EXPECT_EQ(l.output, (Rect{200, 528, 800, 150}));
  EXPECT_EQ(l.outputList, (Rect{0, 25, 800, 125}));
  EXPECT_EQ(l.editors.y + l.editors.height, l.output.y);
  // With a 1000-wide client, the tree may be no wider than 950.
  EXPECT_EQ(l.treeMaximumWidth, 950);

  in.outputVisible = false;
  const FrameLayout hidden = ComputeLayout(in);
  // A hidden output pane gives the editors the whole area below the tabs.
  EXPECT_EQ(hidden.editors.height, 648 - 24);
  EXPECT_EQ(hidden.output.height, 0);
}

TEST(FrameLayoutRules, ShrinkingFrameShrinksTheOutputPane) {
  LayoutInput in;
  in.clientWidth = 600; in.clientHeight = 280; in.statusHeight = 20; in.toolbarHeight = 30;
  in.treeWidth = 150; in.tabHeight = 22; in.outputVisible = true; in.outputHeight = 200;
  // area 230: 230 - 200 < 30 + 50, so the output pane gets area - 50.
  const FrameLayout l = ComputeLayout(in);
  EXPECT_EQ(l.outputHeight, 180);
  EXPECT_EQ(l.output, (Rect{150, 80, 450, 180}));
  // This leaves the editors 28 pixels starting at y 30 + 22 = 52, so the output pane starts at 52
  // + 28 = 80.
  EXPECT_EQ(l.editors.height, 230 - 22 - 180);
  in.outputHeight = 150;  // 230 - 150 = 80: room enough
  EXPECT_EQ(ComputeLayout(in).outputHeight, 150);
  in.outputVisible = false;  // a hidden pane takes no room, so nothing needs shrinking
  in.outputHeight = 200;
  EXPECT_EQ(ComputeLayout(in).outputHeight, 200);
  EXPECT_EQ(ComputeLayout(in).editors.height, 230 - 22);
}

TEST(BuildLogText, EveryStepIsALineAndTheFirstFailureIsNamed) {
  using kvbuild::BuildStep;
  using kvbuild::StepOutcome;
  BuildLog log;
  // A Done step logs its path and detail and a Skipped step only its path. Neither counts as a
  // failure.
  log.OnStep({BuildStep::VersionInfo, StepOutcome::Done, "C:\\P\\Resources\\version.xml", "1.0.0.1"});
  log.OnStep({BuildStep::Bitmaps, StepOutcome::Skipped, "C:\\P\\P.exe", ""});
  EXPECT_FALSE(log.failed());
  EXPECT_EQ(log.failureText(), "");
  EXPECT_EQ(log.failureHeadline(), "");
  log.OnStep({BuildStep::Runtime, StepOutcome::Failed, "C:\\P\\P.exe", "cannot be written: Access denied."});
  // A second failure is logged but does not replace the first in the failure text or headline.
  log.OnStep({BuildStep::Payload, StepOutcome::Failed, "C:\\P\\P.exe.bin", "later"});
  EXPECT_TRUE(log.failed());
  // The step that writes the executable is not called "runtime", which reads as "at run time".
  EXPECT_EQ(log.failureText(), "Build failed at extraction: C:\\P\\P.exe: cannot be written: Access denied.");
  EXPECT_EQ(log.failureHeadline(), "Build failed at extraction.");
  // Each step becomes one CR LF-ended line, label first, with FAILED or skipped placed before the
  // path.
  EXPECT_EQ(log.lines(),
            "version info: C:\\P\\Resources\\version.xml: 1.0.0.1\r\n"
            "bitmaps: skipped C:\\P\\P.exe\r\n"
            "extraction: FAILED C:\\P\\P.exe: cannot be written: Access denied.\r\n"
            "payload: FAILED C:\\P\\P.exe.bin: later\r\n");
}
