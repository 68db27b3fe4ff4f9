/*
 * The output pane is a child dialog of the frame. It holds a read-only Scintilla text that
 * collects appended output, a header band with an "Output" caption and a close button, and a drag
 * zone along its top edge that resizes the pane. Window messages reach their handlers through
 * dialogProc, and every Scintilla request goes through call. Resizing runs beginDrag, then
 * moveDrag for each mouse move, then endDrag or cancelDrag: these share the drag state and the
 * mouse capture, and draw an inverted bar on the parent window. Double-clicking a result line or
 * pressing Enter on it opens the named document through the host, and currentHit records where
 * openNextHit continues from.
 */
#include "editing/OutputPane.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>

#include "ui/ButtonStrip.h"
#include "editing/ResultLine.h"
#include "resources/ResourceIds.h"

namespace {

constexpr int kCellSize = kvwin::kButtonCellSize;
constexpr int kCellCount = 4;
// White is the colour TransparentBlt leaves out of the button bitmap, and also the fill behind a
// hovered close button.
constexpr COLORREF kTransparent = RGB(255, 255, 255);
constexpr COLORREF kHoverFrame = RGB(240, 140, 30);
// The drag bar is this many pixels tall, not scaled.
constexpr int kBarHeight = 4;


// A device context of the frame's whole client area, children included, for the drag bar.
class UnclippedDc {
public:
  // The DC is released only if GetDCEx gave one, so a failed request releases nothing.
  explicit UnclippedDc(HWND window) : window(window), dc(GetDCEx(window, nullptr, DCX_CACHE)) {}
  ~UnclippedDc() {
    if (dc) ReleaseDC(window, dc);
  }
  UnclippedDc(const UnclippedDc&) = delete;
  UnclippedDc& operator=(const UnclippedDc&) = delete;
  HDC get() const { return dc; }

private:
  HWND window;
  HDC dc;
};

// A cross of two-pixel diagonals in box, and an orange frame around it when hovered: the
// button's picture when the bitmap is missing.
void DrawCrossShape(HDC dc, const RECT& box, bool hovered) {
  const int size = box.right - box.left;
  // Inset and pen width grow with the box: a box of kCellSize pixels gets an inset of 4 and a pen
  // of 2, and a box twice that size gets 8 and 4.
  const int inset = MulDiv(4, size, kCellSize);
  const kvwin::Pen pen(CreatePen(PS_SOLID, MulDiv(2, size, kCellSize), RGB(0, 0, 0)));
  const kvwin::Selection selection(dc, pen.get());
  MoveToEx(dc, box.left + inset, box.top + inset, nullptr);
  LineTo(dc, box.right - inset, box.bottom - inset);
  MoveToEx(dc, box.right - inset - 1, box.top + inset, nullptr);
  LineTo(dc, box.left + inset - 1, box.bottom - inset);
  if (!hovered) return;
  const kvwin::Brush frame(CreateSolidBrush(kHoverFrame));
  FrameRect(dc, &box, frame.get());
}

}  // namespace

KVOutputDialog::KVOutputDialog(KVDocumentHost& documentHost)
    : host(documentHost), headerBrush(CreateSolidBrush(RGB(132, 176, 210))), buttons(kvwin::LoadButtonStrip(IDB_TAB_BUTTONS, kCellCount)) {
  // A 50 % checkerboard: the bar inverts every other pixel, and inverting again erases it.
  const WORD rows[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
  // Monochrome bitmap rows are padded to 16 bits, so each of the 8 rows is one WORD.
  dragPattern.reset(CreateBitmap(8, 8, 1, 1, rows));
  dragBrush.reset(CreatePatternBrush(dragPattern.get()));
}

KVOutputDialog::~KVOutputDialog() {
  // A drag still running has a bar drawn on the parent and holds the capture, and cancelling it
  // removes both.
  if (drag.active) cancelDrag();
}

bool KVOutputDialog::createPane(HWND frameWindow, int x, int y, int width, int height) {
  // The pane's size is remembered because the drag code computes the new height from these values.
  paneWidth = width;
  paneHeight = height;
  return createModeless(0, WS_CHILD | WS_CLIPCHILDREN, x, y, width, height, frameWindow);
}

sptr_t KVOutputDialog::call(unsigned int message, uptr_t wParam, sptr_t lParam) const {
  // Without a direct function (before WM_INITDIALOG, or when getting it failed) every Scintilla
  // call does nothing and gives 0.
  return directFunction ? directFunction(directPointer, message, wParam, lParam) : 0;
}

void KVOutputDialog::onInitDialog() {
  // The size and place are temporary; onSize moves the text below the header.
  text = CreateWindowExW(0, L"Scintilla", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, kDragZone, 10, 10,
                         window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), instance, nullptr);
  if (!text) return;
  directFunction = reinterpret_cast<SciFnDirect>(SendMessageW(text, SCI_GETDIRECTFUNCTION, 0, 0));
  directPointer = static_cast<sptr_t>(SendMessageW(text, SCI_GETDIRECTPOINTER, 0, 0));
  if (!directFunction || !directPointer) {
    // Clearing the function turns every later call into a no-op, and the text is left
    // unconfigured.
    directFunction = nullptr;
    return;
  }
  configureText();
}

void KVOutputDialog::configureText() {
  // Escape and Enter arrive as typed characters: Escape hides the pane, Enter opens the hit.
  call(SCI_ASSIGNCMDKEY, SCK_ESCAPE, 0);
  call(SCI_ASSIGNCMDKEY, SCK_RETURN, 0);
  call(SCI_SETREADONLY, 1);
  // Only appends change the text: there is nothing to undo, and keeping it would grow.
  call(SCI_SETUNDOCOLLECTION, 0);
  call(SCI_SETMARGINS, 0);
  call(SCI_STYLESETFONT, STYLE_DEFAULT, reinterpret_cast<sptr_t>("Consolas"));
  call(SCI_STYLESETSIZE, STYLE_DEFAULT, 10);
  call(SCI_STYLESETBACK, STYLE_DEFAULT, RGB(255, 255, 255));
  call(SCI_STYLESETFORE, STYLE_DEFAULT, RGB(0, 0, 0));
  // The first argument 1 turns the custom selection colour on.
  call(SCI_SETSELBACK, 1, RGB(153, 201, 239));
  // The horizontal bar appears once a shown line is wider than the pane.
  call(SCI_SETSCROLLWIDTH, 1);
  call(SCI_SETSCROLLWIDTHTRACKING, 1);
}

void KVOutputDialog::append(const std::string& added) {
  // Scintilla refuses insertions while read-only, so the flag is lifted for the append and set
  // again afterwards.
  call(SCI_SETREADONLY, 0);
  call(SCI_ADDTEXT, added.size(), reinterpret_cast<sptr_t>(added.data()));
  // ADDTEXT leaves the caret after the added text, and scrolling the caret brings the new output
  // into view.
  call(SCI_SCROLLCARET);
  call(SCI_SETREADONLY, 1);
}

void KVOutputDialog::clear() {
  call(SCI_SETREADONLY, 0);
  call(SCI_CLEARALL);
  call(SCI_SETREADONLY, 1);
  // With no current hit, openNextHit starts again from the first line or the last, and lines open
  // without a search match.
  currentHit = -1;
  searchText.clear();
}

void KVOutputDialog::setSearch(const std::string& text, bool matchCase) {
  searchText = text;
  searchMatchCase = matchCase;
}

void KVOutputDialog::show() {
  // Both show and hide change the frame's layout, so each one asks the host to relayout.
  if (shown) return;
  ShowWindow(window, SW_SHOW);
  shown = true;
  host.relayout();
}

void KVOutputDialog::hide() {
  // The bar is erased and the capture released before the pane disappears.
  if (drag.active) cancelDrag();
  const HWND focus = GetFocus();
  const bool hadFocus = focus && (focus == window || IsChild(window, focus));
  ShowWindow(window, SW_HIDE);
  shown = false;
  setHover(false);
  // A hidden text would keep the keyboard and swallow what the user types; the frame passes
  // it on to the document.
  if (hadFocus && parent) SetFocus(parent);
  host.relayout();
}

void KVOutputDialog::onEraseBackground(HDC dc) {
  RECT band;
  GetClientRect(window, &band);
  // The drag zone is painted in the button face colour and the header band below it in the header
  // colour; the text child covers the rest.
  band.bottom = scale(kDragZone);
  FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
  band.top = band.bottom;
  band.bottom = scale(kHeaderHeight);
  FillRect(dc, &band, headerBrush.get());
}

void KVOutputDialog::onPaint() {
  const kvwin::PaintDc paint(window);
  const HDC dc = paint.get();
  drawCloseButton(dc);
  const kvwin::Selection selection(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT caption = {scale(4), scale(7), scale(100), scale(kHeaderHeight)};
  DrawTextW(dc, L"Output", -1, &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void KVOutputDialog::drawCloseButton(HDC dc) const {
  const int size = closeButton.right - closeButton.left;
  // The rectangle stays empty until the first onSize, and before that nothing is drawn.
  if (size <= 0) return;
  if (closeHover) {
    const kvwin::Brush white(CreateSolidBrush(kTransparent));
    FillRect(dc, &closeButton, white.get());
  } else {
    FillRect(dc, &closeButton, headerBrush.get());
  }
  if (!buttons) {
    DrawCrossShape(dc, closeButton, closeHover);
    return;
  }
  const kvwin::MemoryDc source(dc);
  const kvwin::Selection selection(source.get(), buttons.get());
  const int cell = closeHover ? 1 : 0;
  // Cell 1 is the hovered picture. At its native size it is copied as it is, and otherwise
  // TransparentBlt scales the cell to size and leaves white out so the header shows through.
  if (closeHover && size == kCellSize) {
    BitBlt(dc, closeButton.left, closeButton.top, size, size, source.get(), cell * kCellSize, 0, SRCCOPY);
  } else {
    TransparentBlt(dc, closeButton.left, closeButton.top, size, size, source.get(), cell * kCellSize, 0, kCellSize,
                   kCellSize, kTransparent);
  }
}

void KVOutputDialog::onSize(int newWidth, int newHeight) {
  paneWidth = newWidth;
  const int top = scale(7);
  // The button ends 3 scaled pixels from the right edge: with no scaling, a 300-pixel pane gives
  // left 281 and right 297.
  closeButton = {newWidth - scale(19), top, newWidth - scale(3), top + scale(kCellSize)};
  if (text) {
    const int textTop = scale(kHeaderHeight);
    // A pane no taller than the header gives the text zero height.
    MoveWindow(text, 0, textTop, newWidth, newHeight > textTop ? newHeight - textTop : 0, TRUE);
  }
  InvalidateRect(window, nullptr, TRUE);
}

void KVOutputDialog::setHover(bool hover) {
  if (hover == closeHover) return;
  closeHover = hover;
  if (window) InvalidateRect(window, &closeButton, TRUE);
}

bool KVOutputDialog::onSetCursor() {
  POINT at;
  GetCursorPos(&at);
  ScreenToClient(window, &at);
  // The size cursor shows inside the drag zone, and anywhere while a drag is running; returning
  // false leaves the cursor to the default handling.
  if (at.y > scale(kDragZone) && !drag.active) return false;
  SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
  return true;
}

void KVOutputDialog::onMouseMove(int x, int y) {
  if (drag.active) {
    moveDrag(y);
    return;
  }
  if (y <= scale(kDragZone)) {
    SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
    setHover(false);
    return;
  }
  if (!tracking) {
    // One leave notice is requested per entry, and onMouseLeave clears the flag so the next move
    // asks again.
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window, 0};
    tracking = TrackMouseEvent(&track) != FALSE;
  }
  const POINT at = {x, y};
  setHover(PtInRect(&closeButton, at) != FALSE);
}

void KVOutputDialog::onMouseLeave() {
  tracking = false;
  setHover(false);
}

void KVOutputDialog::onLeftButtonDown(int y) {
  // Only a press inside the drag zone starts a drag; the close button reacts to the release
  // instead.
  if (y > scale(kDragZone) || drag.active) return;
  SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
  beginDrag(y);
}

void KVOutputDialog::onLeftButtonUp(int x, int y) {
  if (drag.active) {
    endDrag();
    return;
  }
  const POINT at = {x, y};
  if (shown && PtInRect(&closeButton, at)) hide();
}

int KVOutputDialog::frameY(int y) const {
  POINT at = {0, y};
  // The bar is drawn on the parent, so mouse positions are compared in parent coordinates.
  MapWindowPoints(window, parent, &at, 1);
  return at.y;
}

void KVOutputDialog::beginDrag(int y) {
  RECT pane;
  GetWindowRect(window, &pane);
  // The rectangle counts as two points, which converts it from screen coordinates into the
  // parent's client coordinates.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&pane), 2);
  drag.active = true;
  drag.startY = frameY(y);
  drag.startTop = pane.top;
  drag.proposed = {pane.left, pane.top, pane.left + paneWidth, pane.top + kBarHeight};
  SetCapture(window);
  drawBar(drag.proposed);
  // drawn records what is on the screen, so that the next inversion erases exactly that bar.
  drag.drawn = drag.proposed;
}

// The bar follows the mouse, no higher than the minimum top and no lower than leaves the pane
// its minimum height.
void KVOutputDialog::moveDrag(int y) {
  const int bottom = drag.startTop + paneHeight;
  // A pane already shorter, or higher, than allowed is not moved further the wrong way.
  const int lowest = std::max(bottom - scale(kMinimumHeight), drag.startTop);
  const int highest = std::min(minimumTop, drag.startTop);
  const int top = std::clamp(drag.startTop + frameY(y) - drag.startY, highest, lowest);
  if (top == drag.proposed.top) return;
  drag.proposed.top = top;
  drag.proposed.bottom = top + kBarHeight;
  // Inverting the old bar again erases it, and the new bar is then drawn.
  drawBar(drag.drawn);
  drawBar(drag.proposed);
  drag.drawn = drag.proposed;
}

void KVOutputDialog::endDrag() {
  const RECT proposed = drag.proposed;
  cancelDrag();
  if (proposed.top == drag.startTop) return;
  // The bottom edge stays put: startTop 300, height 200 and a new top of 250 give a height of 250.
  paneHeight = drag.startTop + paneHeight - proposed.top;
  MoveWindow(window, proposed.left, proposed.top, paneWidth, paneHeight, TRUE);
  host.relayout();
}

void KVOutputDialog::cancelDrag() {
  if (!drag.active) return;
  // active is cleared before ReleaseCapture, so the WM_CAPTURECHANGED it sends does not cancel the
  // drag a second time.
  drag.active = false;
  drawBar(drag.drawn);
  drag.drawn = {};
  if (GetCapture() == window) ReleaseCapture();
}

void KVOutputDialog::drawBar(const RECT& bar) const {
  // An empty rectangle, such as drawn after a cancel, draws nothing.
  if (IsRectEmpty(&bar) || !parent) return;
  const UnclippedDc dc(parent);
  if (!dc.get()) return;
  const kvwin::Selection selection(dc.get(), dragBrush.get());
  PatBlt(dc.get(), bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, PATINVERT);
}

void KVOutputDialog::onNotify(const NMHDR& header) {
  if (header.hwndFrom != text) return;
  const auto& notification = reinterpret_cast<const SCNotification&>(header);
  if (header.code == SCN_DOUBLECLICK) {
    openLine(notification.line);
  } else if (header.code == SCN_CHARADDED && notification.ch == '\r') {
    // Enter arrives as a typed '\r', and the line that holds the caret is opened.
    openLine(call(SCI_LINEFROMPOSITION, call(SCI_GETCURRENTPOS)));
  } else if (header.code == SCN_CHARADDED && notification.ch == 27 && shown) {
    hide();
  }
}

std::string KVOutputDialog::lineText(Sci_Position line) const {
  const sptr_t length = call(SCI_LINELENGTH, static_cast<uptr_t>(line));
  if (length <= 0) return {};
  // LINELENGTH counts the line end; one more byte is allocated for the call and cut off again, so
  // the text keeps its line-end characters.
  std::string content(static_cast<std::size_t>(length) + 1, '\0');
  call(SCI_GETLINE, static_cast<uptr_t>(line), reinterpret_cast<sptr_t>(content.data()));
  content.resize(static_cast<std::size_t>(length));
  return content;
}

// A line "name(n)..." opens the document called name at its line n, with the match selected
// when the line is a hit of the search; the pane selects the line, so that the user sees which
// hit F4 goes on from. Any other line does nothing.
bool KVOutputDialog::openLine(Sci_Position line) {
  const std::optional<kveditor::ResultPlace> place = kveditor::FindResultPlace(
      lineText(line), [this](const std::string& name) { return host.documentNamed(name) != nullptr; });
  if (!place) return false;
  currentHit = line;
  // The caret at the line's start keeps the start of every line in view.
  call(SCI_SETSEL, call(SCI_GETLINEENDPOSITION, line), call(SCI_POSITIONFROMLINE, line));
  DocumentRecord* record = host.documentNamed(place->name);
  // Result lines count from 1; a line number of 0 becomes -1 and opens the document without a
  // line.
  const int at = place->line > 0 ? static_cast<int>(place->line - 1) : -1;
  if (at >= 0 && !searchText.empty()) {
    host.openMatch(record, at, searchText, searchMatchCase);
  } else {
    host.openDocument(record, at, -1);
  }
  return true;
}

bool KVOutputDialog::openNextHit(bool forward) {
  const Sci_Position lines = call(SCI_GETLINECOUNT);
  const Sci_Position step = forward ? 1 : -1;
  const Sci_Position from = currentHit >= 0 && currentHit < lines ? currentHit : (forward ? -1 : lines);
  for (Sci_Position line = from + step; line >= 0 && line < lines; line += step) {
    if (openLine(line)) return true;
  }
  return false;
}

INT_PTR KVOutputDialog::dialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      onInitDialog();
      return TRUE;
    case WM_ERASEBKGND:
      onEraseBackground(reinterpret_cast<HDC>(wParam));
      // The result 1 tells the system the background has been erased.
      SetWindowLongPtrW(window, DWLP_MSGRESULT, 1);
      return TRUE;
    case WM_PAINT:
      onPaint();
      return TRUE;
    case WM_SIZE:
      onSize(LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_SETCURSOR:
      // Only the pane's own cursor is set here; for the text child, FALSE leaves its cursor to the
      // default handling.
      if (reinterpret_cast<HWND>(wParam) != window || !onSetCursor()) return FALSE;
      SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_MOUSEMOVE:
      onMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return TRUE;
    case WM_MOUSELEAVE:
      onMouseLeave();
      return TRUE;
    case WM_LBUTTONDOWN:
      onLeftButtonDown(GET_Y_LPARAM(lParam));
      return TRUE;
    case WM_LBUTTONUP:
      onLeftButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return TRUE;
    case WM_LBUTTONDBLCLK:
      if (drag.active) endDrag();
      return TRUE;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window ends the drag without resizing.
      if (drag.active && reinterpret_cast<HWND>(lParam) != window) cancelDrag();
      return TRUE;
    case WM_NOTIFY:
      onNotify(*reinterpret_cast<const NMHDR*>(lParam));
      return TRUE;
    default:
      return FALSE;
  }
}
