/*
 * Runs a modal dialog that edits a menu tree held by KVMenuModel. A tree view mirrors the model's
 * nodes, and each tree item's lParam points at its Node. Fields on the right edit the selected
 * command's handler and accelerator. Every structural edit goes through the model (Add, Move,
 * Rename, Delete, SetHandler); when the model refuses, it returns a problem text that is beeped
 * and shown in the reason label. Context menus, F2 and Delete, label editing and drag and drop all
 * arrive as tree notifications or subclassed keys and end in the same add, delete and drop paths.
 * Only OK writes the model's numbered items back into menuRoot's children.
 */
#include "designer/MenuEditor.h"

#include <cstdio>
#include <utility>

#include "common/Text.h"
#include "resources/ResourceIds.h"

namespace {

constexpr int kImageSize = 16;
constexpr int kStripImages = 8;
constexpr int kClosedFolderImage = 1;
constexpr int kOpenFolderImage = 2;
constexpr int kItemImage = 3;

// Copies the characters of kvtext's UTF-8 to wide conversion into a std::wstring for the Win32
// calls.
std::wstring Wide(const std::string& text) {
  const kvtext::WideString wide = kvtext::Utf8ToWide(text);
  return std::wstring(wide.begin(), wide.end());
}

// Uppercases only an ASCII lowercase first letter and always appends a period, so "name is taken"
// becomes "Name is taken." and an empty problem becomes ".".
std::string Capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text + ".";
}

}  // namespace

KVMenuEditor::KVMenuEditor(KVMenuItem& menuRoot) : menuRoot(menuRoot), model(menuRoot) {}

KVMenuEditor::~KVMenuEditor() = default;

INT_PTR KVMenuEditor::run(HWND owner) {
  const INT_PTR result = runModal(0x10CC0000, 434, 361, owner);
  // Any result other than 1 from OK is reported as 2, so a dialog that fails to run also reads as
  // cancelled.
  return result == 1 ? 1 : 2;
}

// Reads back the Node pointer that insertNode stored in the item's lParam; a null handle or a
// failed lookup gives null.
KVMenuModel::Node* KVMenuEditor::nodeOf(HTREEITEM node) const {
  if (!node) return nullptr;
  TVITEMW item = {};
  item.mask = TVIF_PARAM | TVIF_HANDLE;
  item.hItem = node;
  if (!TreeView_GetItem(tree, &item)) return nullptr;
  return reinterpret_cast<Node*>(item.lParam);
}

KVMenuItem* KVMenuEditor::itemOf(HTREEITEM node) const {
  Node* shown = nodeOf(node);
  // The root node stands for the whole menu and has no item of its own, so it maps to null like a
  // missing node.
  return shown && shown != &model.Root() ? &shown->item : nullptr;
}

// Depth-first search that checks `from` itself before its children; it gives null when the wanted
// node is not in that subtree.
HTREEITEM KVMenuEditor::findNode(HTREEITEM from, const Node* wanted) const {
  if (nodeOf(from) == wanted) return from;
  for (HTREEITEM child = TreeView_GetChild(tree, from); child; child = TreeView_GetNextSibling(tree, child)) {
    if (const HTREEITEM found = findNode(child, wanted)) return found;
  }
  return nullptr;
}

void KVMenuEditor::onInitDialog() {
  SetWindowTextW(window, kTitle);
  createControls();
  fillAccelerators();
  createImages();
  // Controls come first because createImages attaches the image list to the tree, and the nodes
  // need that list for their pictures.
  rootNode = insertNode(TVI_ROOT, TVI_LAST, model.Root());
  // An empty collapsed set makes insertSubtree expand every submenu, so the whole menu starts
  // open.
  for (const auto& child : model.Root().Children()) insertSubtree(rootNode, TVI_LAST, *child, {});
  TreeView_Expand(tree, rootNode, TVE_EXPAND);
  // Run after the expand so that the root shows the open folder.
  syncImage(rootNode);
  selectNode(rootNode);
  RECT outer = {};
  GetWindowRect(window, &outer);
  // The size at creation becomes the smallest size WM_GETMINMAXINFO allows; until it is set,
  // minimumSize.cx is 0 and the handler leaves the limits alone.
  minimumSize = {outer.right - outer.left, outer.bottom - outer.top};
  centerOnParent();
  SetFocus(tree);
}

void KVMenuEditor::createControls() {
  const DWORD child = WS_CHILD | WS_VISIBLE;
  tree = createChild(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"", 0x5001002F, 10, 10, 234, 341, window, kTreeId);
  functionLabel = createChild(0, L"Static", L"Function:", child, 252, 10, 75, 20, window, kFunctionLabelId);
  functionEdit = createChild(0, L"Edit", L"", child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 252, 27, 172, 20,
                             window, kFunctionEditId);
  acceleratorLabel = createChild(0, L"Static", L"Accelerator:", child, 252, 59, 75, 20, window, kAcceleratorLabelId);
  // The extra 200 is room for the dropped list, matching the 220 that layout uses.
  acceleratorCombo = createChild(0, L"ComboBox", L"", 0x50A10003, 252, 76, 172, 20 + 200, window, kAcceleratorComboId);
  controlCheck = createChild(0, L"Button", L"Control", 0x50010003, 252, 106, 60, 20, window, kControlCheckId);
  shiftCheck = createChild(0, L"Button", L"Shift", 0x50010003, 320, 106, 50, 20, window, kShiftCheckId);
  altCheck = createChild(0, L"Button", L"Alt", 0x50010003, 378, 106, 33, 20, window, kAltCheckId);
  // Why typed text was put back; empty until then.
  reasonText = createChild(0, L"Static", L"", child, 252, 136, 172, 80, window, kReasonId);
  const HWND ok = createChild(0, L"Button", L"OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, 272, 327, 75, 25, window, IDOK);
  const HWND cancel = createChild(0, L"Button", L"Cancel", child | WS_TABSTOP, 350, 327, 75, 25, window, IDCANCEL);
  // Every child gets the dialog's font; FALSE skips an immediate redraw.
  for (HWND control : {tree, functionLabel, functionEdit, acceleratorLabel, acceleratorCombo, controlCheck, shiftCheck,
                       altCheck, reasonText, ok, cancel}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  // The editor's pointer rides along as the subclass data and is cast back in TreeProc.
  SetWindowSubclass(tree, TreeProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

// Shift+F10 and the menu key open the selected node's menu at the node: the tree view leaves
// them to the system, which does not always turn them into a context-menu request.
LRESULT CALLBACK KVMenuEditor::TreeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self) {
  // Computed for every message but only consulted for key messages, where wParam is a virtual key.
  const bool shiftF10 = wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0;
  switch (message) {
    case WM_SYSKEYDOWN:
    case WM_KEYDOWN:
      if (shiftF10 || wParam == VK_APPS) {
        reinterpret_cast<KVMenuEditor*>(self)->contextMenuAtSelection();
        return 0;
      }
      break;
    case WM_SYSKEYUP:
    case WM_KEYUP:
      // The matching key-ups are swallowed so that only the key-down acts.
      if (wParam == VK_F10 || wParam == VK_APPS) return 0;
      break;
    case WM_CONTEXTMENU:
      // Coordinates of -1 mark a keyboard request, which has no point, so the menu is placed at
      // the selection; mouse requests fall through.
      if (lParam == -1) {
        reinterpret_cast<KVMenuEditor*>(self)->contextMenuAtSelection();
        return 0;
      }
      break;
    case WM_NCDESTROY:
      // The subclass is removed as the tree is destroyed, so that TreeProc is not called for a
      // window that is gone.
      RemoveWindowSubclass(hwnd, TreeProc, 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

void KVMenuEditor::contextMenuAtSelection() {
  const HTREEITEM node = TreeView_GetSelection(tree);
  RECT area = {};
  if (!node || !TreeView_GetItemRect(tree, node, &area, TRUE)) return;
  // TRUE asks for the label's rectangle only, so the menu opens just below the node's text.
  POINT at = {area.left, area.bottom};
  ClientToScreen(tree, &at);
  showContextMenu(node, at);
}

// The dialog can be made larger: the tree takes the room, the fields keep to the right edge
// and the buttons to the bottom-right corner.
void KVMenuEditor::layout() {
  if (!tree) return;
  RECT client = {};
  GetClientRect(window, &client);
  // The left edge of the field column sits 182 scaled units from the right; with a 434-wide client
  // at scale 1, that gives 252, the x that createControls uses.
  const int right = client.right - scale(182);
  const auto place = [&](HWND control, int x, int y, int width, int height) {
    SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // The tree runs from 10 to 8 short of the field column: at a width of 434, that is 252 - 18 =
  // 234 wide, with 10 left at top and bottom.
  place(tree, scale(10), scale(10), right - scale(18), client.bottom - scale(20));
  place(functionLabel, right, scale(10), scale(75), scale(20));
  place(functionEdit, right, scale(27), scale(172), scale(20));
  place(acceleratorLabel, right, scale(59), scale(75), scale(20));
  place(acceleratorCombo, right, scale(76), scale(172), scale(220));  // the height its list drops to
  place(controlCheck, right, scale(106), scale(60), scale(20));
  // Offsets 68 and 126 put Shift and Alt at 320 and 378 at the starting width, as in
  // createControls.
  place(shiftCheck, right + scale(68), scale(106), scale(50), scale(20));
  place(altCheck, right + scale(126), scale(106), scale(33), scale(20));
  place(reasonText, right, scale(136), scale(172), scale(80));
  // At 434 by 361, the buttons land at 272 and 350 across and 327 down, their starting places.
  place(GetDlgItem(window, IDOK), client.right - scale(162), client.bottom - scale(34), scale(75), scale(25));
  place(GetDlgItem(window, IDCANCEL), client.right - scale(84), client.bottom - scale(34), scale(75), scale(25));
}

void KVMenuEditor::fillAccelerators() {
  // The empty first entry stands for no accelerator; showFields falls back to index 0 and
  // onCommand reads index 0 as an empty key.
  SendMessageW(acceleratorCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L""));
  // Eight wide characters comfortably hold the longest entry, "F12", with its terminator.
  wchar_t key[8] = {};
  for (wchar_t c = L'0'; c <= L'9'; ++c) {
    swprintf(key, 8, L"%c", c);
    SendMessageW(acceleratorCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(key));
  }
  for (wchar_t c = L'A'; c <= L'Z'; ++c) {
    swprintf(key, 8, L"%c", c);
    SendMessageW(acceleratorCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(key));
  }
  for (int f = 1; f <= 12; ++f) {
    swprintf(key, 8, L"F%d", f);
    SendMessageW(acceleratorCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(key));
  }
}

// The project tree's picture strip: 1 a closed folder, 2 an open one, 3 an item. Without the
// resource the nodes show no pictures rather than wrong ones.
void KVMenuEditor::createImages() {
  // The list is meant to hold eight 16-by-16 images cut from one strip.
  images.reset(ImageList_Create(kImageSize, kImageSize, ILC_COLOR32, kStripImages, 1));
  const kvwin::Bitmap strip(static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_TREE_IMAGES),
                                                            IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  BITMAP shape = {};
  // The strip is added only when it is exactly 8 × 16 = 128 wide and 16 high; otherwise the list
  // stays empty.
  if (images.get() && strip && GetObjectW(strip.get(), sizeof(shape), &shape) &&
      shape.bmWidth == kStripImages * kImageSize && shape.bmHeight == kImageSize) {
    ImageList_Add(images.get(), strip.get(), nullptr);
  }
  TreeView_SetImageList(tree, images.get(), TVSIL_NORMAL);
}

HTREEITEM KVMenuEditor::insertNode(HTREEITEM parent, HTREEITEM after, Node& node) {
  const bool root = &node == &model.Root();
  const std::wstring label = Wide(root ? "Menu" : KVMenuModel::Label(node.item));
  // Folders start closed; syncImage switches them to open once they are expanded.
  const int image = root || node.item.kind == MenuItemKind::Submenu ? kClosedFolderImage : kItemImage;
  TVINSERTSTRUCTW insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<wchar_t*>(label.c_str());
  // The tree item holds a raw Node pointer, so tree items must be deleted before the model deletes
  // their nodes, as deleteNode does.
  insert.item.lParam = reinterpret_cast<LPARAM>(&node);
  insert.item.iImage = image;
  insert.item.iSelectedImage = image;
  return TreeView_InsertItem(tree, &insert);
}

// Children are inserted before the expand so that the expanded node has something to show. Nodes
// named in `collapsed` stay shut, which lets a drop keep the look of a moved subtree.
HTREEITEM KVMenuEditor::insertSubtree(HTREEITEM parent, HTREEITEM after, Node& node,
                                      const std::set<const Node*>& collapsed) {
  const HTREEITEM shown = insertNode(parent, after, node);
  for (const auto& child : node.Children()) insertSubtree(shown, TVI_LAST, *child, collapsed);
  if (node.item.kind == MenuItemKind::Submenu && !collapsed.count(&node)) TreeView_Expand(tree, shown, TVE_EXPAND);
  syncImage(shown);
  return shown;
}

void KVMenuEditor::collectCollapsed(HTREEITEM node, std::set<const Node*>& collapsed) const {
  // Every node that is not expanded is recorded, leaves included; this is harmless because
  // insertSubtree only expands submenus.
  if (!(TreeView_GetItemState(tree, node, TVIS_EXPANDED) & TVIS_EXPANDED)) collapsed.insert(nodeOf(node));
  for (HTREEITEM child = TreeView_GetChild(tree, node); child; child = TreeView_GetNextSibling(tree, child)) {
    collectCollapsed(child, collapsed);
  }
}

void KVMenuEditor::syncImage(HTREEITEM node) {
  const KVMenuItem* item = itemOf(node);
  // Only the root and submenus switch between folder pictures; the other nodes keep the item
  // picture.
  if (node != rootNode && (!item || item->kind != MenuItemKind::Submenu)) return;
  const bool open = (TreeView_GetItemState(tree, node, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  TVITEMW update = {};
  update.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  update.hItem = node;
  update.iImage = update.iSelectedImage = open ? kOpenFolderImage : kClosedFolderImage;
  TreeView_SetItem(tree, &update);
}

void KVMenuEditor::enableFields(bool enable) {
  for (HWND control : {functionLabel, functionEdit, acceleratorLabel, acceleratorCombo, controlCheck, shiftCheck,
                       altCheck}) {
    EnableWindow(control, enable);
  }
}

void KVMenuEditor::showFields(HTREEITEM node) {
  KVMenuItem* item = itemOf(node);
  // While filling is set, the EN_CHANGE and selection notifications caused by writing the fields
  // are ignored instead of being written back into the item.
  filling = true;
  showReason("");
  if (item && item->kind == MenuItemKind::Command) {
    currentItem = item;
    SetWindowTextW(functionEdit, Wide(item->handler).c_str());
    const LRESULT found =
        SendMessageW(acceleratorCombo, CB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(Wide(item->accelKey).c_str()));
    // An accelerator such as "F5" selects its entry; an empty key, or one the list lacks, selects
    // the blank entry at 0.
    SendMessageW(acceleratorCombo, CB_SETCURSEL, item->accelKey.empty() || found == CB_ERR ? 0 : found, 0);
    SendMessageW(controlCheck, BM_SETCHECK, item->ctrl ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(shiftCheck, BM_SETCHECK, item->shift ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(altCheck, BM_SETCHECK, item->alt ? BST_CHECKED : BST_UNCHECKED, 0);
    enableFields(true);
  } else {
    // A submenu stays current but its fields are disabled, and the writers check that the item is
    // a Command before changing anything.
    currentItem = item && item->kind == MenuItemKind::Submenu ? item : nullptr;
    SetWindowTextW(functionEdit, L"");
    SendMessageW(acceleratorCombo, CB_SETCURSEL, 0, 0);
    for (HWND check : {controlCheck, shiftCheck, altCheck}) SendMessageW(check, BM_SETCHECK, BST_UNCHECKED, 0);
    enableFields(false);
  }
  filling = false;
}

void KVMenuEditor::selectNode(HTREEITEM node) {
  TreeView_SelectItem(tree, node);
  TreeView_EnsureVisible(tree, node);
  showFields(node);
}

std::vector<KVMenuEditor::Action> KVMenuEditor::actionsFor(HTREEITEM node) const {
  const Node* shown = nodeOf(node);
  if (!shown) return {};
  std::vector<Action> actions;
  // The order pushed here (rename, then adds, then delete) is the order of the context menu, and
  // its ids index back into this vector.
  if (model.CanRename(*shown)) actions.push_back(kRename);
  const std::pair<MenuItemKind, Action> adds[] = {
      {MenuItemKind::Submenu, kAddSubmenu}, {MenuItemKind::Command, kAddMenuItem}, {MenuItemKind::Separator, kAddSeparator}};
  for (const auto& [kind, action] : adds) {
    if (model.CanAdd(*shown, kind)) actions.push_back(action);
  }
  if (model.CanRemove(*shown)) actions.push_back(kDelete);
  return actions;
}

void KVMenuEditor::perform(Action action, HTREEITEM node) {
  switch (action) {
    case kAddSubmenu: addItem(node, MenuItemKind::Submenu); break;
    case kAddMenuItem: addItem(node, MenuItemKind::Command); break;
    case kAddSeparator: addItem(node, MenuItemKind::Separator); break;
    case kRename:
      // The tree is given the focus before the edit starts.
      SetFocus(tree);
      TreeView_EditLabel(tree, node);
      break;
    case kDelete: deleteNode(node); break;
    case kNone: break;
  }
}

void KVMenuEditor::addItem(HTREEITEM parent, MenuItemKind kind) {
  Node* into = nodeOf(parent);
  if (!into) return;
  std::string problem;
  Node* added = model.Add(*into, kind, problem);
  if (!added) {
    refuse(problem);
    return;
  }
  // The new node goes last under its parent; the parent is expanded and its folder redrawn before
  // the selection moves to the new node.
  const HTREEITEM node = insertNode(parent, TVI_LAST, *added);
  TreeView_Expand(tree, parent, TVE_EXPAND);
  syncImage(parent);
  selectNode(node);
}

void KVMenuEditor::deleteNode(HTREEITEM node) {
  Node* going = nodeOf(node);
  if (!going || !model.CanRemove(*going)) return;
  // The dragged node may be the one going, or inside it: its drop must not outlive it.
  endDrag({}, false);
  // The nodes go first, while every item they point at is still there.
  TreeView_DeleteItem(tree, node);
  // The model's Delete result is looked up as a tree node to select next; when it is not found,
  // the root is selected.
  const HTREEITEM next = findNode(rootNode, model.Delete(*going));
  selectNode(next ? next : rootNode);
}

bool KVMenuEditor::dropNode(HTREEITEM dragged, HTREEITEM target, bool above) {
  Node* moving = nodeOf(dragged);
  Node* beside = nodeOf(target);
  // A release on the root or beside the tree's nodes drops nothing.
  if (!moving || !beside || beside == &model.Root()) return false;
  // The collapsed state is read before the move, while the dragged subtree still shows it.
  std::set<const Node*> collapsed;
  collectCollapsed(dragged, collapsed);
  std::string problem;
  if (!model.Move(*moving, *beside, above, problem)) {
    refuse(problem);
    return false;
  }
  // The moved subtree is shown at its new place before the old nodes go.
  const HTREEITEM parent = TreeView_GetParent(tree, target);
  const auto& siblings = moving->Parent()->Children();
  HTREEITEM after = TVI_FIRST;
  // Finds the sibling just before the moved node in its new parent and inserts after that
  // sibling's tree node. For siblings [A, moving, B], i = 1 matches and the insert goes after A;
  // when moving is first, it goes in at TVI_FIRST.
  for (std::size_t i = 1; i < siblings.size(); ++i) {
    if (siblings[i].get() == moving) after = findNode(parent, siblings[i - 1].get());
  }
  const HTREEITEM moved = insertSubtree(parent, after, *moving, collapsed);
  // For a moment, the old nodes and the new ones point at the same Node; only the old ones are
  // removed.
  TreeView_DeleteItem(tree, dragged);
  selectNode(moved);
  return true;
}

void KVMenuEditor::onOk() {
  // OK pressed during a label edit only commits the edit and keeps the dialog open.
  if (TreeView_GetEditControl(tree)) {
    TreeView_EndEditLabelNow(tree, FALSE);
    return;
  }
  menuRoot.children = model.NumberedItems();
  EndDialog(window, 1);
}

void KVMenuEditor::onCancel() {
  // Escape during a drag ends the drag only.
  if (dragging) {
    endDrag({}, false);
    return;
  }
  if (TreeView_GetEditControl(tree)) {
    // TRUE drops the typed label, so Escape during an edit cancels the edit only.
    TreeView_EndEditLabelNow(tree, TRUE);
    return;
  }
  EndDialog(window, 2);
}

void KVMenuEditor::showReason(const std::string& reason) {
  SetWindowTextW(reasonText, Wide(reason).c_str());
}

void KVMenuEditor::refuse(const std::string& problem) {
  MessageBeep(MB_ICONWARNING);
  showReason(Capitalised(problem));
}

void KVMenuEditor::onFunctionChange() {
  if (filling || !currentItem || currentItem->kind != MenuItemKind::Command) return;
  std::string problem;
  if (KVMenuModel::SetHandler(*currentItem, getWindowText(functionEdit), problem)) {
    showReason("");
    return;
  }
  // Put back what the file can hold, and say why.
  DWORD caret = 0;
  // Only the selection start is read; it sits just after the character that was typed.
  SendMessageW(functionEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
  // Set so that the EN_CHANGE raised by putting the text back does not run this check again.
  filling = true;
  SetWindowTextW(functionEdit, Wide(currentItem->handler).c_str());
  // The caret steps back over the refused character: typing at 5 leaves the caret at 6, and it is
  // put back at 5.
  const int at = caret > 0 ? static_cast<int>(caret) - 1 : 0;
  SendMessageW(functionEdit, EM_SETSEL, static_cast<WPARAM>(at), at);
  filling = false;
  refuse(problem);
}

void KVMenuEditor::onCommand(WPARAM wParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // The fields write into the command shown, never while they are being filled from it.
  KVMenuItem* command = !filling && currentItem && currentItem->kind == MenuItemKind::Command ? currentItem : nullptr;
  switch (id) {
    case IDOK: onOk(); break;
    case IDCANCEL: onCancel(); break;
    case kFunctionEditId:
      if (code == EN_CHANGE) onFunctionChange();
      break;
    case kAcceleratorComboId:
      if (code == CBN_SELCHANGE && command) {
        const LRESULT index = SendMessageW(acceleratorCombo, CB_GETCURSEL, 0, 0);
        wchar_t key[8] = {};
        // Index 0, or text too long for the buffer, leaves key empty, which clears the
        // accelerator.
        if (index > 0 && SendMessageW(acceleratorCombo, CB_GETLBTEXTLEN, index, 0) < 8) {
          SendMessageW(acceleratorCombo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(key));
        }
        command->accelKey = kvtext::WideToUtf8(key);
      }
      break;
    case kControlCheckId:
    case kShiftCheckId:
    case kAltCheckId:
      if (code == BN_CLICKED && command) {
        // The check states are stored as 0 or 1.
        const int on = IsDlgButtonChecked(window, id) == BST_CHECKED ? 1 : 0;
        if (id == kControlCheckId) command->ctrl = on;
        if (id == kShiftCheckId) command->shift = on;
        if (id == kAltCheckId) command->alt = on;
      }
      break;
    default: break;
  }
}

void KVMenuEditor::showContextMenu(HTREEITEM node, POINT screen) {
  const std::vector<Action> actions = actionsFor(node);
  if (actions.empty()) return;
  kvwin::Menu menu(CreatePopupMenu());
  // Ids start at 1 because TPM_RETURNCMD yields 0 when the menu is dismissed; id n runs actions[n
  // - 1].
  int id = 1;
  for (Action action : actions) {
    const wchar_t* text = L"";
    switch (action) {
      case kAddSubmenu: text = L"Add Submenu"; break;
      case kAddMenuItem: text = L"Add Menu Item"; break;
      case kAddSeparator: text = L"Add Seperator"; break;
      case kRename: text = L"Rename"; break;
      case kDelete: text = L"Delete"; break;
      case kNone: break;
    }
    // Delete stands apart from what comes before it.
    if (action == kDelete && id > 1) AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.get(), MF_STRING, static_cast<UINT_PTR>(id++), text);
  }
  const int chosen = TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, window, nullptr);
  if (chosen >= 1 && chosen <= static_cast<int>(actions.size())) perform(actions[static_cast<std::size_t>(chosen - 1)], node);
}

// Only nodes the model can rename may enter label editing, so the root and any other node it
// refuses cannot.
bool KVMenuEditor::beginLabelEdit(HTREEITEM node) const {
  const Node* shown = nodeOf(node);
  return shown && model.CanRename(*shown);
}

bool KVMenuEditor::endLabelEdit(const NMTVDISPINFOW& info) {
  Node* renamed = nodeOf(info.item.hItem);
  // A null pszText means the edit was cancelled. Returning true lets the tree keep the typed
  // label.
  if (!renamed || !info.item.pszText) return false;
  std::string problem;
  if (!model.Rename(*renamed, kvtext::WideToUtf8(info.item.pszText), problem)) {
    refuse(problem);
    return false;
  }
  return true;
}

HTREEITEM KVMenuEditor::nodeAt(POINT client) const {
  TVHITTESTINFO hit = {};
  hit.pt = client;
  // The point is converted from dialog client coordinates to tree coordinates, and only hits on an
  // item's picture or label count.
  MapWindowPoints(window, tree, &hit.pt, 1);
  const HTREEITEM node = TreeView_HitTest(tree, &hit);
  return (hit.flags & TVHT_ONITEM) ? node : nullptr;
}

void KVMenuEditor::beginDrag(const NMTREEVIEWW& drag) {
  const HTREEITEM node = drag.itemNew.hItem;
  const KVMenuItem* item = itemOf(node);
  // The root has no item, so it cannot be dragged.
  if (!item) return;
  const std::wstring text = Wide(KVMenuModel::Label(*item));
  const kvwin::WindowDc screen(window);
  const kvwin::MemoryDc memory(screen.get());
  SIZE size = {};
  {
    const kvwin::Selection measure(memory.get(), font);
    GetTextExtentPoint32W(memory.get(), text.c_str(), static_cast<int>(text.size()), &size);
  }
  // The extent is held to at least 1 by 1 so that an empty label still yields a bitmap and an
  // image list.
  if (size.cx <= 0) size.cx = 1;
  if (size.cy <= 0) size.cy = 1;
  const kvwin::Bitmap picture(CreateCompatibleBitmap(screen.get(), size.cx, size.cy));
  {
    const kvwin::Selection bitmap(memory.get(), picture.get());
    const kvwin::Selection text_font(memory.get(), font);
    const RECT all = {0, 0, size.cx, size.cy};
    FillRect(memory.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(memory.get(), RGB(0, 0, 0));
    SetBkMode(memory.get(), TRANSPARENT);
    TextOutW(memory.get(), 0, 0, text.c_str(), static_cast<int>(text.size()));
  }
  dragImage.reset(ImageList_Create(size.cx, size.cy, ILC_COLOR32 | ILC_MASK, 1, 0));
  // The label is drawn black on white and the white is masked out, so only the text follows the
  // cursor.
  ImageList_AddMasked(dragImage.get(), picture.get(), RGB(255, 255, 255));
  POINT at = drag.ptDrag;
  MapWindowPoints(tree, window, &at, 1);
  // The image's top-left corner is its hotspot. The cursor is hidden and the mouse is captured by
  // the dialog, so WM_MOUSEMOVE and WM_LBUTTONUP reach dialogProc.
  ImageList_BeginDrag(dragImage.get(), 0, 0, 0);
  ImageList_DragEnter(window, at.x, at.y);
  ShowCursor(FALSE);
  SetCapture(window);
  dragging = true;
  draggedNode = node;
  // Kept in dialog client coordinates; endDrag compares the release's y with it to choose above or
  // below.
  dragStart = at;
}

void KVMenuEditor::dragMove(POINT client) {
  if (!dragging) return;
  ImageList_DragMove(client.x, client.y);
  // The drag image is hidden while the drop highlight changes, so that the tree's repaint does not
  // mix with it.
  ImageList_DragShowNolock(FALSE);
  TreeView_SelectDropTarget(tree, nodeAt(client));
  ImageList_DragShowNolock(TRUE);
}

void KVMenuEditor::endDrag(POINT client, bool drop) {
  if (!dragging) return;
  // Cleared first because ReleaseCapture raises WM_CAPTURECHANGED, whose handler would otherwise
  // end the drag a second time.
  dragging = false;
  ImageList_EndDrag();
  ImageList_DragLeave(window);
  TreeView_SelectDropTarget(tree, nullptr);
  if (GetCapture() == window) ReleaseCapture();
  ShowCursor(TRUE);
  dragImage.reset();
  const HTREEITEM dragged = std::exchange(draggedNode, nullptr);
  // A release above the start drops before the target; for example, a start at y 120 and a release
  // at 80 gives above.
  if (drop) dropNode(dragged, nodeAt(client), client.y < dragStart.y);
}

LRESULT KVMenuEditor::onNotify(const NMHDR& header) {
  if (header.hwndFrom != tree) return 0;
  switch (header.code) {
    case TVN_SELCHANGEDW:
      showFields(reinterpret_cast<const NMTREEVIEWW&>(header).itemNew.hItem);
      return 0;
    case TVN_ITEMEXPANDEDW:
      syncImage(reinterpret_cast<const NMTREEVIEWW&>(header).itemNew.hItem);
      return 0;
    case TVN_BEGINLABELEDITW:
      // A TRUE reply to TVN_BEGINLABELEDIT cancels the edit, hence the inversion.
      return beginLabelEdit(reinterpret_cast<const NMTVDISPINFOW&>(header).item.hItem) ? FALSE : TRUE;
    case TVN_ENDLABELEDITW:
      return endLabelEdit(reinterpret_cast<const NMTVDISPINFOW&>(header)) ? TRUE : FALSE;
    case TVN_BEGINDRAGW:
      beginDrag(reinterpret_cast<const NMTREEVIEWW&>(header));
      return 0;
    case TVN_KEYDOWN: {
      const HTREEITEM selected = TreeView_GetSelection(tree);
      switch (reinterpret_cast<const NMTVKEYDOWN&>(header).wVKey) {
        // A nonzero reply keeps F2 and Delete out of the tree's incremental search.
        case VK_F2: perform(kRename, selected); return 1;
        case VK_DELETE: deleteNode(selected); return 1;
        default: return 0;
      }
    }
    case NM_RCLICK: {
      POINT screen = {};
      GetCursorPos(&screen);
      POINT client = screen;
      ScreenToClient(window, &client);
      const HTREEITEM node = nodeAt(client);
      // A right click that misses every item shows no menu.
      if (!node) return 1;
      selectNode(node);
      showContextMenu(node, screen);
      return 1;
    }
    default:
      return 0;
  }
}

INT_PTR KVMenuEditor::dialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      onInitDialog();
      return FALSE;  // the tree has the focus
    case WM_COMMAND:
      onCommand(wParam);
      return TRUE;
    case WM_NOTIFY:
      // A dialog procedure returns notification results through DWLP_MSGRESULT, not through its
      // return value.
      SetWindowLongPtrW(window, DWLP_MSGRESULT, onNotify(*reinterpret_cast<const NMHDR*>(lParam)));
      return TRUE;
    case WM_SIZE:
      layout();
      return TRUE;
    case WM_GETMINMAXINFO:
      if (minimumSize.cx > 0) {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize.x = minimumSize.cx;
        limits->ptMinTrackSize.y = minimumSize.cy;
      }
      return TRUE;
    case WM_MOUSEMOVE:
      // The coordinates are cast to signed shorts so that points left of or above the client area,
      // which arrive under capture, stay negative.
      dragMove({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return dragging;
    case WM_LBUTTONUP:
      endDrag({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}, true);
      return TRUE;
    case WM_CAPTURECHANGED:
      // Losing capture to another window ends the drag without a drop.
      if (dragging && reinterpret_cast<HWND>(lParam) != window) endDrag({}, false);
      return FALSE;
    default:
      return FALSE;
  }
}
