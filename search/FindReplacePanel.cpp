/*
 * A find-and-replace panel hosted as a modeless child dialog inside a source editor's window.
 * showFor accepts only a record with a live KVSourceEditor and builds the panel on first use. It
 * then reparents the panel to that editor and takes the first line of the selection as the text to
 * find. Each action first calls readFields, which copies the controls into findText, replaceText
 * and matchCaseChecked, and then calls the editor's own method. Those members outlive the window:
 * hide and onDestroy save them, and the next onInitDialog writes them back. onCustomDraw paints
 * the five image buttons from a bitmap strip, or with GDI polygons when the strip is missing.
 */
#include "search/FindReplacePanel.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

#include "ui/ButtonStrip.h"
#include "common/Text.h"
#include "editing/SourceEditor.h"
#include "resources/ResourceIds.h"

namespace {

// The strip holds one kCellSize-square cell per button, in the order kFindNext to kClose, so the
// cell index is id - kFindNext.
constexpr int kCellSize = kvwin::kButtonCellSize;
constexpr int kCellCount = 5;
// TransparentBlt leaves out the strip's white pixels, so the button background shows through.
constexpr COLORREF kTransparent = RGB(255, 255, 255);
constexpr COLORREF kHotFill = RGB(205, 228, 245);
constexpr COLORREF kHotFrame = RGB(132, 176, 210);
constexpr COLORREF kPressedFill = RGB(157, 195, 224);


// A polygon given in 16 x 16 cell units, scaled into box.
void FillPolygon(HDC dc, const RECT& box, const POINT* points, int count, COLORREF colour) {
  // The box is square, so its width scales both axes; for a 24-pixel box, point (12, 8) lands at
  // left + 18, top + 12.
  const int size = box.right - box.left;
  POINT scaled[8];
  // Only eight points fit in the buffer; every shape here has three or four.
  for (int i = 0; i < count && i < 8; ++i) {
    scaled[i] = {box.left + MulDiv(points[i].x, size, kCellSize), box.top + MulDiv(points[i].y, size, kCellSize)};
  }
  // The brush and pen are declared before their selections, so they are destroyed after them. Both
  // use the same colour, so the outline matches the fill.
  const kvwin::Brush brush(CreateSolidBrush(colour));
  const kvwin::Pen pen(CreatePen(PS_SOLID, 1, colour));
  const kvwin::Selection brushSelection(dc, brush.get());
  const kvwin::Selection penSelection(dc, pen.get());
  Polygon(dc, scaled, count < 8 ? count : 8);
}

// The buttons' pictures drawn with GDI, for when the bitmap is missing: arrows right and
// left, a bent arrow for replace, a doubled one for replace all, a cross for close.
void DrawCellShape(HDC dc, int cell, const RECT& box) {
  constexpr COLORREF kInk = RGB(40, 40, 40);
  constexpr POINT kRight[] = {{5, 3}, {12, 8}, {5, 13}};
  constexpr POINT kLeft[] = {{11, 3}, {4, 8}, {11, 13}};
  constexpr POINT kReplaceArrow[] = {{9, 4}, {14, 8}, {9, 12}};
  constexpr POINT kReplaceStem[] = {{2, 7}, {10, 7}, {10, 9}, {2, 9}};
  constexpr POINT kSecondStem[] = {{2, 3}, {6, 3}, {6, 5}, {2, 5}};
  constexpr POINT kCrossA[] = {{3, 4}, {4, 3}, {13, 12}, {12, 13}};
  constexpr POINT kCrossB[] = {{12, 3}, {13, 4}, {4, 13}, {3, 12}};
  switch (cell) {
    case 0: FillPolygon(dc, box, kRight, 3, kInk); break;
    case 1: FillPolygon(dc, box, kLeft, 3, kInk); break;
    // Replace all adds the short second stem and then falls through to draw the replace picture.
    case 3: FillPolygon(dc, box, kSecondStem, 4, kInk); [[fallthrough]];
    case 2:
      FillPolygon(dc, box, kReplaceStem, 4, kInk);
      FillPolygon(dc, box, kReplaceArrow, 3, kInk);
      break;
    // Reached for cell 4, the close button.
    default:
      FillPolygon(dc, box, kCrossA, 4, kInk);
      FillPolygon(dc, box, kCrossB, 4, kInk);
      break;
  }
}

}  // namespace

// When the strip cannot be loaded, buttons is empty and drawCell falls back to DrawCellShape.
KVFindReplace::KVFindReplace() : buttons(kvwin::LoadButtonStrip(IDB_FIND_BUTTONS, kCellCount)) {}

KVFindReplace::~KVFindReplace() {
  // After onDestroy, window is null, so a panel that already went with its editor is not destroyed
  // a second time.
  if (window && IsWindow(window)) DestroyWindow(window);
}

KVSourceEditor* KVFindReplace::SourceEditorOf(DocumentRecord* record) {
  // The document kind decides whether a record gets the panel; beyond that, the editor must be a
  // KVSourceEditor whose window still exists. Otherwise the result is null, and every caller then
  // does nothing.
  if (!record || !record->documentKind().findReplace) return nullptr;
  auto* editor = dynamic_cast<KVSourceEditor*>(record->editor.get());
  return editor && editor->editorWindow && IsWindow(editor->editorWindow) ? editor : nullptr;
}

bool KVFindReplace::createPanel(HWND editorWindow) {
  // Created without WS_VISIBLE at the origin, at the 96-DPI size scaled; showFor places and shows
  // it. Failure of either the creation or the window handle gives false.
  return createModeless(WS_EX_CONTROLPARENT, WS_CHILD | WS_CLIPSIBLINGS, 0, 0, scale(kWidth), scale(kHeight),
                        editorWindow) &&
         window;
}

void KVFindReplace::onInitDialog() {
  SetWindowTextW(window, L"Find and Replace");
  constexpr DWORD kField = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  findField = createChild(0, L"Edit", L"", kField, 10, 10, 195, 20, window, kFindField);
  createChild(0, L"Button", L"Find Next", kButton | BS_DEFPUSHBUTTON, 209, 9, 22, 22, window, kFindNext);
  createChild(0, L"Button", L"Find Previous", kButton, 234, 9, 22, 22, window, kFindPrevious);
  createChild(0, L"Button", L"Close", kButton, 259, 9, 22, 22, window, kClose);
  replaceField = createChild(0, L"Edit", L"", kField, 10, 35, 195, 20, window, kReplaceField);
  createChild(0, L"Button", L"Replace", kButton, 209, 34, 22, 22, window, kReplace);
  createChild(0, L"Button", L"Replace All", kButton, 234, 34, 22, 22, window, kReplaceAll);
  // addTips looks the buttons up with GetDlgItem, so it must run after all five buttons are
  // created.
  addTips();
  matchCase = createChild(0, L"Button", L"Match case", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 57,
                          150, 20, window, kMatchCase);
  // Only the fields and the check box get the font, because the buttons are custom drawn. FALSE
  // skips a redraw, since the panel is not shown yet.
  for (HWND control : {findField, replaceField, matchCase}) {
    if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  // Texts kept from a panel built before, for an editor that has gone since.
  SetWindowTextW(findField, kvtext::Utf8ToWide(findText).c_str());
  SetWindowTextW(replaceField, kvtext::Utf8ToWide(replaceText).c_str());
  SendMessageW(matchCase, BM_SETCHECK, matchCaseChecked ? BST_CHECKED : BST_UNCHECKED, 0);
  // Enter acts as Find Next: kFindNext is the default button, and onCommand also maps IDOK to it.
  SendMessageW(window, DM_SETDEFID, kFindNext, 0);
}

// The image buttons say what they do when the mouse rests on them; their window texts, which
// custom drawing does not show, name them for screen readers.
void KVFindReplace::addTips() {
  // The tooltip window is owned by the panel. With TTF_IDISHWND, uId is the button's handle, and
  // TTF_SUBCLASS lets the tooltip watch the button's mouse messages by itself.
  const HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                    instance, nullptr);
  if (!tips) return;
  struct Tip {
    int id;
    const wchar_t* text;
  };
  static const Tip kTips[] = {{kFindNext, L"Find Next (F3)"},
                              {kFindPrevious, L"Find Previous (Shift+F3)"},
                              {kReplace, L"Replace"},
                              {kReplaceAll, L"Replace All"},
                              {kClose, L"Close (Esc)"}};
  for (const Tip& tip : kTips) {
    TTTOOLINFOW info = {};
    info.cbSize = sizeof info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = window;
    info.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(window, tip.id));
    info.lpszText = const_cast<wchar_t*>(tip.text);
    SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
}

bool KVFindReplace::showFor(DocumentRecord* record) {
  KVSourceEditor* editor = SourceEditorOf(record);
  if (!editor) return false;
  const HWND editorWindow = editor->editorWindow;
  // The window is built once; later calls reuse it and move it to the new editor.
  if (!window && !createPanel(editorWindow)) return false;
  // Reparenting, rather than rebuilding, keeps what is typed in the fields when the user switches
  // documents.
  if (GetParent(window) != editorWindow) SetParent(window, editorWindow);
  // The editor paints around the panel, not over it.
  const LONG_PTR style = GetWindowLongPtrW(editorWindow, GWL_STYLE);
  // Without WS_CLIPCHILDREN, the editor's painting would draw over the panel.
  if (!(style & WS_CLIPCHILDREN)) SetWindowLongPtrW(editorWindow, GWL_STYLE, style | WS_CLIPCHILDREN);
  document = record;
  parent = editorWindow;
  place(editorWindow);
  ShowWindow(window, SW_SHOW);
  visible = true;

  // A rectangular selection's text has a line end after each row, and a field has one line:
  // the first row is the text to find.
  const sptr_t length = editor->call(SCI_GETSELTEXT);
  // The buffer has one extra byte for the terminating zero. Cutting at the first CR or LF, or at
  // length when there is none, drops that zero. For example, "ab\r\ncd" has length 6, the first
  // line end is at 2, and "ab" is kept.
  if (length > 0) {
    std::string selected(static_cast<std::size_t>(length) + 1, '\0');
    editor->call(SCI_GETSELTEXT, 0, reinterpret_cast<sptr_t>(selected.data()));
    selected.resize(std::min(selected.find_first_of("\r\n"), static_cast<std::size_t>(length)));
    // A selection that starts with a line end leaves the field's previous text in place.
    if (!selected.empty()) SetWindowTextW(findField, kvtext::Utf8ToWide(selected).c_str());
  }
  SetFocus(findField);
  // Selecting all of the field lets typing replace the previous search.
  SendMessageW(findField, EM_SETSEL, 0, -1);
  return true;
}

void KVFindReplace::place(HWND editorWindow) {
  RECT client;
  GetClientRect(editorWindow, &client);
  // Pinned to the right edge: a 1000-pixel client and a 290-pixel panel give x = 710.
  // SWP_NOACTIVATE keeps activation where it is.
  SetWindowPos(window, HWND_TOP, client.right - scale(kWidth), 0, scale(kWidth), scale(kHeight), SWP_NOACTIVATE);
}

void KVFindReplace::reposition() {
  // parent is null before the first showFor and again after onDestroy.
  if (!visible || !window || !parent) return;
  place(parent);
}

void KVFindReplace::hide() {
  // With no window there is nothing to hide or read, so the kept texts stay as they are.
  if (!window) {
    visible = false;
    return;
  }
  const HWND focus = GetFocus();
  // The focus is checked before SW_HIDE, because hiding the window that holds the focus moves the
  // focus elsewhere.
  const bool hadFocus = focus && (focus == window || IsChild(window, focus));
  readFields();
  ShowWindow(window, SW_HIDE);
  visible = false;
  // The user goes on typing where the search left the caret.
  if (hadFocus && parent && IsWindow(parent)) SetFocus(parent);
}

void KVFindReplace::readFields() {
  // After onDestroy the handles are null, so the values kept at destruction are not overwritten.
  if (!window) return;
  findText = getWindowText(findField);
  replaceText = getWindowText(replaceField);
  matchCaseChecked = SendMessageW(matchCase, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void KVFindReplace::findNext(DocumentRecord* record) {
  KVSourceEditor* editor = SourceEditorOf(record);
  if (!editor) return;
  // F3 works on the record passed in, even while the panel is hidden; the fields are read when the
  // window exists, and otherwise the kept texts are used.
  readFields();
  editor->findNext(findText, matchCaseChecked);
}

void KVFindReplace::findPrevious(DocumentRecord* record) {
  KVSourceEditor* editor = SourceEditorOf(record);
  if (!editor) return;
  readFields();
  editor->findPrevious(findText, matchCaseChecked);
}

void KVFindReplace::run(int id) {
  // Buttons act on the document the panel was last shown for, not on a record passed by a caller.
  KVSourceEditor* editor = SourceEditorOf(document);
  if (!editor) return;
  readFields();
  switch (id) {
    case kFindNext: editor->findNext(findText, matchCaseChecked); break;
    case kFindPrevious: editor->findPrevious(findText, matchCaseChecked); break;
    case kReplace: editor->replace(findText, replaceText, matchCaseChecked); break;
    case kReplaceAll: editor->replaceAll(findText, replaceText, matchCaseChecked); break;
    default: break;
  }
}

void KVFindReplace::onCommand(int id, int code) {
  // Only clicks act; other notifications from the panel's controls, such as the fields' change
  // notifications, are dropped.
  if (code != BN_CLICKED && code != 0) return;
  switch (id) {
    case kFindNext:
    case kFindPrevious:
    case kReplace:
    case kReplaceAll:
      run(id);
      break;
    case kClose:
    // Esc arrives as IDCANCEL, so it closes the panel like the close button.
    case IDCANCEL:
      hide();
      break;
    case IDOK:
      run(kFindNext);
      break;
    default:
      break;
  }
}

void KVFindReplace::drawCell(HDC dc, int cell, int x, int y) const {
  // The destination is scaled, while the source stays in strip pixels; cell 3 is read from x = 3 *
  // kCellSize.
  const RECT box = {x, y, x + scale(kCellSize), y + scale(kCellSize)};
  if (!buttons) {
    DrawCellShape(dc, cell, box);
    return;
  }
  // The strip is selected into a memory DC made from dc, so it can be used as the TransparentBlt
  // source.
  const kvwin::MemoryDc source(dc);
  const kvwin::Selection selection(source.get(), buttons.get());
  TransparentBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, source.get(), cell * kCellSize, 0,
                 kCellSize, kCellSize, kTransparent);
}

// The image buttons are flat: the picture on the panel, a light box under the mouse or while
// pressed, and the focus rectangle when the keyboard is on them.
LRESULT KVFindReplace::onCustomDraw(const NMCUSTOMDRAW& draw) const {
  const int id = static_cast<int>(draw.hdr.idFrom);
  // Only the five image buttons, and only at the prepaint stage, are drawn here; the check box and
  // the fields draw themselves.
  if (id < kFindNext || id > kClose || draw.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
  const HDC dc = draw.hdc;
  RECT box = draw.rc;
  // The face is cleared first, so a previous hot or pressed look does not remain.
  FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
  if (draw.uItemState & (CDIS_HOT | CDIS_SELECTED)) {
    const kvwin::Brush fill(CreateSolidBrush((draw.uItemState & CDIS_SELECTED) ? kPressedFill : kHotFill));
    const kvwin::Brush frame(CreateSolidBrush(kHotFrame));
    FillRect(dc, &box, fill.get());
    FrameRect(dc, &box, frame.get());
  }
  // A 22-pixel button around a 16-pixel cell leaves 3 pixels on each side, which centres the
  // picture.
  drawCell(dc, id - kFindNext, box.left + scale(3), box.top + scale(3));
  // UISF_HIDEFOCUS is set while keyboard cues are hidden, so the focus rectangle appears only for
  // keyboard use.
  if ((draw.uItemState & CDIS_FOCUS) && !(SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
    InflateRect(&box, -1, -1);
    DrawFocusRect(dc, &box);
  }
  // CDRF_SKIPDEFAULT stops the button from painting its standard face over this one.
  return CDRF_SKIPDEFAULT;
}

void KVFindReplace::onDestroy() {
  // The editor's window is going and takes the panel with it: keep what the user typed.
  readFields();
  // With the handles cleared, hide, readFields, reposition and the destructor treat the panel as
  // not built, and the next showFor builds it again.
  window = nullptr;
  findField = replaceField = matchCase = nullptr;
  parent = nullptr;
  visible = false;
}

INT_PTR KVFindReplace::dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      onInitDialog();
      return FALSE;  // the focus is set by showFor
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_SYSCOMMAND:
      // The low four bits of a WM_SYSCOMMAND code are used by the system, so they are masked off
      // before the comparison.
      if ((wParam & 0xFFF0) != SC_CLOSE) return FALSE;
      hide();
      return TRUE;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      if (header.code != NM_CUSTOMDRAW) return FALSE;
      // A dialog procedure returns a WM_NOTIFY result through DWLP_MSGRESULT; the TRUE it returns
      // only says the message was handled.
      SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, onCustomDraw(*reinterpret_cast<const NMCUSTOMDRAW*>(lParam)));
      return TRUE;
    }
    case WM_SETCURSOR: {
      // wParam is the window under the mouse: an I-beam is shown over the two fields and an arrow
      // everywhere else on the panel.
      const auto over = reinterpret_cast<HWND>(wParam);
      const bool field = over == findField || over == replaceField;
      SetCursor(LoadCursorW(nullptr, field ? IDC_IBEAM : IDC_ARROW));
      SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_DESTROY:
      onDestroy();
      // Returning FALSE leaves the default handling of WM_DESTROY in place.
      return FALSE;
    default:
      return FALSE;
  }
}
