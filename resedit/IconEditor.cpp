/*
 * Runs the editor for the project's icon. onInitDialog builds the controls and loads the
 * document's icon file. load fills the list with one row per image and previews the first row, and
 * later selection changes pass through onNotify to showPreview. showPreview keeps at most one
 * HICON, which the owner-drawn static paints. Browse hands the chosen file to pick, which loads it
 * and marks the document modified; save then asks the host to copy shownPath into the project and
 * reloads the project's own file. destroyPreview must run before preview is replaced and when the
 * editor goes.
 */
#include "resedit/IconEditor.h"

#include <commdlg.h>

#include "ui/DocumentHost.h"
#include "common/PathName.h"
#include "common/Text.h"
#include "resedit/IconRows.h"

namespace {

// The scroll area in unscaled units: it reaches past the preview control, whose right edge is at
// 300 + 256 = 556 and bottom at 10 + 256 = 266.
constexpr int kContentWidth = 586;
constexpr int kContentHeight = 276;
constexpr DWORD kIconFormatVersion = 0x00030000;

}  // namespace

KVIconEditor::KVIconEditor(KVDocumentHost& documentHost) : host(documentHost) {}

// The preview icon is a raw handle that nothing else frees.
KVIconEditor::~KVIconEditor() { destroyPreview(); }

bool KVIconEditor::create(DocumentRecord* record, HWND parentWindow, int x, int y, int width, int height) {
  if (!createEditorWindow(*this, record, parentWindow, x, y, width, height)) {
    lastFailure = "the editor's window could not be created";
    return false;
  }
  return true;
}

INT_PTR KVIconEditor::dialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      onInitDialog();
      return 0;
    case WM_SHOWWINDOW:
      if (!wParam) focusBack.remember(window);
      return 0;
    case WM_SETFOCUS:
      focusBack.restore(browse);
      return 1;  // the focus is on Browse already
    case WM_COMMAND:
      if (LOWORD(wParam) == kBrowseId && HIWORD(wParam) == BN_CLICKED) {
        onBrowse();
        return 1;
      }
      return 0;
    case WM_NOTIFY:
      // The header is read through lParam, so a null lParam is skipped.
      if (lParam) onNotify(*reinterpret_cast<const NMHDR*>(lParam));
      return 0;
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!draw || draw->CtlID != kPreviewId) return 0;
      onDrawPreview(*draw);
      return 1;
    }
    default:
      return 0;
  }
}

void KVIconEditor::onInitDialog() {
  editorWindow = window;
  dialogNavigation = 1;
  buildControls();
  // Set before updateScrollBars so the bars cover the whole form.
  contentWidth = scale(kContentWidth);
  contentHeight = scale(kContentHeight);
  updateScrollBars();
  SetFocus(browse);
  // With no document item, or a file that fails to load, the form stays empty and shows no
  // message, unlike pick.
  if (document && document->item) load(document->item->Path());
}

void KVIconEditor::buildControls() {
  const HWND label =
      createChild(0, L"Static", L"File:", WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE, 10, 10, 40, 20, window, kLabelId);
  fileNameEdit = createChild(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL,
                             55, 10, 150, 20, window, kFileNameId);
  browse = createChild(0, L"Button", L"&Browse...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 210, 9, 75, 22,
                       window, kBrowseId);
  listView = createChild(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                             LVS_NOSORTHEADER,
                         55, 40, 229, 165, window, kImageListId);
  previewControl = createChild(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 300, 10, 256, 256, window,
                               kPreviewId);
  for (const HWND control : {label, fileNameEdit, browse, listView, previewControl}) {
    // FALSE asks for no redraw, since nothing has been painted yet.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  ListView_SetExtendedListViewStyle(listView, LVS_EX_FULLROWSELECT);
  const wchar_t* titles[] = {L"Size", L"Type"};
  const int widths[] = {105, 90};
  // Two columns, matching the size and type strings of each kviconrows::Row.
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNW column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    column.cx = scale(widths[i]);
    column.pszText = const_cast<wchar_t*>(titles[i]);
    ListView_InsertColumn(listView, i, &column);
  }
}

bool KVIconEditor::load(const std::string& path) {
  // The file is parsed into a new object first, so a failed read leaves icon, shownPath, the list
  // and the preview as they were.
  auto file = std::make_unique<KVIconFile>();
  if (!file->Load(path)) return false;
  destroyPreview();
  icon = std::move(file);
  shownPath = path;
  SetWindowTextW(fileNameEdit, kvtext::Utf8ToWide(kvpath::FileNameOf(path)).c_str());
  ListView_DeleteAllItems(listView);
  const std::vector<kviconrows::Row> rows = kviconrows::RowsOf(*icon);
  // Row i is inserted at index i, so a list index is also the image index that showPreview takes.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    kvtext::WideString size = kvtext::Utf8ToWide(rows[i].size);
    kvtext::WideString type = kvtext::Utf8ToWide(rows[i].type);
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = size.data();
    const int at = ListView_InsertItem(listView, &item);
    if (at >= 0) ListView_SetItemText(listView, at, 1, type.data());
  }
  if (!rows.empty()) {
    ListView_SetItemState(listView, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    showPreview(0);  // also when the first row was selected before and no change is notified
  }
  // Repaints even when the file has no images and showPreview is not called, so the old picture
  // does not stay on screen.
  InvalidateRect(previewControl, nullptr, TRUE);
  return true;
}

void KVIconEditor::onNotify(const NMHDR& header) {
  if (header.idFrom != kImageListId || header.code != LVN_ITEMCHANGED) return;
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
  // Only a row that becomes selected counts; deselection and focus-only changes also arrive as
  // LVN_ITEMCHANGED.
  if ((change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED)) {
    showPreview(change.iItem);
  }
}

void KVIconEditor::showPreview(int index) {
  // An out-of-range index, or no icon, leaves the current preview untouched.
  if (!icon || index < 0 || static_cast<std::uint32_t>(index) >= icon->Count()) return;
  // The old icon goes first, so each early return below leaves a blank area rather than the
  // previous image.
  destroyPreview();
  InvalidateRect(previewControl, nullptr, TRUE);
  // The system would decode a PNG of any size its header claims.
  if (!icon->WithinIconSize(static_cast<std::uint32_t>(index))) return;
  std::string bytes;
  if (!icon->ImageBytes(static_cast<std::uint32_t>(index), bytes) || bytes.empty()) return;
  const KVIconEntry& entry = icon->Entries()[static_cast<std::size_t>(index)];
  // A stored 0 means 256, so a 0 x 0 entry previews at 256 x 256, the preview control's full size.
  previewSize = {kviconrows::SideOf(entry.width), kviconrows::SideOf(entry.height)};
  // TRUE asks for an icon rather than a cursor, decoded at the entry's own size; a null result
  // leaves the area blank.
  preview = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), TRUE,
                                     kIconFormatVersion, previewSize.cx, previewSize.cy, LR_DEFAULTCOLOR);
  InvalidateRect(previewControl, nullptr, TRUE);
}

void KVIconEditor::onDrawPreview(const DRAWITEMSTRUCT& draw) {
  // The whole control is filled on each paint, so a blank preview or a smaller icon leaves no
  // trace of the earlier one.
  FillRect(draw.hDC, &draw.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (preview) DrawIconEx(draw.hDC, 0, 0, preview, previewSize.cx, previewSize.cy, 0, nullptr, DI_NORMAL);
}

void KVIconEditor::destroyPreview() {
  if (preview) DestroyIcon(preview);
  preview = nullptr;
}

void KVIconEditor::onBrowse() {
  // Room for 4096 wide characters; nMaxFile passes that size to the dialog.
  std::wstring chosen(4096, L'\0');
  // The project's resources folder first, where the icon lives.
  const kvtext::WideString folder = kvtext::Utf8ToWide(kvpath::FolderOf(shownPath));
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = window;
  dialog.lpstrFilter = L"Icon File\0*.ico\0";
  dialog.lpstrFile = chosen.data();
  dialog.nMaxFile = static_cast<DWORD>(chosen.size());
  // An empty folder lets the dialog choose its own starting folder.
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameW(&dialog)) return;
  // Cuts the buffer at its terminator so the padding does not reach the UTF-8 conversion.
  chosen.resize(wcslen(chosen.c_str()));
  pick(kvtext::WideToUtf8(chosen));
}

void KVIconEditor::pick(const std::string& path) {
  // Choosing the shown file again, in any letter case, neither reloads it nor marks the document
  // modified.
  if (path.empty() || kvtext::EqualsNoCase(path, shownPath)) return;
  if (!load(path)) {
    refuse(path + " cannot be used as the project's icon: it is not an icon file, or its images lie outside the file.");
    return;
  }
  // Reached only after a successful load, so a refused file never marks the document.
  setModified(parent);
}

void KVIconEditor::copy() {
  if (GetFocus() == fileNameEdit) SendMessageW(fileNameEdit, WM_COPY, 0, 0);
}

void KVIconEditor::refuse(const std::string& text) const {
  MessageBoxW(window, kvtext::Utf8ToWide(text).c_str(), L"KelVox Studio", MB_OK | MB_ICONERROR);
}

bool KVIconEditor::save() {
  if (!document || !document->item) return false;
  // Nothing was picked when the project has no icon file and none is shown.
  if (!shownPath.empty() && !kvtext::EqualsNoCase(shownPath, document->item->Path())) {
    std::string why;
    if (!host.replaceProjectIcon(document, shownPath, why)) {
      lastFailure = why.empty() ? "the icon could not be copied into the project" : why;
      return false;
    }
    // Reloading from the project path makes shownPath the project's own file, so the next save
    // copies nothing.
    load(document->item->Path());
  }
  lastFailure.clear();
  modified = 0;
  return true;
}
