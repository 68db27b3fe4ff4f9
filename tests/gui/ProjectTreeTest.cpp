// The project tree in a real frame: drops, folders, label editing and renames, removing
// files, the context menus, keys, pictures and the folder layout across a reopen.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/FrameWindow.h"
#include "common/Text.h"
#include "editing/TabControl.h"
#include "platform/Platform.h"
#include "project/ProjectTree.h"
#include "resources/ResourceIds.h"
#include "tests/common/TempFolder.h"
#include "tests/gui/DialogAnswer.h"
#include "tests/gui/PaneBehind.h"
#include "tests/gui/Pump.h"
#include "tests/gui/UserInput.h"

namespace {

using kvtest::DialogAnswer;
using kvtest::Pump;
using kvtest::TempFolder;

// Stands in for every editor the frame would create, so documents can be opened without a real
// editing component. Its window is a plain EDIT child without WS_VISIBLE, which is enough for tab
// and focus checks.
class StandInEditor : public KVEditorBase {
public:
  // Keeps the record and reports success only when the child window was made. Tests that give it
  // the keyboard rely on editorWindow being a real window.
  bool create(DocumentRecord* record, HWND parent, int x, int y, int width, int height) override {
    document = record;
    editorWindow = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, x, y, width, height, parent, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    return editorWindow != nullptr;
  }
  // Always succeeds, so closing a project or removing an open file never stops on a save.
  bool save() override { return true; }
};

// An icon file with one 16 x 16 32-bit image of a single colour.
std::string SmallIcon() {
  // Follows the icon file layout: a 6-byte header, one 16-byte directory entry, then the image at
  // offset 6 + 16 = 22, which is the offset written below.
  std::string bytes;
  // Writes little-endian values, low byte first, as the icon format stores them.
  const auto put16 = [&](int v) { bytes += static_cast<char>(v & 0xFF); bytes += static_cast<char>((v >> 8) & 0xFF); };
  const auto put32 = [&](std::uint32_t v) { put16(static_cast<int>(v & 0xFFFF)); put16(static_cast<int>(v >> 16)); };
  // Header: reserved 0, type 1 for an icon, and one image.
  put16(0); put16(1); put16(1);
  // Image bytes are the 40-byte bitmap header, 16 rows of 16 four-byte pixels (1024), and a 16-row
  // mask padded to 4 bytes a row (64), which gives 1128.
  const std::uint32_t imageSize = 40 + 16 * 16 * 4 + 16 * 4;
  // Directory entry starts with width 16, height 16, no palette and a reserved zero.
  bytes += '\x10'; bytes += '\x10'; bytes += '\0'; bytes += '\0';
  put16(1); put16(32); put32(imageSize); put32(22);
  // The bitmap header's height is 32, twice the picture, because an icon's header counts the
  // colour rows and the mask rows together.
  put32(40); put32(16); put32(32); put16(1); put16(32); put32(0); put32(0); put32(0); put32(0); put32(0); put32(0);
  // Each pixel is stored blue, green, red, alpha with alpha fully opaque, giving the colour the
  // icon test reads back.
  for (int i = 0; i < 16 * 16; ++i) bytes += std::string("\x20\x80\xE0\xFF", 4);
  // An all-zero mask leaves every pixel of the colour image visible.
  bytes += std::string(16 * 4, '\0');
  return bytes;
}

// What a context menu offered: its entries' texts and whether each was enabled.
struct MenuSeen {
  std::vector<std::string> entries;
  std::vector<bool> enabled;
  // Stays false when no pop-up ever appears, as for nodes that offer no menu.
  bool shown = false;
};

// Reads the next pop-up menu once it is up and closes it without a choice.
void ReadNextMenu(MenuSeen& seen) {
  // Static because the timer callback is a lambda without captures, which is what lets it pass as
  // a TIMERPROC. Only one menu can be read at a time, and the caller's MenuSeen must outlive the
  // menu.
  static MenuSeen* target;
  target = &seen;
  // With no window, SetTimer picks its own timer id. The callback still runs while the tree's
  // pop-up menu runs its modal loop, because that loop dispatches timer messages.
  SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) {
    // "#32768" is the system class of pop-up menu windows. Until one is visible the callback
    // returns and tries again 50 ms later.
    const HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup || !IsWindowVisible(popup)) return;
    // Killed before reading, so the same menu is not read twice.
    KillTimer(nullptr, timer);
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
      wchar_t text[64] = {};
      // A separator has no text and is recorded as "", which is why the expected entry lists
      // contain empty strings.
      GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
      target->entries.push_back(kvtext::WideToUtf8(text));
      target->enabled.push_back(!(GetMenuState(menu, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)));
    }
    target->shown = true;
    // Closes the menu without a choice, so showContextMenu returns and the test goes on.
    EndMenu();
  });
}

class ProjectTreeTest : public ::testing::Test {
protected:
  // Builds a project folder with the four category subfolders, three source files and one window
  // file. The project names an icon file that is never written, so the icon node starts with its
  // fallback picture.
  void SetUp() override {
    // The folder path ends with a separator, so file paths are built by plain concatenation.
    folder = root / "Tree" + sep;
    kvplatform::CreateFolder(folder);
    kvplatform::CreateFolder(root / "Documents");
    for (const char* sub : {"Source Files", "Dialog Windows", "External Libraries", "Resources"}) {
      kvplatform::CreateFolder(folder + sub);
    }
    for (const char* name : {"a.js", "b.js", "c.js"}) TempFolder::Write(sourcePath(name), "x\r\n");
    TempFolder::Write(folder + "Dialog Windows" + sep + "mainWin.win", "1\r\n");
    projectFile = folder + "Tree.kvproj";
    TempFolder::Write(projectFile,
                      "<Project><Name>Tree</Name><ExeName>Tree.exe</ExeName><Engine>1</Engine><Icon>Tree.ico</Icon>"
                      "<SourceFiles><Name>a.js</Name><Name>b.js</Name><Name>c.js</Name></SourceFiles>"
                      "<WindowFiles><Name>mainWin.win</Name></WindowFiles></Project>");
    frame = std::make_unique<KVFrameWindow>(root.Path() + "Documents");
    frame->setEditorFactory([](ProjectItemType) { return std::make_unique<StandInEditor>(); });
    // An ASSERT in SetUp ends the test before its body runs.
    ASSERT_NE(frame->create("KelVox Studio", IDI_KELVOX_STUDIO, IDR_MAIN_MENU), nullptr);
    ShowWindow(frame->window, SW_SHOW);
    open();
  }
  void TearDown() override {
    // The window may already be gone, since the Alt+F4 test closes the frame.
    if (frame && IsWindow(frame->window)) DestroyWindow(frame->window);
    frame.reset();
    // Runs messages left over from destruction, so they do not reach the next test.
    Pump();
  }

  // Also used to reopen the project after closeProject, to check what was kept.
  void open() {
    frame->openProject(projectFile);
    ASSERT_TRUE(frame->projectOpen());
    Pump();
  }
  KVProjectTree& tree() { return kvtest::PaneBehind<KVProjectTree>(frame->projectTree().window); }
  std::string sourcePath(const std::string& name) const { return folder + "Source Files" + sep + name; }
  // Matches on display name and returns the first match, or nullptr when no record has it. Window
  // files are named without their extension ("mainWin"), source files with it ("a.js").
  DocumentRecord* record(const std::string& name) {
    for (const auto& r : frame->documents()) {
      if (r->item->displayName == name) return r.get();
    }
    return nullptr;
  }
  HTREEITEM node(const std::string& name) {
    DocumentRecord* r = record(name);
    return r ? r->treeNode : nullptr;
  }
  // The labels below a node in tree order, folders with their children in brackets.
  std::string outline(HTREEITEM parent) {
    std::string text;
    for (HTREEITEM n = TreeView_GetChild(tree().treeView(), parent); n;
         n = TreeView_GetNextSibling(tree().treeView(), n)) {
      if (!text.empty()) text += " ";
      text += tree().textOf(n);
      if (TreeView_GetChild(tree().treeView(), n)) text += " [" + outline(n) + "]";
    }
    return text;
  }
  std::string sources() { return outline(tree().sourceFilesNode()); }
  // Types the text into the node's label editor and ends the edit as Enter does.
  void editLabel(HTREEITEM n, const std::string& text) {
    const HWND edit = TreeView_EditLabel(tree().treeView(), n);
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, kvtext::Utf8ToWide(text).c_str());
    // FALSE keeps the typed text, so the tree gets the end-of-edit notification just as it would
    // after Enter.
    TreeView_EndEditLabelNow(tree().treeView(), FALSE);
    // Lets the tree finish the work the rename posts before the test checks the result.
    Pump();
  }
  void key(WORD virtualKey) {
    // Goes straight to the tree view with lParam 0, so no real keyboard state is involved.
    SendMessageW(tree().treeView(), WM_KEYDOWN, virtualKey, 0);
    Pump();
  }

  TempFolder root;
  const std::string sep = std::string(1, kvplatform::kPathSeparator);
  std::string folder;
  std::string projectFile;
  std::unique_ptr<KVFrameWindow> frame;
};

TEST_F(ProjectTreeTest, NodesHaveTheirCategoriesAndImages) {
  // Folders with no children, such as External Libraries, show no brackets.
  EXPECT_EQ(outline(tree().rootNode()),
            "Source Files [a.js b.js c.js] Dialog Windows [mainWin] External Libraries Resources [Version Info Icon]");
  EXPECT_EQ(tree().imageOf(tree().rootNode()), 0);
  // Source Files starts expanded, so it shows the open-folder picture.
  EXPECT_EQ(tree().imageOf(tree().sourceFilesNode()), 2);  // expanded
  EXPECT_EQ(tree().imageOf(tree().category(2)), 1);        // nothing to expand
  EXPECT_EQ(tree().imageOf(node("a.js")), 3);
  EXPECT_EQ(tree().imageOf(node("mainWin")), 4);
  EXPECT_EQ(tree().imageOf(node("Version Info")), 6);
  // Without its file the icon shows the bitmap picture.
  EXPECT_EQ(tree().imageOf(tree().iconNode()), 7);
  // Nine pictures, indexes 0 to 8. Index 8 is only used once an icon file loads.
  EXPECT_EQ(ImageList_GetImageCount(tree().images()), 9);

  // Closed from the keyboard, as a user closes it.
  TreeView_SelectItem(tree().treeView(), tree().sourceFilesNode());
  // Left collapses the selected expanded node, which swaps it to the closed picture 1; Right opens
  // it again.
  key(VK_LEFT);
  EXPECT_EQ(tree().imageOf(tree().sourceFilesNode()), 1);
  key(VK_RIGHT);
  EXPECT_EQ(tree().imageOf(tree().sourceFilesNode()), 2);
}

TEST_F(ProjectTreeTest, TheIconNodeShowsTheProjectIconOnceItsFileIsThere) {
  TempFolder::Write(folder + "Resources" + sep + "Tree.ico", SmallIcon());
  // The tree reads the icon file again only when asked.
  tree().UpdateNode(record("Icon"));
  EXPECT_EQ(tree().imageOf(tree().iconNode()), 8);
  // The slot holds the icon's colour.
  const kvwin::WindowDc screen(tree().treeView());
  const kvwin::MemoryDc dc(screen.get());
  // 24 pixels wide: wider than one picture, so column 17 can be read.
  const kvwin::Bitmap canvas(CreateCompatibleBitmap(screen.get(), 24, 16));
  const kvwin::Selection selected(dc.get(), canvas.get());
  const RECT all = {0, 0, 24, 16};
  // Between a picture (a source file's, the icon's) and its label a few columns stay empty:
  // the background shows through them.
  int width = 0, height = 0;
  ImageList_GetIconSize(tree().images(), &width, &height);
  EXPECT_GE(width, 18);
  // Index 3 is a source file's picture and 8 is the loaded icon. Both must leave column 17 blank
  // even though each image slot is at least 18 wide.
  for (const int image : {3, 8}) {
    // Painted white before each draw, so a white pixel means the picture left that column clear.
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ImageList_Draw(tree().images(), image, dc.get(), 0, 0, ILD_NORMAL);
    EXPECT_EQ(GetPixel(dc.get(), 17, 8), RGB(255, 255, 255)) << image;
  }
  // The canvas still holds the last image drawn, the icon, so its middle shows the icon's colour.
  EXPECT_EQ(GetPixel(dc.get(), 8, 8), RGB(0xE0, 0x80, 0x20));

  // A file that is not an icon sends the node back to its fallback picture 7.
  TempFolder::Write(folder + "Resources" + sep + "Tree.ico", "not an icon");
  tree().UpdateNode(record("Icon"));
  EXPECT_EQ(tree().imageOf(tree().iconNode()), 7);
}

TEST_F(ProjectTreeTest, DropsMoveSourceFilesOnlyWhereTheyBelong) {
  const HTREEITEM sourceFiles = tree().sourceFilesNode();
  // The folder is added after the three files, so the outline ends with Lib.
  const HTREEITEM folderNode = tree().AddFolder("Lib", sourceFiles);
  ASSERT_EQ(sources(), "a.js b.js c.js Lib");
  struct Case {
    const char* dragged;
    const char* target;  // a file's name, "Source Files", "Lib" or "Resources"
    bool above;
    bool moves;
    const char* after;
  };
  // The cases run in order, and each one starts from the tree the previous case left. For example,
  // the fourth drops c.js (first after the third case) after b.js and puts it back at the end.
  const Case cases[] = {
      {"a.js", "a.js", false, false, "a.js b.js c.js Lib"},          // onto itself
      {"a.js", "Source Files", false, false, "a.js b.js c.js Lib"},  // its own folder
      {"c.js", "a.js", true, true, "c.js a.js b.js Lib"},            // dragged up: before
      {"c.js", "b.js", false, true, "a.js b.js c.js Lib"},           // dragged down: after
      {"a.js", "Resources", false, false, "a.js b.js c.js Lib"},     // not a source place
      {"b.js", "mainWin", false, false, "a.js b.js c.js Lib"},
      {"b.js", "Lib", false, true, "a.js c.js Lib [b.js]"},          // first child of the folder
      {"b.js", "Lib", false, false, "a.js c.js Lib [b.js]"},         // already there
      {"a.js", "b.js", true, true, "c.js Lib [a.js b.js]"},          // before a file in a folder
      {"a.js", "Source Files", false, true, "a.js c.js Lib [b.js]"},
  };
  for (const Case& c : cases) {
    const std::string target = c.target;
    // Picks a category or folder node by label, and otherwise a file's node.
    HTREEITEM onto = target == "Source Files" ? sourceFiles
                     : target == "Lib"        ? folderNode
                     : target == "Resources"  ? tree().category(3)
                                              : node(target);
    EXPECT_EQ(tree().dropOn(node(c.dragged), onto, c.above), c.moves) << c.dragged << " onto " << c.target;
    EXPECT_EQ(sources(), c.after) << c.dragged << " onto " << c.target;
    // A moved node must still carry its own record, or later commands on it would act on the wrong
    // file.
    EXPECT_EQ(tree().recordOf(node(c.dragged)), record(c.dragged));
  }
}

TEST_F(ProjectTreeTest, DraggingWithTheMouseDropsAboveTheFileWhenMovedUp) {
  const HWND treeView = tree().treeView();
  RECT first = {}, last = {};
  TreeView_GetItemRect(treeView, node("a.js"), &first, TRUE);
  TreeView_GetItemRect(treeView, node("c.js"), &last, TRUE);
  NMTREEVIEWW start = {};
  // Builds the tree view's begin-drag notification by hand and sends it to the pane, which handles
  // its child's notifications.
  start.hdr = {treeView, KVProjectTree::kTreeViewId, TVN_BEGINDRAGW};
  start.itemNew.hItem = node("c.js");
  start.itemNew.lParam = reinterpret_cast<LPARAM>(record("c.js"));
  // The drag starts in the middle of c.js's label.
  start.ptDrag = {last.left + 4, (last.top + last.bottom) / 2};
  // The pane should take mouse capture, so the moves and release below are sent to it.
  SendMessageW(tree().window, WM_NOTIFY, KVProjectTree::kTreeViewId, reinterpret_cast<LPARAM>(&start));
  ASSERT_TRUE(tree().dragging());
  EXPECT_EQ(GetCapture(), tree().window);
  POINT over = {first.left + 4, (first.top + first.bottom) / 2};
  // Mouse messages to the pane use the pane's client coordinates, so the point over a.js is
  // converted from tree-view coordinates.
  MapWindowPoints(treeView, tree().window, &over, 1);
  SendMessageW(tree().window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y));
  // Moving over a.js from a file below it highlights a.js as the target, and the drop then lands
  // above it.
  EXPECT_EQ(tree().textOf(TreeView_GetDropHilight(treeView)), "a.js");
  SendMessageW(tree().window, WM_LBUTTONUP, 0, MAKELPARAM(over.x, over.y));
  EXPECT_FALSE(tree().dragging());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(sources(), "c.js a.js b.js");
  // The dropped file stays selected, and the drop highlight is cleared after the release.
  EXPECT_EQ(TreeView_GetSelection(treeView), node("c.js"));
  EXPECT_EQ(TreeView_GetDropHilight(treeView), nullptr);
}

TEST_F(ProjectTreeTest, OnlyEmptyFoldersCanBeDeleted) {
  const HTREEITEM outer = tree().AddFolder("Outer", tree().sourceFilesNode());
  const HTREEITEM inner = tree().AddFolder("Inner", outer);

  MenuSeen withChild;
  ReadNextMenu(withChild);
  tree().showContextMenu(outer, {100, 100});
  ASSERT_TRUE(withChild.shown);
  // Delete is the fifth entry, counting the separator, which is why index 4 is read below.
  EXPECT_EQ(withChild.entries, (std::vector<std::string>{"New Source File", "New Folder", "", "Rename", "Delete"}));
  EXPECT_FALSE(withChild.enabled[4]);
  // The Delete key leaves a folder with children too.
  TreeView_SelectItem(tree().treeView(), outer);
  // Outer still holds Inner, so the key leaves it in place.
  key(VK_DELETE);
  EXPECT_EQ(sources(), "a.js b.js c.js Outer [Inner]");

  MenuSeen empty;
  ReadNextMenu(empty);
  tree().showContextMenu(inner, {100, 100});
  ASSERT_TRUE(empty.shown);
  EXPECT_TRUE(empty.enabled[4]);
  // Entry 3 of runMenuEntry takes the empty folder away, as the outline after it shows.
  tree().runMenuEntry(inner, 3);
  EXPECT_EQ(sources(), "a.js b.js c.js Outer");
  TreeView_SelectItem(tree().treeView(), outer);
  key(VK_DELETE);
  EXPECT_EQ(sources(), "a.js b.js c.js");
}

TEST_F(ProjectTreeTest, EveryKindOfNodeHasItsMenuAndTheRootNone) {
  struct Case {
    HTREEITEM node;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {tree().rootNode(), {}},
      {tree().category(0), {"New Source File", "Open Source File", "", "New Folder"}},
      {tree().category(1), {"New Dialog Window", "Open Dialog Window"}},
      {tree().category(2), {"New External Library", "Open External Library"}},
      {tree().category(3), {"Open Bitmap"}},
      {node("a.js"), {"Edit", "", "Rename", "Remove From Project", "Remove and Delete"}},
      {node("mainWin"), {"Edit", "", "Rename", "Remove From Project", "Remove and Delete"}},
      {node("Version Info"), {}},
      {node("Icon"), {}},
  };
  for (const Case& c : cases) {
    MenuSeen seen;
    ReadNextMenu(seen);
    tree().showContextMenu(c.node, {100, 100});
    EXPECT_EQ(seen.entries, c.entries) << tree().textOf(c.node);
    // Stops the timer set for this case's menu before the next case sets its own.
    KillTimer(nullptr, 0);
    Pump();
  }
}

TEST_F(ProjectTreeTest, TheMenuKeyOpensTheMenuOfTheSelectedNode) {
  TreeView_SelectItem(tree().treeView(), node("b.js"));
  MenuSeen seen;
  ReadNextMenu(seen);
  // An lParam of -1 means the menu was asked for from the keyboard, with no mouse point, so the
  // tree uses the selected node.
  SendMessageW(tree().window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree().treeView()), -1);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.entries.front(), "Edit");
}

TEST_F(ProjectTreeTest, LabelsOfTheProjectCategoriesAndFixedItemsCannotBeEdited) {
  const HWND treeView = tree().treeView();
  for (HTREEITEM fixed : {tree().rootNode(), tree().category(0), tree().category(1), tree().category(2),
                          tree().category(3), node("Version Info"), node("Icon")}) {
    // A null edit control means the tree refused to start editing that label.
    EXPECT_EQ(TreeView_EditLabel(treeView, fixed), nullptr) << tree().textOf(fixed);
  }
  const HTREEITEM userFolder = tree().AddFolder("New Folder", tree().sourceFilesNode());
  editLabel(userFolder, "Helpers");
  EXPECT_EQ(tree().textOf(userFolder), "Helpers");
  // A name of only spaces is ignored and the old label stays.
  editLabel(userFolder, "   ");
  EXPECT_EQ(tree().textOf(userFolder), "Helpers");
}

TEST_F(ProjectTreeTest, RenamingAFileRenamesItAndItsTab) {
  frame->openDocument(record("a.js"), -1, -1);
  // A tab exists only for an opened document, so it must be nonzero.
  const int tabId = record("a.js")->tabId;
  ASSERT_NE(tabId, 0);
  // The typed name has no extension; the tree adds the file's own ".js".
  editLabel(node("a.js"), "app");
  DocumentRecord* renamed = record("app.js");
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(tree().textOf(renamed->treeNode), "app.js");
  EXPECT_TRUE(TempFolder::Exists(sourcePath("app.js")));
  EXPECT_FALSE(TempFolder::Exists(sourcePath("a.js")));
  // The same tab now belongs to the record found under the new name.
  EXPECT_EQ(frame->tabs().recordOf(tabId), renamed);

  // F2 starts the same editor.
  TreeView_SelectItem(tree().treeView(), node("b.js"));
  key(VK_F2);
  EXPECT_NE(TreeView_GetEditControl(tree().treeView()), nullptr);
  // TRUE cancels the edit, so b.js keeps its name.
  TreeView_EndEditLabelNow(tree().treeView(), TRUE);
}

TEST_F(ProjectTreeTest, ARefusedRenameSaysWhyAndKeepsTheName) {
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"b", "A file named b.js already exists in the project."},
      {"B.JS", "A file named B.JS already exists in the project."},
      {"sub/x", "The name \"sub/x\" cannot be used: a name may not contain \\ / : * ? \" < > | or be \".\" or "
                "\"..\". Please try a different name."},
      {"..", "The name \"..\" cannot be used: a name may not contain \\ / : * ? \" < > | or be \".\" or "
             "\"..\". Please try a different name."},
      {"what?", "The name \"what?\" cannot be used: a name may not contain \\ / : * ? \" < > | or be \".\" or "
                "\"..\". Please try a different name."},
      {"aux", "The name \"aux\" cannot be used: Windows reserves AUX for a device. Please try a different name."},
      {"c.js.", "The name \"c.js.\" cannot be used: Windows removes a dot or a space at the end of a name. Please "
                "try a different name."},
  };
  for (const Case& c : cases) {
    // Each case waits for one message box titled with the frame's title and records its text.
    DialogAnswer refusal(L"KelVox Studio");
    kvtest::AnswerInOrder({&refusal});
    editLabel(node("a.js"), c.typed);
    EXPECT_TRUE(refusal.answered) << c.typed;
    EXPECT_EQ(refusal.seen, c.message);
    EXPECT_EQ(tree().textOf(node("a.js")), "a.js");
    EXPECT_TRUE(TempFolder::Exists(sourcePath("a.js")));
    // b.js keeps its content, so the refused rename did not overwrite it.
    EXPECT_EQ(TempFolder::Read(sourcePath("b.js")), "x\r\n");
  }
}

// A file another program holds open without sharing its deletion stays on the disk, and
// the message says so in the system's words.
TEST_F(ProjectTreeTest, RemoveAndDeleteSaysWhyTheFileCouldNotBeDeleted) {
  const kvtext::WideString path = kvtext::Utf8ToWide(sourcePath("b.js"));
  // Opened with read sharing only, not delete sharing, so deleting the file fails while this
  // handle is open.
  const HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The first box is the confirmation, answered Yes. The second is the failure report.
  DialogAnswer yes(L"KelVox Studio", L"", IDYES);
  DialogAnswer failed(L"KelVox Studio");
  kvtest::AnswerInOrder({&yes, &failed});
  tree().runMenuEntry(node("b.js"), 4);
  // Closed only after the command, so the delete failed while the file was held.
  CloseHandle(held);
  // The file is still taken out of the project even though deleting it failed.
  EXPECT_EQ(record("b.js"), nullptr);
  EXPECT_TRUE(TempFolder::Exists(sourcePath("b.js")));
  ASSERT_TRUE(failed.answered);
  const std::string start = "The file " + sourcePath("b.js") + " was removed from the project but could not be deleted: ";
  EXPECT_EQ(failed.seen.rfind(start, 0), 0u) << failed.seen;
  // More than ten extra characters show that a reason follows the fixed text.
  EXPECT_GT(failed.seen.size(), start.size() + 10) << failed.seen;
}

TEST_F(ProjectTreeTest, RemoveAndDeleteAsksFirstAndDeletesOnlyThatFile) {
  DialogAnswer no(L"KelVox Studio", L"", IDNO);
  kvtest::AnswerInOrder({&no});
  // Entry 4 is Remove and Delete on a file. Answering No leaves both the record and the file.
  tree().runMenuEntry(node("b.js"), 4);
  EXPECT_TRUE(no.answered);
  EXPECT_NE(no.seen.find("b.js"), std::string::npos);
  EXPECT_NE(record("b.js"), nullptr);
  EXPECT_TRUE(TempFolder::Exists(sourcePath("b.js")));

  DialogAnswer yes(L"KelVox Studio", L"", IDYES);
  kvtest::AnswerInOrder({&yes});
  tree().runMenuEntry(node("b.js"), 4);
  EXPECT_TRUE(yes.answered);
  EXPECT_EQ(record("b.js"), nullptr);
  EXPECT_FALSE(TempFolder::Exists(sourcePath("b.js")));
  EXPECT_TRUE(TempFolder::Exists(sourcePath("a.js")));
  EXPECT_TRUE(TempFolder::Exists(sourcePath("c.js")));
  EXPECT_EQ(sources(), "a.js c.js");
}

TEST_F(ProjectTreeTest, RemoveFromProjectKeepsTheFileAndTheDeleteKeyAsksFirst) {
  // Entry 3 removes the file from the project without asking and leaves it on disk.
  tree().runMenuEntry(node("a.js"), 3);
  EXPECT_EQ(record("a.js"), nullptr);
  EXPECT_TRUE(TempFolder::Exists(sourcePath("a.js")));
  EXPECT_EQ(sources(), "b.js c.js");

  TreeView_SelectItem(tree().treeView(), node("c.js"));
  DialogAnswer no(L"KelVox Studio", L"", IDNO);
  kvtest::AnswerInOrder({&no});
  // Delete on a file asks first. No keeps it; Yes only removes it from the project.
  key(VK_DELETE);
  EXPECT_TRUE(no.answered);
  EXPECT_EQ(sources(), "b.js c.js");

  DialogAnswer yes(L"KelVox Studio", L"", IDYES);
  kvtest::AnswerInOrder({&yes});
  key(VK_DELETE);
  EXPECT_EQ(sources(), "b.js");
  EXPECT_TRUE(TempFolder::Exists(sourcePath("c.js")));
}

TEST_F(ProjectTreeTest, EditAndEnterOpenTheFile) {
  // The open is posted, so Pump must run before the active document changes.
  tree().runMenuEntry(node("b.js"), 1);
  Pump();
  ASSERT_NE(frame->activeDocument(), nullptr);
  EXPECT_EQ(frame->activeDocument()->item->displayName, "b.js");

  TreeView_SelectItem(tree().treeView(), node("mainWin"));
  SetFocus(tree().treeView());
  // Both messages are sent, as a real Enter key produces both.
  SendMessageW(tree().treeView(), WM_KEYDOWN, VK_RETURN, 0);
  SendMessageW(tree().treeView(), WM_CHAR, '\r', 0);
  Pump();
  ASSERT_NE(frame->activeDocument(), nullptr);
  EXPECT_EQ(frame->activeDocument()->item->displayName, "mainWin");
}

TEST_F(ProjectTreeTest, AnOpenRequestForAFileRemovedMeanwhileDoesNothing) {
  // Queues the open of b.js, which Pump handles only after the remove below.
  tree().runMenuEntry(node("b.js"), 1);  // posted
  tree().runMenuEntry(node("b.js"), 3);  // removed before the post arrives
  Pump();
  // The queued request finds its file removed and opens nothing.
  EXPECT_EQ(frame->activeDocument(), nullptr);
  EXPECT_EQ(record("b.js"), nullptr);
}

TEST_F(ProjectTreeTest, NestedFoldersSurviveAReopen) {
  const HTREEITEM outer = tree().AddFolder("Outer", tree().sourceFilesNode());
  const HTREEITEM inner = tree().AddFolder("Inner", outer);
  // A drop onto a folder that is not above makes the file the folder's first child.
  ASSERT_TRUE(tree().dropOn(node("b.js"), inner, false));
  ASSERT_TRUE(tree().dropOn(node("c.js"), outer, false));
  ASSERT_EQ(sources(), "a.js Outer [c.js Inner [b.js]]");
  // Closing saves the folder layout, and the reopen shows it is rebuilt with the same nesting.
  ASSERT_TRUE(frame->closeProject());
  open();
  EXPECT_EQ(sources(), "a.js Outer [c.js Inner [b.js]]");
}

TEST_F(ProjectTreeTest, TheSplitterSetsThePaneWidthWithinItsLimits) {
  RECT pane = {};
  GetClientRect(tree().window, &pane);
  const int height = pane.bottom;
  const auto dragSplitter = [&](int toX) {
    RECT now = {};
    GetClientRect(tree().window, &now);
    // The press is 2 pixels left of the pane's right edge, on the splitter bar.
    SendMessageW(tree().window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(now.right - 2, 10));
    SendMessageW(tree().window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(toX, 10));
    SendMessageW(tree().window, WM_LBUTTONUP, 0, MAKELPARAM(toX, 10));
    Pump();
    GetClientRect(tree().window, &now);
    return static_cast<int>(now.right);
  };
  // The bar follows the pointer, which was pressed 2 pixels left of the pane's edge.
  const int width = pane.right;
  // The pane edge follows the pointer plus the 2-pixel grab offset: moving to width + 40 gives
  // width + 42.
  EXPECT_EQ(dragSplitter(width + 40), width + 42);
  // The new width is stored in the frame's settings.
  EXPECT_EQ(frame->settings().treeWidth(), width + 42);
  // The pointer left of 150 pixels moves nothing.
  EXPECT_EQ(dragSplitter(100), width + 42);
  RECT client = {};
  GetClientRect(frame->window, &client);
  // A drag close to the frame's right edge stops at the tree's largest bar position, plus 4.
  EXPECT_EQ(dragSplitter(client.right - 10), tree().maximumBarPosition() + 4);
  GetClientRect(tree().window, &pane);
  // Dragging changes only the width; the height stays the same.
  EXPECT_EQ(pane.bottom, height);
}

// With real mouse input: a drag started while a document has the keyboard leaves the keyboard
// in the tree, where Escape ends a drag without a move.
TEST_F(ProjectTreeTest, AMouseDragTakesTheKeyboardToTheTreeAndEscapeCancelsIt) {
  const HWND treeView = tree().treeView();
  const HTREEITEM outer = tree().AddFolder("Outer", tree().sourceFilesNode());
  frame->openDocument(record("a.js"), -1, -1);
  kvtest::BringToFront(frame->window);
  // The open document's editor has the keyboard before the drag begins.
  SetFocus(frame->activeDocument()->editor->editorWindow);
  const auto centre = [&](HTREEITEM item) {
    RECT label = {};
    TreeView_GetItemRect(treeView, item, &label, TRUE);
    return kvtest::ScreenPoint(treeView, label.left + 6, (label.top + label.bottom) / 2);
  };
  const auto drag = [&](HTREEITEM from, HTREEITEM to, bool escape) {
    // Waits past the double-click time, so this press is not read as a second click.
    Sleep(GetDoubleClickTime() + 50);  // a press where the last one was would be a double click
    const POINT start = centre(from);
    // Moving 12 pixels after the press is meant to pass the system's drag distance, so the tree
    // view starts a drag.
    const POINT past = {start.x + 12, start.y + 12};
    INPUT press[] = {kvtest::MouseInput(start, MOUSEEVENTF_MOVE), kvtest::MouseInput(start, MOUSEEVENTF_LEFTDOWN),
                     kvtest::MouseInput(past, MOUSEEVENTF_MOVE)};
    SendInput(3, press, sizeof(INPUT));
    kvtest::Settle();
    kvtest::MoveMouseTo(centre(to));
    // Escape while the button is down should end the drag without moving anything.
    if (escape) kvtest::PressKeys({VK_ESCAPE});
    INPUT release = kvtest::MouseInput(centre(to), MOUSEEVENTF_LEFTUP);
    SendInput(1, &release, sizeof(INPUT));
    kvtest::Settle();
  };
  drag(node("c.js"), outer, true);
  EXPECT_FALSE(tree().dragging());
  EXPECT_EQ(sources(), "a.js b.js c.js Outer");
  // The tree has the keyboard even after a cancelled drag.
  EXPECT_EQ(GetFocus(), treeView);

  SetFocus(frame->activeDocument()->editor->editorWindow);
  drag(node("c.js"), outer, false);
  // Dropped onto the folder, c.js becomes its only child.
  EXPECT_EQ(sources(), "a.js b.js Outer [c.js]");
  EXPECT_EQ(GetFocus(), treeView);
}

// Ctrl+X marks a source file, Ctrl+V on a folder or a file moves it there as a drop would;
// Escape forgets the mark, and other nodes cannot be cut.
TEST_F(ProjectTreeTest, CutAndPasteMoveASourceFileWithoutTheMouse) {
  const HWND treeView = tree().treeView();
  const HTREEITEM outer = tree().AddFolder("Outer", tree().sourceFilesNode());
  kvtest::BringToFront(frame->window);
  SetFocus(treeView);
  const auto select = [&](HTREEITEM item) {
    TreeView_SelectItem(treeView, item);
    Pump();
  };
  select(node("a.js"));
  kvtest::PressKeys({VK_CONTROL, 'X'});
  // The mark is kept by the tree and shown with the tree view's cut state.
  EXPECT_EQ(tree().cutNodeMarked(), node("a.js"));
  EXPECT_TRUE(TreeView_GetItemState(treeView, node("a.js"), TVIS_CUT) & TVIS_CUT);
  kvtest::PressKeys({VK_ESCAPE});
  EXPECT_EQ(tree().cutNodeMarked(), nullptr);
  EXPECT_FALSE(TreeView_GetItemState(treeView, node("a.js"), TVIS_CUT) & TVIS_CUT);

  kvtest::PressKeys({VK_CONTROL, 'X'});
  select(outer);
  kvtest::PressKeys({VK_CONTROL, 'V'});
  // Pasting on a folder moves the file into it and selects it.
  EXPECT_EQ(sources(), "b.js c.js Outer [a.js]");
  EXPECT_EQ(TreeView_GetSelection(treeView), node("a.js"));

  select(node("b.js"));
  kvtest::PressKeys({VK_CONTROL, 'X'});
  select(node("a.js"));
  // Pasting on a file places the marked file as a drop there would, here after a.js in Outer.
  kvtest::PressKeys({VK_CONTROL, 'V'});
  EXPECT_EQ(sources(), "c.js Outer [a.js b.js]");

  select(node("mainWin"));
  kvtest::PressKeys({VK_CONTROL, 'X'});
  // A window file cannot be cut, and the keyboard stays in the tree.
  EXPECT_EQ(tree().cutNodeMarked(), nullptr);
  EXPECT_EQ(GetFocus(), treeView);
}

// Removing the file the user works on in the tree opens the next document, but the keyboard
// stays in the tree.
TEST_F(ProjectTreeTest, TheKeyboardStaysInTheTreeAfterARemove) {
  frame->openDocument(record("a.js"), -1, -1);
  frame->openDocument(record("b.js"), -1, -1);
  SetFocus(tree().treeView());
  TreeView_SelectItem(tree().treeView(), node("b.js"));
  // Removing the selected open file makes another document active. The tree still keeps the
  // keyboard.
  tree().runMenuEntry(node("b.js"), 3);
  Pump();
  EXPECT_EQ(record("b.js"), nullptr);
  EXPECT_EQ(GetFocus(), tree().treeView());

  SetFocus(tree().treeView());
  DialogAnswer yes(L"KelVox Studio", L"", IDYES);
  kvtest::AnswerInOrder({&yes});
  tree().runMenuEntry(node("a.js"), 4);
  Pump();
  EXPECT_EQ(record("a.js"), nullptr);
  EXPECT_EQ(GetFocus(), tree().treeView());
}

// A new folder opens its label editor; a folder's own menu makes a new source file in it.
TEST_F(ProjectTreeTest, NewFoldersAreNamedAtOnceAndTakeNewSourceFiles) {
  // On the Source Files category, entry 3 makes a new folder and starts its label editor at once.
  tree().runMenuEntry(tree().sourceFilesNode(), 3);
  const HWND edit = TreeView_GetEditControl(tree().treeView());
  ASSERT_NE(edit, nullptr);
  SetWindowTextW(edit, L"Forms");
  TreeView_EndEditLabelNow(tree().treeView(), FALSE);
  Pump();
  EXPECT_EQ(sources(), "a.js b.js c.js Forms");

  // The new folder comes right after the last file.
  const HTREEITEM forms = TreeView_GetNextSibling(tree().treeView(), node("c.js"));
  // Answers the file-name prompt with "login"; the tree adds ".js".
  DialogAnswer name(L"Source File Name", L"login");
  kvtest::AnswerInOrder({&name});
  tree().runMenuEntry(forms, 4);
  Pump();
  EXPECT_TRUE(name.answered);
  EXPECT_EQ(sources(), "a.js b.js c.js Forms [login.js]");
  // The file is made in the Source Files folder on disk, even though its node sits in Forms.
  EXPECT_TRUE(TempFolder::Exists(sourcePath("login.js")));

  // Entry 1 on a folder adds a subfolder. Ending the edit without typing keeps the name "New
  // Folder".
  tree().runMenuEntry(forms, 1);
  ASSERT_NE(TreeView_GetEditControl(tree().treeView()), nullptr);
  TreeView_EndEditLabelNow(tree().treeView(), FALSE);
  Pump();
  EXPECT_EQ(sources(), "a.js b.js c.js Forms [login.js New Folder]");
}

// The tree keeps the keyboard after a drop or a Remove, so the system keys work there too:
// Alt+F4 closes the IDE.
TEST_F(ProjectTreeTest, AltF4ClosesTheIdeFromTheTree) {
  kvtest::BringToFront(frame->window);
  SetFocus(tree().treeView());
  kvtest::PressKeys({VK_MENU, VK_F4});
  // The frame window is destroyed by the keys sent to the tree.
  EXPECT_FALSE(IsWindow(frame->window));
  MSG quit;
  // Removes any WM_QUIT left in this thread's queue, so later message loops in the run are not
  // ended by it.
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace
