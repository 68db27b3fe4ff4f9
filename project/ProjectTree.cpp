/*
 * Runs the project pane: a dialog that holds a Win32 tree view with a root node, one node per tree
 * category and, for kinds the user may file in folders, nodes that mirror a SourceLayout. A file
 * node's lParam points to its DocumentRecord; root, category and folder nodes carry 0, so recordOf
 * tells files from folders. layoutIds and layoutNodes map tree nodes to layout entries and back,
 * and onDeleteItem prunes both maps whenever the tree drops a node. Reset must build the root and
 * categories before PlaceNode or AddFolder can show anything.
 */
#include "project/ProjectTree.h"

#include <windowsx.h>

#include <utility>

#include "common/Text.h"
#include "project/Project.h"

namespace {

// TVS_EDITLABELS allows label editing at all; refuseLabelEdit then decides node by node.
constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                             TVS_EDITLABELS | TVS_SHOWSELALWAYS;

// Bitmap images, and any value not listed, fall through to kBitmapImage.
int ImageForType(ProjectItemType type) {
  switch (KindOf(type).image) {
    case KindImage::Source: return KVProjectTree::kSourceImage;
    case KindImage::Dialog: return KVProjectTree::kDialogImage;
    case KindImage::Library: return KVProjectTree::kLibraryImage;
    case KindImage::Version: return KVProjectTree::kVersionImage;
    case KindImage::Bitmap: break;
  }
  return KVProjectTree::kBitmapImage;
}

}  // namespace

KVProjectTree::~KVProjectTree() {
  // Passing false ends the drag without moving anything.
  if (isDragging) endDrag(false);
}

bool KVProjectTree::createPane(HWND frame, int x, int y, int width, int height) {
  // The frame is kept so that message boxes from ask are owned by it.
  frameWindow = frame;
  return createModeless(0, WS_CHILD | WS_VISIBLE, x, y, width, height, frame);
}

INT_PTR KVProjectTree::dialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      onInitDialog();
      return TRUE;
    case WM_NOTIFY: {
      const INT_PTR result = onNotify(reinterpret_cast<const NMHDR*>(lParam));
      // A dialog procedure hands results back through DWLP_MSGRESULT; returning TRUE makes that
      // value, such as 1 to decline a label edit, reach the tree view.
      SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_CONTEXTMENU:
      // Context menus for windows other than the tree view are left to default handling.
      if (reinterpret_cast<HWND>(wParam) != treeViewWindow) return FALSE;
      onContextMenuKey(lParam);
      return TRUE;
    case kOpenMessage:
      // Only a record a node still carries: the file may have left the project meanwhile,
      // and its record with it, so the pointer is compared, never followed, until found.
      if (lParam && holdsRecord(root, lParam)) host.openDocument(reinterpret_cast<DocumentRecord*>(lParam), -1, -1);
      return TRUE;
    case kShowMessage:
      // std::exchange empties pendingMessage before the box appears, so a second post that arrives
      // while the box is open finds nothing and shows nothing twice.
      if (!pendingMessage.empty()) ask(std::exchange(pendingMessage, std::string()), MB_OK | MB_ICONERROR);
      return TRUE;
    case WM_LBUTTONDOWN:
      // A press on the pane's own client area, outside the tree view child, starts moving the
      // splitter.
      beginSplitter({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return TRUE;
    case WM_LBUTTONDBLCLK:
      // A double click on the splitter is handled like a release.
      onButtonUp();
      return TRUE;
    case WM_MOUSEMOVE:
      return onMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_LBUTTONUP:
      return onButtonUp();
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the modal state ends without effect.
      if (isDragging) endDrag(false);
      // A non-zero splitterLastX is taken as a splitter move in progress.
      if (splitterLastX) endSplitter(false);
      return TRUE;
    case WM_SETCURSOR:
      // The sizing cursor appears only over the pane's own client area, not over the tree view.
      if (reinterpret_cast<HWND>(wParam) == window && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
        SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    case WM_SETFOCUS:
      // Focus is passed on so that keys reach the tree view.
      if (treeViewWindow) SetFocus(treeViewWindow);
      return TRUE;
    default:
      return FALSE;
  }
}

void KVProjectTree::onInitDialog() {
  treeViewWindow = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"", kTreeStyle, 0, 0, 10, 10, window,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTreeViewId)), instance, nullptr);
  SendMessageW(treeViewWindow, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  createImages();
  static const WORD kChecker[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
  const kvwin::Bitmap pattern(CreateBitmap(8, 8, 1, 1, kChecker));
  // The splitter brush is made from an 8 by 8 one-bit bitmap.
  splitterBrush.reset(CreatePatternBrush(pattern.get()));
}

INT_PTR KVProjectTree::onNotify(const NMHDR* header) {
  // Notices from other controls are ignored and return 0.
  if (!header || header->hwndFrom != treeViewWindow) return 0;
  switch (header->code) {
    case NM_DBLCLK:
      // A non-zero result tells the tree view the double click was handled, so it does not also
      // expand or collapse the node.
      return onDoubleClick() ? 1 : 0;
    case NM_RCLICK:
      onRightClick();
      return 1;
    case NM_RETURN:
      // Enter opens a file; on a folder it opens or closes the folder.
      if (const HTREEITEM node = TreeView_GetSelection(treeViewWindow)) {
        if (recordOf(node)) {
          runMenuEntry(node, 1);
        } else {
          TreeView_Expand(treeViewWindow, node, TVE_TOGGLE);
          // Toggling by message may send no expand notice, so the folder picture is synced here
          // directly.
          syncFolderImage(node);
        }
      }
      return 1;
    case TVN_KEYDOWN:
      // A non-zero result keeps the key out of the tree view's incremental search.
      return onKeyDown(reinterpret_cast<const NMTVKEYDOWN*>(header)->wVKey) ? 1 : 0;
    case TVN_ITEMEXPANDEDW:
      onItemExpanded(*reinterpret_cast<const NMTREEVIEWW*>(header));
      return 0;
    case TVN_BEGINLABELEDITW:
      // A non-zero result cancels the edit before the editor opens.
      return refuseLabelEdit(reinterpret_cast<const NMTVDISPINFOW*>(header)->item.hItem) ? 1 : 0;
    case TVN_ENDLABELEDITW:
      // TRUE accepts the typed text as the label; FALSE keeps the old one.
      return onEndLabelEdit(*reinterpret_cast<const NMTVDISPINFOW*>(header)) ? 1 : 0;
    case TVN_BEGINDRAGW:
      beginDrag(*reinterpret_cast<const NMTREEVIEWW*>(header));
      return 0;
    case TVN_DELETEITEMW:
      // Every node the tree view drops, including those removed by DeleteAllItems, passes through
      // here.
      onDeleteItem(reinterpret_cast<const NMTREEVIEWW*>(header)->itemOld.hItem);
      return 0;
    default:
      return 0;
  }
}

bool KVProjectTree::onDoubleClick() {
  TVHITTESTINFO hit = {};
  // GetMessagePos gives the screen position when the click was sent, not where the mouse is now.
  const DWORD position = GetMessagePos();
  hit.pt = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  ScreenToClient(treeViewWindow, &hit.pt);
  const HTREEITEM node = TreeView_HitTest(treeViewWindow, &hit);
  if (!node || !(hit.flags & TVHT_ONITEM)) return false;
  DocumentRecord* record = recordOf(node);
  if (!record) return false;
  // Opening is posted instead of done here, so it runs after this notice returns; kOpenMessage
  // checks the record again before using it.
  PostMessageW(window, kOpenMessage, 0, reinterpret_cast<LPARAM>(record));
  return true;
}

void KVProjectTree::onRightClick() {
  TVHITTESTINFO hit = {};
  const DWORD position = GetMessagePos();
  const POINT screen = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  hit.pt = screen;
  ScreenToClient(treeViewWindow, &hit.pt);
  const HTREEITEM node = TreeView_HitTest(treeViewWindow, &hit);
  if (!node || !(hit.flags & TVHT_ONITEM)) return;
  // The clicked node is selected so that the menu acts on it and keyboard use continues from it.
  TreeView_SelectItem(treeViewWindow, node);
  showContextMenu(node, screen);
}

// Shift+F10 and the menu key: the menu opens at the selected node, not where the mouse is.
void KVProjectTree::onContextMenuKey(LPARAM position) {
  const HTREEITEM node = TreeView_GetSelection(treeViewWindow);
  if (!node) return;
  POINT at = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  // A position of -1 marks a keyboard request; the menu then opens at the bottom left of the
  // node's label, which is scrolled into view first.
  if (position == -1) {
    RECT label = {};
    TreeView_EnsureVisible(treeViewWindow, node);
    TreeView_GetItemRect(treeViewWindow, node, &label, TRUE);
    at = {label.left, label.bottom};
    ClientToScreen(treeViewWindow, &at);
  }
  showContextMenu(node, at, position == -1);
}

bool KVProjectTree::onKeyDown(WORD key) {
  // Wine's tree view takes system keys as its own and never lets the system see them, which
  // would leave Alt+F4, Alt and F10 dead while the tree has the keyboard.
  const bool alt = GetKeyState(VK_MENU) < 0;
  if (alt || key == VK_F10) {
    // The repeat count is 1 and KF_ALTDOWN in the high word marks Alt as held, so DefWindowProc
    // treats the key as a system key.
    DefWindowProcW(treeViewWindow, WM_SYSKEYDOWN, key, MAKELPARAM(1, alt ? KF_ALTDOWN : 0));
    return true;
  }
  // Escape cancels a drag first, then a pending cut; with neither, it is left to the tree.
  if (key == VK_ESCAPE) {
    if (isDragging) {
      endDrag(false);
      return true;
    }
    if (!cutItem) return false;
    forgetCut();
    return true;
  }
  const HTREEITEM node = TreeView_GetSelection(treeViewWindow);
  if (!node) return false;
  const bool control = GetKeyState(VK_CONTROL) < 0;
  switch (key) {
    case VK_F2:
      renameNode(node);
      return true;
    case VK_DELETE:
      removeNodeAsked(node);
      return true;
    case 'X':
      if (control) cutNode(node);
      // Without Ctrl the key is not claimed, so plain X and V still search.
      return control;
    case 'V':
      if (control) pasteOnto(node);
      return control;
    default:
      return false;
  }
}

void KVProjectTree::cutNode(HTREEITEM node) {
  const DocumentRecord* record = recordOf(node);
  // Only files of kinds kept in user folders can be cut; anything else beeps.
  if (!record || !record->documentKind().inUserFolders) {
    MessageBeep(MB_ICONWARNING);
    return;
  }
  // Any earlier cut is dropped first, so at most one node is marked with TVIS_CUT.
  forgetCut();
  cutItem = node;
  TreeView_SetItemState(treeViewWindow, node, TVIS_CUT, TVIS_CUT);
  host.setStatusText(0, record->item->displayName + " will move: select a folder or a file and press Ctrl+V.");
}

void KVProjectTree::pasteOnto(HTREEITEM target) {
  const HTREEITEM moving = cutItem;
  if (!moving) return;
  // The cut is cleared before the drop, so a failed paste ends it too.
  forgetCut();
  // Pasted onto a file, the moved one goes after it.
  if (!dropOn(moving, target, false)) MessageBeep(MB_ICONWARNING);
}

void KVProjectTree::forgetCut() {
  if (!cutItem) return;
  TreeView_SetItemState(treeViewWindow, cutItem, 0, TVIS_CUT);
  host.setStatusText(0, "");
  cutItem = nullptr;
}

// Nodes the tree remembers must not outlive their items.
void KVProjectTree::onDeleteItem(HTREEITEM node) {
  // The handle is only compared here, never used, because the node is being deleted.
  if (node == cutItem) cutItem = nullptr;
  if (node == newFileFolder) newFileFolder = nullptr;
  const auto shown = layoutIds.find(node);
  if (shown == layoutIds.end()) return;
  // A moved entry's new node may already stand for it.
  const auto entry = layoutNodes.find(shown->second);
  if (entry != layoutNodes.end() && entry->second == node) layoutNodes.erase(entry);
  layoutIds.erase(shown);
}

void KVProjectTree::onItemExpanded(const NMTREEVIEWW& change) { syncFolderImage(change.itemNew.hItem); }

// Folders show the open picture while expanded. Expanding by message sends no notice on
// every system, so the picture follows the node's state rather than counting notices.
void KVProjectTree::syncFolderImage(HTREEITEM node) {
  // Null, the root and file nodes are skipped. Categories get through, but only categories[0] has
  // a layout id.
  if (!node || node == root || recordOf(node)) return;
  const bool expanded = (TreeView_GetItemState(treeViewWindow, node, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  sourceLayout.SetExpanded(layoutIdOf(node), expanded);
  setImage(node, expanded ? kOpenFolderImage : kFolderImage);
}

void KVProjectTree::expand(HTREEITEM node) {
  if (!node) return;
  TreeView_Expand(treeViewWindow, node, TVE_EXPAND);
  syncFolderImage(node);
}

void KVProjectTree::renameNode(HTREEITEM node) {
  // The same rule as TVN_BEGINLABELEDIT applies. The tree view needs the focus before
  // TreeView_EditLabel can open an editor.
  if (refuseLabelEdit(node)) return;
  SetFocus(treeViewWindow);
  TreeView_EditLabel(treeViewWindow, node);
}

// Only files the project can rename and the user's own folders have editable labels.
bool KVProjectTree::refuseLabelEdit(HTREEITEM node) const {
  // The root and category nodes are never editable. Folder nodes carry no record and always are.
  if (!node || node == root || categoryIndex(node) >= 0) return true;
  const DocumentRecord* record = recordOf(node);
  if (!record) return false;
  return record->documentKind().rename == RenameRule::None;
}

// The label shows what the model made of the text (a source file renamed to "app" shows
// "app.js"), so the tree's own update of the label is always declined for files.
bool KVProjectTree::onEndLabelEdit(const NMTVDISPINFOW& edit) {
  // A null pszText means the user cancelled the edit.
  if (!edit.item.pszText) return false;
  const std::string text = kvtext::WideToUtf8(edit.item.pszText);
  if (DocumentRecord* record = recordOf(edit.item.hItem)) {
    renameFile(record, text);
    return false;
  }
  // A folder's new label is kept only when the layout reports no refusal.
  return sourceLayout.RenameFolder(layoutIdOf(edit.item.hItem), text) == SourceLayout::Refusal::None;
}

void KVProjectTree::tellLater(const std::string& text) {
  // Only the latest text is kept. It is shown once the current message has been handled.
  pendingMessage = text;
  PostMessageW(window, kShowMessage, 0, 0);
}

int KVProjectTree::ask(const std::string& text, UINT type) {
  // Boxes are owned by the frame when it is known, otherwise by the pane.
  const HWND owner = frameWindow ? frameWindow : window;
  const int answer = MessageBoxW(owner, kvtext::Utf8ToWide(text).c_str(), L"KelVox Studio", type);
  // Focus goes back to the tree once the box has closed.
  SetFocus(treeViewWindow);
  return answer;
}

HTREEITEM KVProjectTree::insertNode(HTREEITEM parent, HTREEITEM after, const std::string& text, int image,
                                    LPARAM data) {
  const kvtext::WideString wide = kvtext::Utf8ToWide(text);
  TVINSERTSTRUCTW insert = {};
  // A null parent means the top level, and a null after means after the last child.
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = after ? after : TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<wchar_t*>(wide.c_str());
  insert.item.iImage = image;
  insert.item.iSelectedImage = image;
  insert.item.lParam = data;
  return TreeView_InsertItem(treeViewWindow, &insert);
}

void KVProjectTree::Reset(const std::string& projectName) {
  Clear();
  // The root carries 0, so recordOf gives null for it.
  root = insertNode(nullptr, nullptr, projectName, kRootImage, 0);
  // Each category is named after the folder its kinds' files are kept in.
  for (int i = 0; i < kTreeCategoryCount; ++i) {
    // The first kind found for a category names its node; the !categories[i] test stops the search
    // there. A category that no kind uses stays null.
    for (const DocumentKind* kind = KindsBegin(); kind != KindsEnd() && !categories[i]; ++kind) {
      if (static_cast<int>(kind->category) == i) categories[i] = insertNode(root, nullptr, kind->folder, kFolderImage, 0);
    }
  }
  // Category 0 stands for the layout's top folder, kSourceFiles, in both maps.
  if (categories[0]) {
    layoutIds[categories[0]] = SourceLayout::kSourceFiles;
    layoutNodes[SourceLayout::kSourceFiles] = categories[0];
  }
}

void KVProjectTree::Clear() {
  // A drag and a cut both hold node handles, so they end before the nodes go.
  if (isDragging) endDrag(false);
  forgetCut();
  if (treeViewWindow) {
    // An open label editor belongs to a node that is about to go.
    TreeView_EndEditLabelNow(treeViewWindow, TRUE);
    // Deleting all items sends TVN_DELETEITEM for each node, which prunes the maps; the maps are
    // still cleared afterwards.
    TreeView_DeleteAllItems(treeViewWindow);
  }
  root = nullptr;
  iconItem = nullptr;
  for (HTREEITEM& category : categories) category = nullptr;
  sourceLayout.Clear();
  layoutIds.clear();
  layoutNodes.clear();
}

SourceLayout::Id KVProjectTree::layoutIdOf(HTREEITEM node) const {
  // A null node, or one without a layout entry, gives kNone.
  const auto found = node ? layoutIds.find(node) : layoutIds.end();
  return found == layoutIds.end() ? SourceLayout::kNone : found->second;
}

HTREEITEM KVProjectTree::showEntry(SourceLayout::Id entry, DocumentRecord* record) {
  // The parent entry must already have a node, so entries are shown from the top down; otherwise
  // nothing is inserted.
  const auto parent = layoutNodes.find(sourceLayout.ParentOf(entry));
  if (parent == layoutNodes.end()) return nullptr;
  const auto previous = layoutNodes.find(sourceLayout.PreviousOf(entry));
  // With no shown previous sibling, the node goes first among its parent's children.
  const HTREEITEM after = previous == layoutNodes.end() ? TVI_FIRST : previous->second;
  const bool folder = sourceLayout.IsFolder(entry);
  const HTREEITEM node = insertNode(parent->second, after, sourceLayout.NameOf(entry),
                                    folder ? kFolderImage : ImageForType(record->item->type),
                                    reinterpret_cast<LPARAM>(record));
  if (!node) return nullptr;
  // Both maps are set together so that node-to-entry and entry-to-node stay in step.
  layoutIds[node] = entry;
  layoutNodes[entry] = node;
  return node;
}

HTREEITEM KVProjectTree::categoryFor(const DocumentRecord& record) const {
  return categories[static_cast<int>(record.documentKind().category)];
}

int KVProjectTree::categoryIndex(HTREEITEM node) const {
  for (int i = 0; i < kTreeCategoryCount; ++i) {
    // A null node never matches, even against an empty category slot.
    if (node && categories[i] == node) return i;
  }
  return -1;
}

bool KVProjectTree::PlaceNode(DocumentRecord* record, HTREEITEM parent) {
  const ProjectItemType type = record->item->type;
  // Only kinds the user may file in folders of their own leave their category; those go
  // into the layout, in the folder given (or the one whose menu made them) when it is one.
  if (record->documentKind().inUserFolders) {
    // The given parent wins, then the folder whose menu made the file. A file node, a null or a
    // non-folder falls back to kSourceFiles.
    SourceLayout::Id folder = layoutIdOf(parent ? parent : newFileFolder);
    if (!sourceLayout.IsFolder(folder)) folder = SourceLayout::kSourceFiles;
    const SourceLayout::Id entry = sourceLayout.AddFile(folder, record->item->displayName);
    record->treeNode = entry == SourceLayout::kNone ? nullptr : showEntry(entry, record);
    // When no node could be made, the new layout entry is removed so the layout does not list a
    // file the tree lacks.
    if (!record->treeNode) sourceLayout.Remove(entry);
    return record->treeNode != nullptr;
  }
  // Other kinds ignore the parent passed in and always go under their category.
  parent = categoryFor(*record);
  if (!parent) return false;
  record->treeNode =
      insertNode(parent, nullptr, record->item->displayName, ImageForType(type), reinterpret_cast<LPARAM>(record));
  if (record->treeNode && type == ProjectItemType::Icon) {
    // The icon node is remembered so that RefreshIcon and removeNode can find it.
    iconItem = record->treeNode;
    RefreshIcon(record->item->Path());
  }
  return record->treeNode != nullptr;
}

void KVProjectTree::removeNode(DocumentRecord* record) {
  if (record->treeNode) {
    if (record->treeNode == iconItem) iconItem = nullptr;
    // Nodes outside the layout give kNone here.
    sourceLayout.Remove(layoutIdOf(record->treeNode));
    // Deleting the node triggers onDeleteItem, which drops it from layoutIds and layoutNodes.
    TreeView_DeleteItem(treeViewWindow, record->treeNode);
  }
  record->treeNode = nullptr;
}

HTREEITEM KVProjectTree::AddFolder(const std::string& label, HTREEITEM parent) {
  // A null parent means the top source folder, categories[0].
  const SourceLayout::Id folder = sourceLayout.AddFolder(layoutIdOf(parent ? parent : categories[0]), label);
  if (folder == SourceLayout::kNone) return nullptr;
  const HTREEITEM node = showEntry(folder, nullptr);
  if (node) {
    TreeView_SelectItem(treeViewWindow, node);
  } else {
    // When the folder could not be shown, its layout entry is undone.
    sourceLayout.Remove(folder);
  }
  return node;
}

void KVProjectTree::UpdateNode(DocumentRecord* record) {
  if (!record->treeNode) return;
  // The icon node's label is not changed here; only the picture is refreshed from the file path.
  if (record->kind() == ProjectItemType::Icon) {
    RefreshIcon(record->item->Path());
    return;
  }
  // The layout name is kept equal to the label shown.
  sourceLayout.RenameFile(layoutIdOf(record->treeNode), record->item->displayName);
  const kvtext::WideString text = kvtext::Utf8ToWide(record->item->displayName);
  TVITEMW item = {};
  item.mask = TVIF_TEXT;
  item.hItem = record->treeNode;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  TreeView_SetItem(treeViewWindow, &item);
}

void KVProjectTree::ExpandCategories() {
  for (HTREEITEM category : categories) expand(category);
  // The root is expanded directly because syncFolderImage skips it.
  if (root) TreeView_Expand(treeViewWindow, root, TVE_EXPAND);
}

void KVProjectTree::SelectNode(HTREEITEM node) {
  if (!node) return;
  TreeView_EnsureVisible(treeViewWindow, node);
  // EnsureVisible can open ancestors without sending notices, so each ancestor's folder picture is
  // synced.
  for (HTREEITEM parent = TreeView_GetParent(treeViewWindow, node); parent;
       parent = TreeView_GetParent(treeViewWindow, parent)) {
    syncFolderImage(parent);
  }
  TreeView_SelectItem(treeViewWindow, node);
}

DocumentRecord* KVProjectTree::recordOf(HTREEITEM node) const {
  if (!node) return nullptr;
  TVITEMW item = {};
  item.mask = TVIF_PARAM;
  item.hItem = node;
  // If the node cannot be read, the result is null, the same as for a folder.
  if (!TreeView_GetItem(treeViewWindow, &item)) return nullptr;
  return reinterpret_cast<DocumentRecord*>(item.lParam);
}

std::string KVProjectTree::textOf(HTREEITEM node) const {
  // Labels longer than 1023 characters come back cut short. A failed read leaves the zeroed
  // buffer, which gives "".
  wchar_t buffer[1024] = {};
  TVITEMW item = {};
  item.mask = TVIF_TEXT;
  item.hItem = node;
  item.pszText = buffer;
  item.cchTextMax = static_cast<int>(std::size(buffer));
  TreeView_GetItem(treeViewWindow, &item);
  return kvtext::WideToUtf8(buffer);
}

int KVProjectTree::imageOf(HTREEITEM node) const {
  TVITEMW item = {};
  item.mask = TVIF_IMAGE;
  item.hItem = node;
  // Returns -1 when the node cannot be read.
  return TreeView_GetItem(treeViewWindow, &item) ? item.iImage : -1;
}

void KVProjectTree::setImage(HTREEITEM node, int image) {
  TVITEMW item = {};
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = node;
  item.iImage = image;
  item.iSelectedImage = image;
  TreeView_SetItem(treeViewWindow, &item);
}

bool KVProjectTree::isUserFolder(HTREEITEM node) const {
  const SourceLayout::Id entry = layoutIdOf(node);
  // The top Source Files folder is a layout folder but not one of the user's own.
  return entry != SourceLayout::kSourceFiles && sourceLayout.IsFolder(entry);
}

// Searches depth first through every node below parent, comparing lParam values only. A null
// parent gives false.
bool KVProjectTree::holdsRecord(HTREEITEM parent, LPARAM data) const {
  for (HTREEITEM node = parent ? TreeView_GetChild(treeViewWindow, parent) : nullptr; node;
       node = TreeView_GetNextSibling(treeViewWindow, node)) {
    TVITEMW item = {};
    item.mask = TVIF_PARAM;
    item.hItem = node;
    if (TreeView_GetItem(treeViewWindow, &item) && item.lParam == data) return true;
    // The recursion goes as deep as the tree does.
    if (holdsRecord(node, data)) return true;
  }
  return false;
}
