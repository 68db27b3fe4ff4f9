// The frame window built in-process and driven by messages: layout, command states, the
// target selector, the recent projects and the settings it keeps.
#include "app/frame/FrameToolbar.h"
#include "app/frame/FrameWindow.h"

#include <gtest/gtest.h>
#include <Scintilla.h>

#include <memory>
#include <string>

#include "common/Text.h"
#include "editing/OutputPane.h"
#include "editing/TabControl.h"
#include "project/ProjectTree.h"
#include "resources/ResourceIds.h"
#include "tests/common/TempFolder.h"
#include "tests/gui/DialogAnswer.h"
#include "tests/gui/Pump.h"

namespace {

using kvtest::AnswerInOrder;
using kvtest::DialogAnswer;
using kvtest::Pump;
using kvtest::TempFolder;

// Builds a minimal project under root/name and returns the path of its .kvproj file. The project
// has two folders and one source file, main.js. Engine is written as 1, and ExeName is name plus
// ".exe", which the Run test relies on. The tabs argument is pasted verbatim into the Tabs
// element.
std::string MakeProject(const TempFolder& root, const std::string& name, const std::string& tabs = "") {
  // The folder path ends with a separator, so every later piece is appended to it directly.
  const std::string folder = root / name + kvplatform::kPathSeparator;
  kvplatform::CreateFolder(folder);
  kvplatform::CreateFolder(folder + "Source Files");
  kvplatform::CreateFolder(folder + "Resources");
  TempFolder::Write(folder + "Source Files" + kvplatform::kPathSeparator + "main.js", "let a = 1;\r\n");
  const std::string file = folder + name + ".kvproj";
  // The Name and Icon elements come from the same name, so each project made here differs only in
  // its name and folder.
  TempFolder::Write(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Project><Name>" + name + "</Name><ExeName>" +
                              name + ".exe</ExeName><Engine>1</Engine><Icon>" + name +
                              ".ico</Icon><SourceFiles><Name>main.js</Name></SourceFiles><WindowFiles/>"
                              "<LibraryFiles/><Tabs>" + tabs + "</Tabs></Project>");
  return file;
}

// Every test begins with a shown frame whose settings live in a fresh temporary documents folder.
// First-start behaviour therefore happens in each test. Projects are made in a separate temporary
// folder.
class FrameTest : public ::testing::Test {
protected:
  void SetUp() override { open(); }
  void TearDown() override {
    // A test may already have closed or destroyed the window, so the handle is checked first. Pump
    // then lets the messages the destruction left queued be handled while the fixture still
    // exists.
    if (frame && IsWindow(frame->window)) DestroyWindow(frame->window);
    frame.reset();
    Pump();
  }

  void open() {
    // The frame gets the documents folder without a trailing separator and keeps its config under
    // it, at the path configPath builds.
    frame = std::make_unique<KVFrameWindow>(documentsFolder());
    // An ASSERT inside this helper ends only open, not the test that called it, so callers go on
    // even when creation failed.
    ASSERT_NE(frame->create("KelVox Studio", IDI_KELVOX_STUDIO, IDR_MAIN_MENU), nullptr);
    ShowWindow(frame->window, SW_SHOW);
    Pump();
  }
  // Closes as the close box does and waits for the window to go.
  void closeFrame() {
    // WM_SYSCOMMAND with SC_CLOSE takes the same route as the close box, so the frame's own close
    // handling runs. The saved-settings tests depend on that handling; a bare DestroyWindow would
    // skip it.
    SendMessageW(frame->window, WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
  }

  bool menuEnabled(int id) const {
    // A command counts as enabled unless the grayed bit or the disabled bit is set. The lookup is
    // by command id, so the item may sit in any submenu.
    return !(GetMenuState(GetMenu(frame->window), id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
  }
  bool toolbarEnabled(int id) const {
    // TB_GETSTATE looks the button up by its command id, not by its index.
    return (SendMessageW(frame->toolbar(), TB_GETSTATE, id, 0) & TBSTATE_ENABLED) != 0;
  }
  std::string targetButtonText() const {
    // cchText tells the toolbar the buffer holds 64 wide characters, so a longer label is cut to
    // fit.
    wchar_t text[64] = {};
    TBBUTTONINFOW info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_TEXT;
    info.pszText = text;
    info.cchText = 64;
    SendMessageW(frame->toolbar(), TB_GETBUTTONINFOW, IDC_TARGET_SELECTOR, reinterpret_cast<LPARAM>(&info));
    return kvtext::WideToUtf8(text);
  }
  // Recent Projects is item 5 of the first top-level menu, as the first-start test checks by its
  // text.
  HMENU recentMenu() const { return GetSubMenu(GetSubMenu(GetMenu(frame->window), 0), 5); }
  std::string menuText(HMENU menu, int position) const {
    wchar_t text[512] = {};
    GetMenuStringW(menu, position, text, 512, MF_BYPOSITION);
    return kvtext::WideToUtf8(text);
  }
  // Drops the last character of Path(), its trailing separator, so that configPath can add
  // separators itself.
  std::string documentsFolder() const { return documents.Path().substr(0, documents.Path().size() - 1); }
  std::string configPath() const {
    const char sep = kvplatform::kPathSeparator;
    return documentsFolder() + sep + "KelVox Studio" + sep + "config.xml";
  }
  // GetWindowRect gives screen coordinates. Passing the RECT as two POINTs to MapWindowPoints
  // converts both corners into the parent's client coordinates.
  static RECT childRect(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  TempFolder documents;
  TempFolder projects;
  std::unique_ptr<KVFrameWindow> frame;
};

TEST_F(FrameTest, FirstStartWritesDefaultSettingsAndPlacesTheWindowThere) {
  // With no config file present, the frame writes the default text byte for byte.
  EXPECT_EQ(TempFolder::Read(configPath()), KVSettings::kDefaultText);
  EXPECT_TRUE(TempFolder::Exists(frame->settings().projectsFolder));
  RECT r;
  GetWindowRect(frame->window, &r);
  // The default placement is an outer rectangle at (100, 100), 800 by 600 in size.
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.right - r.left, 800);
  EXPECT_EQ(r.bottom - r.top, 600);
  EXPECT_EQ(menuText(GetSubMenu(GetMenu(frame->window), 0), 5), "&Recent Projects");
  // The recent list starts empty, and the submenu exists even with no entries.
  EXPECT_EQ(GetMenuItemCount(recentMenu()), 0);
}

TEST_F(FrameTest, PanesTileTheClientAreaAfterResizing) {
  SetWindowPos(frame->window, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  RECT client, status, tree, treeView;
  GetClientRect(frame->window, &client);
  GetWindowRect(frame->statusBar(), &status);
  // The height between the toolbar and the status bar is what the tree and the editors share.
  const int area = client.bottom - (status.bottom - status.top) - frame->toolbarHeight();
  tree = childRect(frame->projectTree().window);
  EXPECT_EQ(tree.left, 0);
  EXPECT_EQ(tree.top, frame->toolbarHeight());
  EXPECT_EQ(tree.right, 200);  // the width the default settings give
  EXPECT_EQ(tree.bottom - tree.top, area);
  treeView = childRect(frame->projectTree().treeView());
  // The tree view inside the pane is 195 pixels wide, 5 fewer than the pane's 200.
  EXPECT_EQ(treeView.right - treeView.left, 195);
  const RECT tabs = childRect(frame->tabs().window);
  EXPECT_EQ(tabs.left, 200);
  EXPECT_EQ(tabs.right, client.right);
  EXPECT_EQ(tabs.bottom - tabs.top, frame->tabHeight());
  // The width the pane uses is also the value held in the settings.
  EXPECT_EQ(frame->settings().readNumber("//Settings/ProjectTreeWidth"), 200);

  int parts[3] = {};
  // SB_GETPARTS returns the number of parts and fills in their right edges.
  ASSERT_EQ(SendMessageW(frame->statusBar(), SB_GETPARTS, 3, reinterpret_cast<LPARAM>(parts)), 3);
  RECT statusClient;
  GetClientRect(frame->statusBar(), &statusClient);
  // The edges sit 250, 150 and 50 pixels from the status bar's right side, so parts 1 and 2 are
  // each 100 pixels wide.
  EXPECT_EQ(parts[0], statusClient.right - 250);
  EXPECT_EQ(parts[1], statusClient.right - 150);
  EXPECT_EQ(parts[2], statusClient.right - 50);
}

TEST_F(FrameTest, ShownOutputPaneSitsBelowTheEditorsAndIsRemembered) {
  // An empty text still shows the pane, at the default height of 200.
  frame->showOutput("");
  Pump();
  RECT client, status;
  GetClientRect(frame->window, &client);
  GetWindowRect(frame->statusBar(), &status);
  const RECT output = childRect(frame->output().window);
  EXPECT_EQ(output.bottom - output.top, 200);
  // The pane's bottom meets the top of the status bar.
  EXPECT_EQ(output.bottom, client.bottom - (status.bottom - status.top));
  EXPECT_EQ(frame->settings().readNumber("//Settings/OutputHeight"), 200);
  closeFrame();
  // After closing, config.xml records that the pane was visible.
  EXPECT_NE(TempFolder::Read(configPath()).find("<OutputVisible>1</OutputVisible>"), std::string::npos);
}

TEST_F(FrameTest, CommandStatesFollowTheProjectAndTheTarget) {
  // Every command that needs a project is disabled before one is open.
  const int projectCommands[] = {IDM_NEW_SOURCE_FILE, IDM_NEW_DIALOG_WINDOW, IDM_OPEN_SOURCE_FILE,
                                 IDM_OPEN_DIALOG_WINDOW, IDM_SAVE, IDM_SAVE_ALL, IDM_BUILD, IDM_RUN,
                                 IDM_FIND_IN_FILES, IDM_OPEN_FILE_LOCATION};
  for (int id : projectCommands) EXPECT_FALSE(menuEnabled(id)) << id;
  // The toolbar's editing, build and target buttons are disabled without a project as well.
  for (int id : {IDM_NEW_SOURCE_FILE, IDM_SAVE, IDM_UNDO, IDM_CUT, IDM_BUILD, IDM_RUN, IDC_TARGET_SELECTOR})
    EXPECT_FALSE(toolbarEnabled(id)) << id;
  EXPECT_TRUE(menuEnabled(IDM_NEW_PROJECT));
  EXPECT_TRUE(menuEnabled(IDM_OPEN_PROJECT));

  frame->openProject(MakeProject(projects, "Alpha"));
  ASSERT_TRUE(frame->projectOpen());
  for (int id : projectCommands) EXPECT_TRUE(menuEnabled(id)) << id;
  // With a project open but no document active, the editing commands stay disabled.
  for (int id : {IDM_UNDO, IDM_REDO, IDM_CUT, IDM_FIND_REPLACE}) EXPECT_FALSE(menuEnabled(id)) << id;
  for (int id : {IDM_UNDO, IDM_REDO, IDM_CUT}) EXPECT_FALSE(toolbarEnabled(id)) << id;  // no active document
  EXPECT_TRUE(toolbarEnabled(IDC_TARGET_SELECTOR));
  // The project was written with Engine 1, and the selector shows it as "Windows 64".
  EXPECT_EQ(targetButtonText(), "Windows 64");

  // Selecting macOS stores Target 2 and disables Run in both the menu and the toolbar, while Build
  // stays enabled.
  frame->selectTarget(BuildTarget::MacOS);
  EXPECT_EQ(frame->project().Target(), 2);
  EXPECT_EQ(targetButtonText(), "macOS");
  EXPECT_FALSE(menuEnabled(IDM_RUN));
  EXPECT_FALSE(toolbarEnabled(IDM_RUN));
  EXPECT_TRUE(toolbarEnabled(IDM_BUILD));
  // Going back to a Windows target enables Run again.
  frame->selectTarget(BuildTarget::Windows32);
  EXPECT_EQ(targetButtonText(), "Windows 32");
  EXPECT_TRUE(menuEnabled(IDM_RUN));
  EXPECT_TRUE(toolbarEnabled(IDM_RUN));

  // The chosen target is saved with the project (the build itself fails: no runtime pack here).
  DialogAnswer failed{L"KelVox Studio"};
  // The failing build shows one dialog, and the answer prepared above is used for it.
  AnswerInOrder({&failed});
  SendMessageW(frame->window, WM_COMMAND, IDM_BUILD, 0);
  // Building writes the chosen target into the project document, so Windows 32 becomes Engine "3".
  EXPECT_EQ(frame->project().Document().GetString("//Project/Engine"), "3");
  // Closing the project disables the project commands and the selector again.
  ASSERT_TRUE(frame->closeProject());
  EXPECT_FALSE(menuEnabled(IDM_SAVE));
  EXPECT_FALSE(toolbarEnabled(IDC_TARGET_SELECTOR));
}

// Picks an entry of the next popup menu with the keyboard once the menu is up.
void ChooseMenuEntryLater(int downPresses) {
  // The count is static because the captureless lambda must convert to a timer procedure and
  // cannot capture it. Each call overwrites the count, so only one pending choice can be set up at
  // a time.
  static int presses;
  presses = downPresses;
  // The menu's modal loop runs inside the SendMessage that opens it, so the keys must come from a
  // thread timer that fires within that loop. The timer polls every 100 ms.
  SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR timer, DWORD) {
    // "#32768" is the class name of popup menu windows. While no menu is up yet, the timer stays
    // alive and tries again on the next tick.
    const HWND menu = FindWindowW(L"#32768", nullptr);
    if (!menu) return;
    KillTimer(nullptr, timer);
    // The first Down highlights the first entry, so N presses followed by Enter pick entry N. With
    // zero presses, Escape closes the menu without a choice.
    for (int i = 0; i < presses; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(menu, WM_KEYDOWN, presses ? VK_RETURN : VK_ESCAPE, 0);
  });
}

// Sends the frame the toolbar's TBN_DROPDOWN notice for the target button, as a click on its arrow
// would. It returns the frame's result, which only after the menu has closed.
LRESULT DropDownTarget(HWND frameWindow, HWND toolbar) {
  NMTOOLBARW notice = {};
  notice.hdr.hwndFrom = toolbar;
  notice.hdr.idFrom = KVFrameToolbar::kToolbarId;
  notice.hdr.code = TBN_DROPDOWN;
  notice.iItem = IDC_TARGET_SELECTOR;
  return SendMessageW(frameWindow, WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
}

TEST_F(FrameTest, TargetSelectorMenuSetsTheEngine) {
  frame->openProject(MakeProject(projects, "Target"));
  ASSERT_TRUE(frame->projectOpen());
  // Three Down presses reach the third entry, macOS, which is stored as Target 2.
  ChooseMenuEntryLater(3);  // "Windows 32", "Windows 64", "macOS"
  EXPECT_EQ(DropDownTarget(frame->window, frame->toolbar()), 0);
  EXPECT_EQ(frame->project().Target(), 2);
  EXPECT_EQ(targetButtonText(), "macOS");
  EXPECT_FALSE(toolbarEnabled(IDM_RUN));

  // Escape leaves Target at 2.
  ChooseMenuEntryLater(0);  // dismissed: nothing changes
  DropDownTarget(frame->window, frame->toolbar());
  EXPECT_EQ(frame->project().Target(), 2);

  // One Down press picks Windows 32, which is stored as Target 3.
  ChooseMenuEntryLater(1);
  DropDownTarget(frame->window, frame->toolbar());
  EXPECT_EQ(frame->project().Target(), 3);
  EXPECT_EQ(targetButtonText(), "Windows 32");
  EXPECT_TRUE(toolbarEnabled(IDM_RUN));
}

// Sends each command twice, once with notification code 0 and once with code 1, first without a
// project and then with one. Every call must return 0, and the frame must survive.
TEST_F(FrameTest, EveryCommandIsHandledWithAndWithoutAProject) {
  const int ids[] = {IDM_BUILD, IDM_SAVE, IDM_SAVE_ALL, IDM_UNDO, IDM_REDO, IDM_CUT, IDM_COPY, IDM_PASTE,
                     IDM_DELETE, IDM_PREVIOUS_TAB, IDM_NEXT_TAB, IDM_CLOSE_DOCUMENT, IDM_FIND_NEXT,
                     IDM_FIND_PREVIOUS, IDM_RECENT_FIRST, IDM_RECENT_LAST};
  for (int pass = 0; pass < 2; ++pass) {
    // With a project, the two builds fail (this program carries no runtime pack) and say so.
    DialogAnswer buildFailed{L"KelVox Studio"}, againFailed{L"KelVox Studio"};
    // Only the second pass has a project, so only there do the two IDM_BUILD sends each show a
    // failure dialog. Both answers are queued in that order.
    if (pass == 1) AnswerInOrder({&buildFailed, &againFailed});
    for (int id : ids) {
      EXPECT_EQ(SendMessageW(frame->window, WM_COMMAND, MAKEWPARAM(id, 0), 0), 0) << id;
      EXPECT_EQ(SendMessageW(frame->window, WM_COMMAND, MAKEWPARAM(id, 1), 0), 0) << id;
    }
    // The project opened after the last pass is never sent a command, and the result of opening it
    // is not checked.
    frame->openProject(MakeProject(projects, "Routed" + std::to_string(pass)));
  }
  EXPECT_TRUE(IsWindow(frame->window));
}

TEST_F(FrameTest, OpenedProjectsLeadTheRecentListWhichKeepsTen) {
  std::string last;
  // Eleven projects are each opened and then closed. Each one moves to the front of the list, so
  // P10 leads and P0 falls off the end of the ten.
  for (int i = 0; i < 11; ++i) {
    last = MakeProject(projects, "P" + std::to_string(i));
    frame->openProject(last);
    ASSERT_TRUE(frame->projectOpen()) << i;
    ASSERT_TRUE(frame->closeProject());
  }
  ASSERT_EQ(GetMenuItemCount(recentMenu()), 10);
  // Entries read "&N name (path)", numbered from 1, and the first entry carries the
  // IDM_RECENT_FIRST command id.
  EXPECT_EQ(menuText(recentMenu(), 0), "&1 P10 (" + last + ")");
  EXPECT_EQ(GetMenuItemID(recentMenu(), 0), static_cast<UINT>(IDM_RECENT_FIRST));
  // The tenth entry is P1, with "&10" as its mnemonic.
  EXPECT_EQ(menuText(recentMenu(), 9).rfind("&10 P1 (", 0), 0u);

  // Choosing a recent entry opens that project.
  SendMessageW(frame->window, WM_COMMAND, IDM_RECENT_FIRST + 3, 0);
  // IDM_RECENT_FIRST + 3 is the fourth entry. The list runs P10, P9, P8, P7, so P7 opens and moves
  // to the front.
  ASSERT_TRUE(frame->projectOpen());
  EXPECT_EQ(frame->project().Name(), "P7");
  EXPECT_EQ(menuText(recentMenu(), 0).rfind("&1 P7 (", 0), 0u);
}

TEST_F(FrameTest, OpeningAProjectFillsTheTreeAndTitle) {
  const std::string file = MakeProject(projects, "Tree");
  frame->openProject(file);
  ASSERT_TRUE(frame->projectOpen());
  wchar_t title[128] = {};
  GetWindowTextW(frame->window, title, 128);
  EXPECT_EQ(kvtext::WideToUtf8(title), "KelVox Studio - Tree");
  // There are three document records: main.js plus two items the project brings with it. Each one
  // is given a tree node.
  ASSERT_EQ(frame->documents().size(), 3u);  // main.js, version information, icon
  for (const auto& record : frame->documents()) EXPECT_NE(record->treeNode, nullptr) << record->item->displayName;
  // The tree's layout lists only the source file.
  EXPECT_EQ(LayoutFragment(frame->projectTree().layout()),
            "<Layout><SourceFiles><Item><Name>main.js</Name></Item></SourceFiles></Layout>");
  // The last project's path is written to the settings as soon as it opens.
  EXPECT_EQ(frame->settings().readText("//Settings/LastProject"), file);

  // The same project cannot be opened by a second frame while this one holds it.
  KVFrameWindow second(documentsFolder());
  // The second frame shares the same documents folder and settings.
  ASSERT_NE(second.create("KelVox Studio", IDI_KELVOX_STUDIO, IDR_MAIN_MENU), nullptr);
  DialogAnswer refused{L"KelVox Studio"};
  AnswerInOrder({&refused});
  // The second frame refuses to open the project, and its dialog names the file that is held.
  EXPECT_FALSE(second.openProject(file));
  EXPECT_FALSE(second.projectOpen());
  EXPECT_EQ(refused.seen, "The project " + file + " is already open in this KelVox Studio.");
  DestroyWindow(second.window);
  Pump();

  ASSERT_TRUE(frame->closeProject());
  EXPECT_TRUE(frame->documents().empty());
  const std::string saved = TempFolder::Read(file);
  // After closing, the saved project file has no pid element and does carry the tree's layout.
  EXPECT_EQ(saved.find("<pid>"), std::string::npos);
  EXPECT_NE(saved.find("<Layout><SourceFiles><Item><Name>main.js</Name></Item></SourceFiles></Layout>"),
            std::string::npos);
}

TEST_F(FrameTest, ClosingSavesTheWindowAndTheNextStartReopensTheLastProject) {
  const std::string file = MakeProject(projects, "Again");
  frame->openProject(file);
  // Moves and resizes the frame so that the saved numbers differ from the defaults.
  SetWindowPos(frame->window, nullptr, 140, 120, 900, 640, SWP_NOZORDER);
  Pump();
  closeFrame();
  EXPECT_FALSE(IsWindow(frame->window));

  // A separate KVSettings reads back what the closed frame wrote to disk.
  KVSettings saved;
  saved.load(documentsFolder());
  EXPECT_EQ(saved.readNumber("//Settings/Position/Left"), 140);
  EXPECT_EQ(saved.readNumber("//Settings/Position/Top"), 120);
  EXPECT_EQ(saved.readNumber("//Settings/Position/Width"), 900);
  EXPECT_EQ(saved.readNumber("//Settings/Position/Height"), 640);
  EXPECT_EQ(saved.readText("//Settings/LastProject"), file);
  ASSERT_EQ(saved.recentCount(), 1);
  // The output pane was never shown, so OutputVisible is saved as "0".
  EXPECT_EQ(saved.readText("//Settings/OutputVisible"), "0");

  // The fixture's open() builds a new frame, which reads these settings, reopens LastProject and
  // restores the saved rectangle.
  frame.reset();
  open();
  EXPECT_TRUE(frame->projectOpen());
  EXPECT_EQ(frame->project().Name(), "Again");
  RECT r;
  GetWindowRect(frame->window, &r);
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.right - r.left, 900);
}

TEST_F(FrameTest, NarrowTreeAndTinyOutputSettingsAreRaisedToTheirFloors) {
  // The window is destroyed before the edited settings are written, and the open() that follows
  // reads them.
  DestroyWindow(frame->window);
  KVSettings stored;
  stored.load(documentsFolder());
  stored.writeNumber("//Settings/ProjectTreeWidth", 90);
  stored.writeNumberOrAppend("//Settings/OutputHeight", "OutputHeight", 30);
  stored.writeNumberOrAppend("//Settings/OutputVisible", "OutputVisible", 1);
  stored.save();
  frame.reset();
  open();
  Pump();
  // The stored tree width of 90 is raised to 150, and the output height of 30 is raised to 50.
  EXPECT_EQ(childRect(frame->projectTree().window).right, 150);
  EXPECT_TRUE(frame->output().visible());
  EXPECT_EQ(frame->output().height(), 50);
}

TEST_F(FrameTest, ClosedMinimisedOrMaximisedTheFrameKeepsItsNormalRectangle) {
  SetWindowPos(frame->window, nullptr, 140, 120, 900, 640, SWP_NOZORDER);
  frame->showOutput("");
  Pump();
  const int outputHeight = frame->output().height();
  // A minimised frame has an empty client area; the output pane's height must not follow it down.
  ShowWindow(frame->window, SW_MINIMIZE);
  Pump();
  // A minimised frame changes no pane.
  EXPECT_EQ(frame->output().height(), outputHeight);
  closeFrame();
  KVSettings saved;
  saved.load(documentsFolder());
  EXPECT_EQ(saved.readNumber("//Settings/Position/Left"), 140);
  EXPECT_EQ(saved.readNumber("//Settings/Position/Top"), 120);
  EXPECT_EQ(saved.readNumber("//Settings/Position/Width"), 900);
  EXPECT_EQ(saved.readNumber("//Settings/Position/Height"), 640);
  EXPECT_EQ(saved.readNumber("//Settings/OutputHeight"), outputHeight);
  // A frame closed from the normal state saves Maximized as 0.
  EXPECT_EQ(saved.readNumber("//Settings/Maximized"), 0);

  frame.reset();
  open();
  // Closed while maximised, the frame still saves its normal width of 900, and Maximized becomes
  // 1.
  ShowWindow(frame->window, SW_MAXIMIZE);
  Pump();
  closeFrame();
  saved.load(documentsFolder());
  EXPECT_EQ(saved.readNumber("//Settings/Position/Width"), 900);
  EXPECT_EQ(saved.readNumber("//Settings/Maximized"), 1);

  // The frame is built by hand rather than by open(), so that showFirstTime is used. With
  // Maximized stored as 1, the frame maximises even though SW_SHOWNORMAL is passed.
  frame = std::make_unique<KVFrameWindow>(documentsFolder());
  ASSERT_NE(frame->create("KelVox Studio", IDI_KELVOX_STUDIO, IDR_MAIN_MENU), nullptr);
  frame->showFirstTime(SW_SHOWNORMAL);
  Pump();
  EXPECT_TRUE(IsZoomed(frame->window));
  // Restoring gives back the saved normal rectangle at left 140 and width 900.
  ShowWindow(frame->window, SW_RESTORE);
  RECT r;
  GetWindowRect(frame->window, &r);
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.right - r.left, 900);
}

TEST_F(FrameTest, AProjectThatCannotOpenLeavesTheOpenOneAndSaysWhy) {
  const std::string kept = MakeProject(projects, "Kept");
  ASSERT_TRUE(frame->openProject(kept));
  const std::string notXml = projects / "broken.kvproj";
  TempFolder::Write(notXml, "this is not a project");
  const std::string empty = projects / "empty.kvproj";
  TempFolder::Write(empty, "");
  // Text that is not XML and an empty file are refused with the same message. The project already
  // open stays open each time.
  for (const std::string& path : {notXml, empty}) {
    DialogAnswer refused{L"KelVox Studio"};
    AnswerInOrder({&refused});
    EXPECT_FALSE(frame->openProject(path));
    EXPECT_EQ(refused.seen, "The project " + path + " is not a KelVox Studio project file.");
    ASSERT_TRUE(frame->projectOpen());
    EXPECT_EQ(frame->project().Name(), "Kept");
  }
  // Opening the open project again reopens it.
  EXPECT_TRUE(frame->openProject(kept));
  EXPECT_EQ(frame->project().Name(), "Kept");
}

TEST_F(FrameTest, RunStartsOnlyABuiltFileOfTheProjectFolder) {
  const std::string file = MakeProject(projects, "Runner");
  ASSERT_TRUE(frame->openProject(file));
  DialogAnswer notBuilt{L"KelVox Studio"};
  AnswerInOrder({&notBuilt});
  // The project has never been built, so Run reports that the program is missing.
  SendMessageW(frame->window, WM_COMMAND, MAKEWPARAM(IDM_RUN, 1), 0);
  EXPECT_EQ(notBuilt.seen, "Runner.exe has not been built yet. Build the project first (F7).");
  ASSERT_TRUE(frame->closeProject());

  // A project file naming a program elsewhere is refused, even when that program exists.
  std::string text = TempFolder::Read(file);
  // Points ExeName at a path outside the project folder and creates that file. Only the check on
  // the name itself can then refuse it.
  const std::string exe = "<ExeName>Runner.exe</ExeName>";
  text.replace(text.find(exe), exe.size(), "<ExeName>..\\outside.exe</ExeName>");
  TempFolder::Write(file, text);
  TempFolder::Write(projects / "outside.exe", "MZ");
  ASSERT_TRUE(frame->openProject(file));
  DialogAnswer outside{L"KelVox Studio"};
  AnswerInOrder({&outside});
  SendMessageW(frame->window, WM_COMMAND, MAKEWPARAM(IDM_RUN, 1), 0);
  // The message quotes the name exactly as written in the project file.
  EXPECT_EQ(outside.seen, "The project's executable name \"..\\outside.exe\" is not a file name in the project folder.");
}

TEST_F(FrameTest, TheRecentMenuShowsTenAndIsGreyedWhenEmpty) {
  // While the recent list is empty, the Recent Projects item is grayed.
  EXPECT_TRUE(GetMenuState(GetSubMenu(GetMenu(frame->window), 0), 5, MF_BYPOSITION) & MF_GRAYED);
  // A list longer than ten, as a settings file may hold, with a project that opens eleventh.
  const std::string other = MakeProject(projects, "Other");
  // Twelve entries are written. Each is an existing empty file, except index 10, which is a real
  // project.
  std::string list = "<RecentProjects>";
  for (int i = 0; i < 12; ++i) {
    const std::string path = projects / ("R" + std::to_string(i));
    TempFolder::Write(path, "");
    list += KVXML::ElementText("ProjectFile", i == 10 ? other : path);
  }
  DestroyWindow(frame->window);
  frame.reset();
  std::string config = KVSettings::kDefaultText;
  // The list is inserted just before the closing tag. This requires kDefaultText to end with
  // exactly "</Settings>".
  TempFolder::Write(configPath(), config.insert(config.size() - std::string("</Settings>").size(), list + "</RecentProjects>"));
  open();
  // The menu shows only the first ten entries.
  EXPECT_EQ(GetMenuItemCount(recentMenu()), 10);
  EXPECT_FALSE(GetMenuState(GetSubMenu(GetMenu(frame->window), 0), 5, MF_BYPOSITION) & MF_GRAYED);
  // The ids after the tenth belong to other commands: they never open a recent project.
  ASSERT_EQ(frame->settings().recentCount(), 12);
  SendMessageW(frame->window, WM_COMMAND, IDM_RECENT_FIRST + 10, 0);
  EXPECT_FALSE(frame->projectOpen());
}

TEST_F(FrameTest, TheTargetSelectorKeepsItsWidthAndBuildStaysInPlace) {
  ASSERT_TRUE(frame->openProject(MakeProject(projects, "Width")));
  RECT build64 = {}, build32 = {};
  // Finds Build's button index from its command id and reads the button's rectangle in the
  // toolbar.
  const auto buildRect = [&](RECT& r) {
    const int index = static_cast<int>(SendMessageW(frame->toolbar(), TB_COMMANDTOINDEX, IDM_BUILD, 0));
    SendMessageW(frame->toolbar(), TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
  };
  buildRect(build64);
  frame->selectTarget(BuildTarget::MacOS);
  buildRect(build32);
  // Switching from "Windows 64" to the shorter "macOS" and back leaves Build's left edge where it
  // was.
  EXPECT_EQ(build64.left, build32.left);
  frame->selectTarget(BuildTarget::Windows32);
  buildRect(build32);
  EXPECT_EQ(build64.left, build32.left);
}

TEST_F(FrameTest, AFailedBuildSaysSoAndWritesItsStepsToTheOutputPane) {
  ASSERT_TRUE(frame->openProject(MakeProject(projects, "Failing")));
  DialogAnswer failed{L"KelVox Studio"};
  AnswerInOrder({&failed});
  SendMessageW(frame->window, WM_COMMAND, MAKEWPARAM(IDM_BUILD, 1), 0);
  // The failure dialog must have appeared and been answered.
  ASSERT_TRUE(failed.answered);
  // This test program carries no runtime pack: the extraction fails, naming the file.
  const std::string message = failed.seen;
  // The message must begin with the failing step's name.
  EXPECT_EQ(message.rfind("Build failed at extraction: ", 0), 0u) << message;
  EXPECT_TRUE(frame->output().visible());
  const HWND text = frame->output().scintillaWindow();
  // SCI_GETLENGTH counts bytes without a terminator. The buffer adds one byte for the NUL that
  // SCI_GETTEXT writes, and lines.size() is passed as a length that includes it.
  const int length = static_cast<int>(SendMessageW(text, SCI_GETLENGTH, 0, 0));
  std::string lines(static_cast<std::size_t>(length) + 1, '\0');
  SendMessageW(text, SCI_GETTEXT, lines.size(), reinterpret_cast<LPARAM>(lines.data()));
  EXPECT_NE(lines.find("extraction: FAILED "), std::string::npos) << lines;
  // The status bar has room for the step only; the whole message is in the pane.
  EXPECT_NE(lines.find(message + "\r\n"), std::string::npos) << lines;
  // The status bar's first part holds only the short sentence naming the step.
  wchar_t status[256] = {};
  SendMessageW(frame->statusBar(), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(status));
  // The dialog's full message is not shown in the status bar.
  EXPECT_STREQ(status, L"Build failed at extraction.");
}

}  // namespace
