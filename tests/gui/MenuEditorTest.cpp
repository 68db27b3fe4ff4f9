// The Menu Properties dialog run modal on a menu of its own: the tree copy, OK numbering the
// commands from 100 in tree order, Cancel leaving the menu as it was, the fields, the keys,
// refused text, and dragging a node into another submenu with the mouse messages of a drag.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/Text.h"
#include "designer/MenuEditor.h"
#include "designer/WinFile.h"
#include "tests/gui/Pump.h"
#include "tests/gui/UserInput.h"

namespace {

// Builds a Submenu-kind item from its label and children. The fixture's root menu is one of these,
// with empty text and the top-level menus as its children.
KVMenuItem Submenu(const std::string& text, std::vector<KVMenuItem> children) {
  KVMenuItem item;
  item.kind = MenuItemKind::Submenu;
  item.text = text;
  item.children = std::move(children);
  return item;
}

// The ctrl field is 1 exactly when a key is given, so Open (key "O") carries Ctrl and Exit carries
// none. The fourthFlag field is set on every command so that tests can check it is still 1 after
// OK.
KVMenuItem Command(int id, const std::string& text, const std::string& handler, const std::string& key = "") {
  KVMenuItem item;
  item.kind = MenuItemKind::Command;
  item.id = id;
  item.text = text;
  item.handler = handler;
  item.accelKey = key;
  item.ctrl = key.empty() ? 0 : 1;
  item.fourthFlag = 1;
  return item;
}

// Only the kind is set. Describe prints a separator as "-", and the tree shows it as
// "---------------".
KVMenuItem Separator() {
  KVMenuItem item;
  item.kind = MenuItemKind::Separator;
  return item;
}

// "&File{E&xit=onExit#100}" for comparing menus at a glance.
std::string Describe(const KVMenuItem& level) {
  // Only the children of level are described, never its own text, so the root's empty label never
  // shows. Siblings are joined by commas and submenus recurse inside braces. Example: Open with id
  // 100, key "O" and ctrl 1 gives "&Open=onOpen#100^1O".
  std::string text;
  for (const KVMenuItem& item : level.children) {
    if (!text.empty()) text += ",";
    switch (item.kind) {
      case MenuItemKind::Submenu: text += item.text + "{" + Describe(item) + "}"; break;
      case MenuItemKind::Separator: text += "-"; break;
      case MenuItemKind::Command:
        text += item.text + "=" + item.handler + "#" + std::to_string(item.id);
        // The Ctrl digit and the key appear only when a key is stored, so Exit reads just
        // "E&xit=onExit#101".
        if (!item.accelKey.empty()) text += "^" + std::to_string(item.ctrl) + item.accelKey;
        break;
    }
  }
  return text;
}

// Reads the node's text into a 256-character buffer, so a longer label comes back cut short. It is
// converted to UTF-8 so it compares with the std::string labels the tests use.
std::string Label(HWND tree, HTREEITEM node) {
  wchar_t text[256] = {};
  TVITEMW item = {};
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = node;
  item.pszText = text;
  item.cchTextMax = 256;
  TreeView_GetItem(tree, &item);
  return kvtext::WideToUtf8(text);
}

// Depth-first, in tree order: each node is tested, then its whole subtree, before its next
// sibling. The first match wins, so with a duplicated label the earlier node in the tree is
// returned. It returns nullptr when nothing matches, including when from is null.
HTREEITEM Find(HWND tree, HTREEITEM from, const std::string& label) {
  for (HTREEITEM node = from; node; node = TreeView_GetNextSibling(tree, node)) {
    if (Label(tree, node) == label) return node;
    if (HTREEITEM inside = Find(tree, TreeView_GetChild(tree, node), label)) return inside;
  }
  return nullptr;
}

// The centre of a node's label on the screen.
POINT LabelCentre(HWND tree, HTREEITEM node) {
  RECT area = {};
  // TRUE asks for the rectangle of the label text alone rather than the whole row, so the centre
  // falls on the text the user would grab.
  TreeView_GetItemRect(tree, node, &area, TRUE);
  // The point is turned into screen coordinates because it feeds the synthetic mouse input below,
  // not a message to the tree.
  return kvtest::ScreenPoint(tree, (area.left + area.right) / 2, (area.top + area.bottom) / 2);
}

// A drag with the left button from one node's label onto another's. The press and the first
// move go together: the tree waits for that move to tell a drag from a click.
void DragWithMouse(HWND tree, HTREEITEM from, HTREEITEM onto) {
  const POINT start = LabelCentre(tree, from);
  const POINT end = LabelCentre(tree, onto);
  // The first move goes 8 pixels from the start, upward when the target is above and downward
  // otherwise.
  const POINT away = {start.x, start.y + (end.y < start.y ? -8 : 8)};
  INPUT press[] = {kvtest::MouseInput(start, MOUSEEVENTF_MOVE), kvtest::MouseInput(start, MOUSEEVENTF_LEFTDOWN),
                   kvtest::MouseInput(away, MOUSEEVENTF_MOVE)};
  // All three inputs go in one batch so the press and the first move arrive together. Settle then
  // gives the tree time to start the drag before the cursor travels on.
  SendInput(3, press, sizeof(INPUT));
  kvtest::Settle();
  // The release happens at the target, and the second Settle lets the drop be handled before the
  // steps read the tree.
  kvtest::MoveMouseTo(end);
  INPUT release = kvtest::MouseInput(end, MOUSEEVENTF_LEFTUP);
  SendInput(1, &release, sizeof(INPUT));
  kvtest::Settle();
}

// Runs the dialog and, once it is up, the steps; the steps end it with a button.
class MenuEditorTest : public ::testing::Test {
protected:
  // The owner is a visible Static window that the modal dialog is run over.
  void SetUp() override {
    owner = CreateWindowExW(0, L"Static", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    // The ids 300, 7 and 301 are neither in tree order nor from 100. After OK, the renumbering to
    // 100, 101 and 102 shows in the results; after Cancel, Open keeps 300.
    menu = Submenu("", {Submenu("&File", {Command(300, "&Open", "onOpen", "O"), Command(7, "E&xit", "onExit")}),
                        Submenu("&Edit", {Command(301, "&Copy", "onCopy"), Separator()})});
  }
  void TearDown() override { DestroyWindow(owner); }

  // Tests read their results back from menu after this returns, since the editor is constructed
  // from it and the run blocks until a button ends the dialog.
  INT_PTR run(std::function<void(KVMenuEditor&)> steps) {
    KVMenuEditor editor(menu);
    // The timer callback is a lambda without captures, so it can convert to a TIMERPROC. It
    // therefore reaches the editor and the steps through these function-local statics rather than
    // through this.
    Running() = &editor;
    Steps() = std::move(steps);
    // A thread timer with no window fires every 30 ms inside the dialog's modal loop. It does
    // nothing until the dialog window exists and is visible, then kills itself so that the steps
    // run once.
    SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR timer, DWORD) {
      KVMenuEditor* running = Running();
      if (!running || !running->window || !IsWindowVisible(running->window)) return;
      KillTimer(nullptr, timer);
      // No exception from a step is let out of the timer callback, which is called from the
      // message dispatch of the modal loop.
      try {
        Steps()(*running);
      } catch (...) {
      }
      // Whatever the steps left open ends here, so that a failed step cannot hang the run.
      if (IsWindow(running->window)) PostMessageW(running->window, WM_COMMAND, IDCANCEL, 0);
    });
    // Returns 1 after OK and 2 after Cancel, as the tests expect. Running is cleared so a late
    // timer tick finds no editor and returns at once.
    const INT_PTR result = editor.run(owner);
    Running() = nullptr;
    return result;
  }
  // Sends the click synchronously as a BN_CLICKED command with no control handle, so the dialog
  // handles it before the next step runs.
  static void Button(KVMenuEditor& editor, int id) {
    SendMessageW(editor.window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  }
  // The key goes straight to the tree with no repeat or scan data. Pump then handles whatever the
  // key set off, such as starting a label edit, before the test looks.
  static void TreeKey(KVMenuEditor& editor, WPARAM key) {
    SendMessageW(editor.treeView(), WM_KEYDOWN, key, 0);
    kvtest::Pump();
  }
  // A reference to a function-local static, shared by run and the timer callback; it is null
  // whenever no dialog is running.
  static KVMenuEditor*& Running() {
    static KVMenuEditor* running = nullptr;
    return running;
  }
  static std::function<void(KVMenuEditor&)>& Steps() {
    static std::function<void(KVMenuEditor&)> steps;
    return steps;
  }

  HWND owner = nullptr;
  KVMenuItem menu;
};

// OK numbers the commands in tree order: Open 100, Exit 101, Copy 102. The separator takes no
// number. Open keeps its key "O" with Ctrl 1.
TEST_F(MenuEditorTest, OkNumbersTheCommandsFrom100InTreeOrder) {
  std::string shown;
  const INT_PTR result = run([&](KVMenuEditor& editor) {
    const HWND tree = editor.treeView();
    wchar_t title[64] = {};
    GetWindowTextW(editor.window, title, 64);
    // The string starts with the dialog title and the root's label, "Menu", followed by each
    // top-level node and its children.
    shown = kvtext::WideToUtf8(title) + ":" + Label(tree, editor.root());
    for (HTREEITEM node = TreeView_GetChild(tree, editor.root()); node; node = TreeView_GetNextSibling(tree, node)) {
      shown += " " + Label(tree, node) + "(";
      for (HTREEITEM child = TreeView_GetChild(tree, node); child; child = TreeView_GetNextSibling(tree, child)) {
        shown += Label(tree, child) + ";";
      }
      shown += ")";
    }
    // The tree holds the focus as soon as the dialog is up.
    EXPECT_EQ(tree, GetFocus());
    Button(editor, IDOK);
  });
  EXPECT_EQ(1, result);
  EXPECT_EQ("Menu Properties:Menu &File(&Open;E&xit;) &Edit(&Copy;---------------;)", shown);
  EXPECT_EQ("&File{&Open=onOpen#100^1O,E&xit=onExit#101},&Edit{&Copy=onCopy#102,-}", Describe(menu));
  EXPECT_EQ(1, menu.children[0].children[0].fourthFlag);
}

TEST_F(MenuEditorTest, CancelAfterChangesLeavesTheMenuAsItWas) {
  const std::string before = Describe(menu);
  const INT_PTR result = run([&](KVMenuEditor& editor) {
    const HWND tree = editor.treeView();
    const HTREEITEM open = Find(tree, editor.root(), "&Open");
    TreeView_SelectItem(tree, open);
    // Setting the field's text writes into the selected command at once, as the next check shows,
    // yet Cancel still throws it away.
    SetDlgItemTextW(editor.window, KVMenuEditor::kFunctionEditId, L"onChanged");
    EXPECT_EQ("onChanged", editor.current()->handler);
    // A deleted submenu and a submenu added under the root are also discarded by Cancel.
    editor.perform(KVMenuEditor::kDelete, Find(tree, editor.root(), "&Edit"));
    editor.perform(KVMenuEditor::kAddSubmenu, editor.root());
    Button(editor, IDCANCEL);
  });
  EXPECT_EQ(2, result);
  EXPECT_EQ(before, Describe(menu));
  // Cancel skips the renumbering too, so Open still has id 300 rather than 100.
  EXPECT_EQ(300, menu.children[0].children[0].id);
}

TEST_F(MenuEditorTest, FieldsFollowTheSelectedNodeAndWriteIntoItsCommand) {
  run([&](KVMenuEditor& editor) {
    const HWND tree = editor.treeView();
    const HWND function = GetDlgItem(editor.window, KVMenuEditor::kFunctionEditId);
    const HWND accelerator = GetDlgItem(editor.window, KVMenuEditor::kAcceleratorComboId);
    // This is the number of choices the accelerator box offers; index 0 is the empty choice used
    // below.
    EXPECT_EQ(49, SendMessageW(accelerator, CB_GETCOUNT, 0, 0));
    // With no command selected, the function field starts disabled.
    EXPECT_FALSE(IsWindowEnabled(function)) << "the root shows no fields";

    TreeView_SelectItem(tree, Find(tree, editor.root(), "&Open"));
    EXPECT_TRUE(IsWindowEnabled(function));
    // The Control box is checked because the fixture gave Open ctrl 1.
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(editor.window, KVMenuEditor::kControlCheckId));
    wchar_t key[8] = {};
    GetWindowTextW(accelerator, key, 8);
    EXPECT_STREQ(L"O", key);
    // The empty entry stores no accelerator; Shift is set from its box.
    SendMessageW(accelerator, CB_SETCURSEL, 0, 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is sent by hand to make the dialog
    // store the new choice.
    SendMessageW(editor.window, WM_COMMAND, MAKEWPARAM(KVMenuEditor::kAcceleratorComboId, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(accelerator));
    // CheckDlgButton sends no notification either, so BN_CLICKED is sent for the Shift box
    // explicitly.
    CheckDlgButton(editor.window, KVMenuEditor::kShiftCheckId, BST_CHECKED);
    SendMessageW(editor.window, WM_COMMAND, MAKEWPARAM(KVMenuEditor::kShiftCheckId, BN_CLICKED), 0);

    // A double quote would end the handler's text in the file: it is put back, and why is shown.
    SetWindowTextW(function, L"on\"Open");
    wchar_t text[64] = {};
    GetWindowTextW(function, text, 64);
    EXPECT_STREQ(L"onOpen", text);
    GetDlgItemTextW(editor.window, KVMenuEditor::kReasonId, text, 64);
    EXPECT_NE(L'\0', text[0]);

    // Selecting a submenu disables the function field and clears it, since a submenu has no
    // handler.
    TreeView_SelectItem(tree, Find(tree, editor.root(), "&File"));
    EXPECT_FALSE(IsWindowEnabled(function));
    GetWindowTextW(function, text, 64);
    EXPECT_STREQ(L"", text);
    Button(editor, IDOK);
  });
  // After OK, the empty accelerator choice, the Shift box and the refused quote are all reflected
  // in the stored command.
  EXPECT_EQ("", menu.children[0].children[0].accelKey);
  EXPECT_EQ(1, menu.children[0].children[0].shift);
  EXPECT_EQ("onOpen", menu.children[0].children[0].handler);
}

TEST_F(MenuEditorTest, KeysRenameAndDeleteButNeverTheRootOrASeparatorsLabel) {
  run([&](KVMenuEditor& editor) {
    const HWND tree = editor.treeView();
    TreeView_SelectItem(tree, editor.root());
    // Delete on the root removes nothing: the root stays selected and keeps its children.
    TreeKey(editor, VK_DELETE);
    EXPECT_EQ(editor.root(), TreeView_GetSelection(tree));
    EXPECT_NE(nullptr, TreeView_GetChild(tree, editor.root()));
    TreeKey(editor, VK_F2);
    EXPECT_EQ(nullptr, TreeView_GetEditControl(tree)) << "the root's label is not edited";
    TreeView_SelectItem(tree, Find(tree, editor.root(), "---------------"));
    // A separator's label cannot be edited either, so F2 opens no edit control.
    TreeKey(editor, VK_F2);
    EXPECT_EQ(nullptr, TreeView_GetEditControl(tree));

    // F2 on a command, then OK finishes the label and keeps the dialog open.
    const HTREEITEM exitNode = Find(tree, editor.root(), "E&xit");
    TreeView_SelectItem(tree, exitNode);
    TreeKey(editor, VK_F2);
    const HWND label = TreeView_GetEditControl(tree);
    ASSERT_NE(nullptr, label);
    SetWindowTextW(label, L"&Quit");
    // While a label is being edited, OK only finishes the edit; the dialog stays up.
    Button(editor, IDOK);
    EXPECT_TRUE(IsWindowVisible(editor.window));
    EXPECT_EQ("&Quit", Label(tree, exitNode));

    // Deleting a submenu's last child selects the submenu.
    const HTREEITEM edit = Find(tree, editor.root(), "&Edit");
    TreeView_SelectItem(tree, Find(tree, editor.root(), "---------------"));
    // The separator is deleted first, so that deleting Copy then empties Edit.
    TreeKey(editor, VK_DELETE);
    TreeView_SelectItem(tree, Find(tree, editor.root(), "&Copy"));
    TreeKey(editor, VK_DELETE);
    EXPECT_EQ(edit, TreeView_GetSelection(tree));

    // A submenu offers every action, in this order, while the root offers only adding a submenu.
    const std::vector<KVMenuEditor::Action> submenuActions = {KVMenuEditor::kRename, KVMenuEditor::kAddSubmenu,
                                                              KVMenuEditor::kAddMenuItem, KVMenuEditor::kAddSeparator,
                                                              KVMenuEditor::kDelete};
    EXPECT_EQ(submenuActions, editor.actionsFor(edit));
    EXPECT_EQ(std::vector<KVMenuEditor::Action>{KVMenuEditor::kAddSubmenu}, editor.actionsFor(editor.root()));
    // Each new node is added at the end of Edit's children in the order performed. The last one,
    // the new submenu, is left selected with the label "Submenu".
    editor.perform(KVMenuEditor::kAddMenuItem, edit);
    editor.perform(KVMenuEditor::kAddSeparator, edit);
    editor.perform(KVMenuEditor::kAddSubmenu, edit);
    EXPECT_EQ("Submenu", Label(tree, TreeView_GetSelection(tree)));
    Button(editor, IDOK);
  });
  // Renumbering gives Open 100, Quit 101 and the new item 102. The new item has an empty handler,
  // and the separator and empty submenu take no numbers.
  EXPECT_EQ("&File{&Open=onOpen#100^1O,&Quit=onExit#101},&Edit{Menu Item=#102,-,Submenu{}}", Describe(menu));
  // A command added in the dialog also gets fourthFlag set to 1.
  EXPECT_EQ(1, menu.children[1].children[0].fourthFlag);
}

TEST_F(MenuEditorTest, DraggingANodeOntoAnotherSubmenusItemMovesItThere) {
  run([&](KVMenuEditor& editor) {
    const HWND tree = editor.treeView();
    // Unlike LabelCentre, this point stays in tree client coordinates, as TVN_BEGINDRAG carries
    // ptDrag.
    const auto centre = [&](HTREEITEM node) {
      RECT area = {};
      TreeView_GetItemRect(tree, node, &area, TRUE);
      POINT point = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
      return point;
    };
    // Copy (in Edit) dragged up onto Exit (in File): it lands before Exit.
    const HTREEITEM copy = Find(tree, editor.root(), "&Copy");
    // The notification is built as the tree would send it to the dialog when a drag starts,
    // without any real mouse input.
    NMTREEVIEWW drag = {};
    drag.hdr.hwndFrom = tree;
    drag.hdr.idFrom = KVMenuEditor::kTreeId;
    drag.hdr.code = TVN_BEGINDRAGW;
    drag.itemNew.hItem = copy;
    drag.ptDrag = centre(copy);
    SendMessageW(editor.window, WM_NOTIFY, KVMenuEditor::kTreeId, reinterpret_cast<LPARAM>(&drag));
    // From the start of the drag, the dialog holds the mouse capture.
    EXPECT_EQ(editor.window, GetCapture());
    POINT target = centre(Find(tree, editor.root(), "E&xit"));
    // The target goes from tree client coordinates into the dialog's, since the mouse messages are
    // sent to the dialog that holds the capture.
    MapWindowPoints(tree, editor.window, &target, 1);
    SendMessageW(editor.window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(target.x, target.y));
    // Releasing over Exit ends the capture, moves Copy before Exit and selects it.
    SendMessageW(editor.window, WM_LBUTTONUP, 0, MAKELPARAM(target.x, target.y));
    EXPECT_NE(editor.window, GetCapture());
    EXPECT_EQ("&Copy", Label(tree, TreeView_GetSelection(tree)));

    // Escape during a drag drops nothing and leaves the dialog open.
    const HTREEITEM open = Find(tree, editor.root(), "&Open");
    drag.itemNew.hItem = open;
    drag.ptDrag = centre(open);
    SendMessageW(editor.window, WM_NOTIFY, KVMenuEditor::kTreeId, reinterpret_cast<LPARAM>(&drag));
    // Cancel during a drag ends only the drag.
    Button(editor, IDCANCEL);
    EXPECT_TRUE(IsWindowVisible(editor.window));
    EXPECT_NE(editor.window, GetCapture());
    // A button-up after the drag has ended moves nothing: Open keeps the same tree handle.
    SendMessageW(editor.window, WM_LBUTTONUP, 0, MAKELPARAM(target.x, target.y));
    EXPECT_EQ(open, Find(tree, editor.root(), "&Open"));

    // A submenu cannot go inside itself; the root is never dragged.
    const HTREEITEM file = Find(tree, editor.root(), "&File");
    // File cannot be dropped onto its own child, and the root cannot be dropped at all; both calls
    // return false.
    EXPECT_FALSE(editor.dropNode(file, Find(tree, editor.root(), "&Open"), true));
    EXPECT_FALSE(editor.dropNode(editor.root(), file, true));
    // The Edit submenu dragged down onto File's Exit goes after it, with its subtree.
    EXPECT_TRUE(editor.dropNode(Find(tree, editor.root(), "&Edit"), Find(tree, editor.root(), "E&xit"), false));
    Button(editor, IDOK);
  });
  // Edit now sits inside File after Exit, holding only its separator. The ids follow the new
  // order: Open 100, Copy 101, Exit 102.
  EXPECT_EQ("&File{&Open=onOpen#100^1O,&Copy=onCopy#101,E&xit=onExit#102,&Edit{-}}", Describe(menu));
}

// The mouse as a user drags: a submenu dropped into itself stays and the dialog says why; a
// command dragged up onto another submenu's command lands before it.
TEST_F(MenuEditorTest, DraggingWithTheMouseMovesANodeOrSaysWhyItCannot) {
  std::string reason;
  run([&](KVMenuEditor& editor) {
    const HWND tree = editor.treeView();
    // Synthetic input reaches whichever window is under the cursor, so the dialog is brought to
    // the front first.
    kvtest::BringToFront(editor.window);
    // File is dropped onto its own child Exit. The drop is refused, and the reason label is read
    // right after.
    DragWithMouse(tree, Find(tree, editor.root(), "&File"), Find(tree, editor.root(), "E&xit"));
    EXPECT_NE(editor.window, GetCapture());
    wchar_t text[256] = {};
    GetDlgItemTextW(editor.window, KVMenuEditor::kReasonId, text, 256);
    reason = kvtext::WideToUtf8(text);

    DragWithMouse(tree, Find(tree, editor.root(), "&Copy"), Find(tree, editor.root(), "E&xit"));
    // Copy dragged up onto Exit lands in File before Exit and stays selected.
    EXPECT_EQ("&Copy", Label(tree, TreeView_GetSelection(tree)));
    Button(editor, IDOK);
  });
  EXPECT_NE(std::string::npos, reason.find("itself")) << reason;
  // Edit keeps only its separator, and Copy takes 101, which moves Exit to 102.
  EXPECT_EQ("&File{&Open=onOpen#100^1O,&Copy=onCopy#101,E&xit=onExit#102},&Edit{-}", Describe(menu));
}

// Delete while a node is dragged: the drag ends first, so the release drops nothing that is gone.
TEST_F(MenuEditorTest, DeleteDuringADragEndsTheDragFirst) {
  run([&](KVMenuEditor& editor) {
    const HWND tree = editor.treeView();
    const HTREEITEM copy = Find(tree, editor.root(), "&Copy");
    RECT area = {};
    TreeView_GetItemRect(tree, copy, &area, TRUE);
    NMTREEVIEWW drag = {};
    drag.hdr.hwndFrom = tree;
    drag.hdr.idFrom = KVMenuEditor::kTreeId;
    drag.hdr.code = TVN_BEGINDRAGW;
    drag.itemNew.hItem = copy;
    // The centre of Copy's label, in tree client coordinates, as for the drag above.
    drag.ptDrag = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    SendMessageW(editor.window, WM_NOTIFY, KVMenuEditor::kTreeId, reinterpret_cast<LPARAM>(&drag));
    ASSERT_EQ(editor.window, GetCapture());
    TreeView_SelectItem(tree, copy);
    // Copy is both the dragged and the selected node when Delete deletes it.
    TreeKey(editor, VK_DELETE);
    EXPECT_NE(editor.window, GetCapture()) << "the drag has ended";
    TreeView_GetItemRect(tree, Find(tree, editor.root(), "E&xit"), &area, TRUE);
    POINT target = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    MapWindowPoints(tree, editor.window, &target, 1);
    SendMessageW(editor.window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(target.x, target.y));
    SendMessageW(editor.window, WM_LBUTTONUP, 0, MAKELPARAM(target.x, target.y));
    // The search starts at the root's first child, so only a stray node under the root labelled
    // "Menu" would match, not the root itself.
    EXPECT_EQ(nullptr, Find(tree, TreeView_GetChild(tree, editor.root()), "Menu")) << "no node without an item";
    Button(editor, IDOK);
  });
  // Only Copy is gone: Exit moves up to 101, and Edit keeps its separator.
  EXPECT_EQ("&File{&Open=onOpen#100^1O,E&xit=onExit#101},&Edit{-}", Describe(menu));
}

TEST_F(MenuEditorTest, LabelsTheFileCannotHoldAreRefusedAndTheTreeTakesTheRoomOfALargerDialog) {
  run([&](KVMenuEditor& editor) {
    const HWND tree = editor.treeView();
    const HTREEITEM open = Find(tree, editor.root(), "&Open");
    TreeView_SelectItem(tree, open);
    TreeKey(editor, VK_F2);
    const HWND label = TreeView_GetEditControl(tree);
    ASSERT_NE(nullptr, label);
    // A double quote in the label is refused when OK ends the edit. The label returns to "&Open",
    // and the reason names the quote.
    SetWindowTextW(label, L"Op\"en");
    Button(editor, IDOK);
    EXPECT_EQ("&Open", Label(tree, open));
    wchar_t reason[256] = {};
    GetDlgItemTextW(editor.window, KVMenuEditor::kReasonId, reason, 256);
    EXPECT_NE(std::wstring::npos, std::wstring(reason).find(L"double quote")) << kvtext::WideToUtf8(reason);

    RECT before = {}, treeBefore = {}, okBefore = {};
    GetWindowRect(editor.window, &before);
    GetWindowRect(tree, &treeBefore);
    GetWindowRect(GetDlgItem(editor.window, IDOK), &okBefore);
    // The dialog grows by 200 by 100 in place. The tree takes all the extra room, and OK moves by
    // the same amounts, so it stays at the same distance from the bottom-right corner.
    SetWindowPos(editor.window, nullptr, 0, 0, before.right - before.left + 200, before.bottom - before.top + 100,
                 SWP_NOMOVE | SWP_NOZORDER);
    RECT treeAfter = {}, okAfter = {};
    GetWindowRect(tree, &treeAfter);
    GetWindowRect(GetDlgItem(editor.window, IDOK), &okAfter);
    EXPECT_EQ(treeBefore.right - treeBefore.left + 200, treeAfter.right - treeAfter.left);
    EXPECT_EQ(treeBefore.bottom - treeBefore.top + 100, treeAfter.bottom - treeAfter.top);
    EXPECT_EQ(okBefore.left + 200, okAfter.left);
    EXPECT_EQ(okBefore.top + 100, okAfter.top);
    // Nothing was changed, so Cancel ends the run.
    Button(editor, IDCANCEL);
  });
}

}  // namespace
