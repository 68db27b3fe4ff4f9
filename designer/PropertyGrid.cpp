/*
 * Shows the properties of one control record in a floating, resizable window. The rows come from
 * kvproperties::RowsFor and are gathered by group name into groups in the order first seen. Each
 * group is an owner-drawn header static above a panel static, and both are subclassed by
 * GroupProc, which turns clicks and keys into toggling and row selection. show() rebuilds the
 * groups when the record's kind changes and otherwise only refreshes the values. layout() stacks
 * the headers and open panels against the scroll position. Pending edits are committed on focus
 * loss, on toggling and on the close box, and dropped when a record is shown.
 */
#include "designer/PropertyGrid.h"

#include <commctrl.h>

#include <algorithm>

#include "common/Text.h"
#include "designer/WinFile.h"

namespace {

constexpr UINT kActivateMessage = WM_APP + 1;

}  // namespace

KVPropertyGrid::KVPropertyGrid() {
  nameColumn = scale(150);
  rowPixels = scale(18);
  panelIndent = scale(15);
  minWidthExtra = scale(100);
}

KVPropertyGrid::~KVPropertyGrid() {
  if (refusalTip && IsWindow(refusalTip)) DestroyWindow(refusalTip);
}

bool KVPropertyGrid::createFloating(HWND frame) {
  owner = frame;
  nameColumn = scale(150);
  rowPixels = scale(18);
  // Created at the origin; placeFirstShow moves it beside the frame the first time it is shown.
  return createModeless(WS_EX_DLGMODALFRAME, WS_BORDER | WS_SYSMENU | WS_THICKFRAME, 0, 0, scale(300), scale(400),
                        frame);
}

void KVPropertyGrid::hide() {
  dropEdit();
  hideRefusal();
  // The window may not exist yet; isShown is cleared either way, so the next show makes it visible
  // again.
  if (window) ShowWindow(window, SW_HIDE);
  isShown = false;
}

void KVPropertyGrid::release(const KVWindowEditor* editor) {
  // Only the editor the grid currently serves can release it; null or another editor is ignored.
  if (!editor || designer != editor) return;
  hide();
  showing = nullptr;
  designer = nullptr;
}

void KVPropertyGrid::recordsRemade(KVControlRecord* selected) {
  // While hidden, the old record pointer is simply forgotten, and the next show starts from
  // scratch.
  if (isShown) {
    show(selected);
  } else {
    showing = nullptr;
  }
}

void KVPropertyGrid::show(KVControlRecord* record) {
  if (!record) {
    hide();
    return;
  }
  // The window is created on first need; without an owner or when creation fails, the record is
  // only remembered.
  if (!window && (!owner || !createFloating(owner))) {
    showing = record;
    return;
  }
  // The shown record may already be gone (the designer's list changed): nothing pending is
  // written to it.
  dropEdit();
  hideRefusal();
  // A hidden grid always rebuilds. The same kind keeps its groups, their open state and the
  // selection, and refreshes only the values and enabled flags.
  const bool sameKind = isShown && !groups.empty() && shownKind == record->kind;
  showing = record;
  shownKind = record->kind;
  if (sameKind) {
    updateValues(*record);
  } else {
    rebuild(*record);
  }
  // placeFirstShow clears firstShow, so the position is set once and later shows keep where the
  // window was moved.
  if (firstShow) placeFirstShow();
  // Shown without activation, so focus stays where it was.
  if (!isShown) ShowWindow(window, SW_SHOWNOACTIVATE);
  isShown = true;
}

void KVPropertyGrid::refreshGeometry(KVControlRecord* record) {
  // Another record, or none, takes the full show path; for the shown record only the X, Y, Width
  // and Height rows are refreshed.
  if (record != showing || !record) {
    show(record);
    return;
  }
  const std::vector<KVPropertyRow> rows = kvproperties::RowsFor(*record);
  for (const auto& group : groups) {
    for (std::size_t i = 0; i < group->rows.size(); ++i) {
      KVPropertyRow& row = group->rows[i];
      if (row.label != "X" && row.label != "Y" && row.label != "Width" && row.label != "Height") continue;
      for (const KVPropertyRow& fresh : rows) {
        if (fresh.label == row.label && fresh.group == row.group) row.value = fresh.value;
      }
      repaintRow(*group, static_cast<int>(i));
      // The open edit box is rewritten only when it lacks focus, so text being typed is not
      // overwritten; lastGoodText is kept in step with what it shows.
      if (editing.group == group.get() && editing.row == static_cast<int>(i) && GetFocus() != editBoxWindow) {
        SetWindowTextW(editBoxWindow, kvtext::Utf8ToWide(row.value).c_str());
        lastGoodText = row.value;
      }
    }
  }
}

void KVPropertyGrid::activate() {
  if (!window || !isShown) return;
  SetActiveWindow(window);
  SetForegroundWindow(window);
  // Posted, so onActivated runs after the activation itself has been handled.
  PostMessageW(window, kActivateMessage, 0, 0);
}

KVPropertyGrid::Group* KVPropertyGrid::findGroup(const std::string& name) const {
  for (const auto& group : groups) {
    if (group->name == name) return group.get();
  }
  return nullptr;
}

const KVPropertyRow* KVPropertyGrid::findRow(const std::string& groupName, const std::string& label) const {
  const Group* group = findGroup(groupName);
  if (!group) return nullptr;
  for (const KVPropertyRow& row : group->rows) {
    if (row.label == label) return &row;
  }
  return nullptr;
}

std::string KVPropertyGrid::selectedLabel() const {
  if (!activeGroup || activeGroup->selectedRow < 0) return {};
  // Gives the selection as "group/label", or an empty string when nothing is selected.
  return activeGroup->name + "/" + activeGroup->rows[static_cast<std::size_t>(activeGroup->selectedRow)].label;
}

bool KVPropertyGrid::selectRow(const std::string& groupName, const std::string& label) {
  Group* group = findGroup(groupName);
  if (!group) return false;
  for (std::size_t i = 0; i < group->rows.size(); ++i) {
    if (group->rows[i].label != label) continue;
    // A closed group is opened first, so the selected row is on screen; toggling commits any
    // pending edit.
    if (!group->expanded) toggleGroup(*group);
    select(*group, static_cast<int>(i));
    return true;
  }
  return false;
}

void KVPropertyGrid::onInitDialog() {
  SetWindowTextW(window, kvtext::Utf8ToWide(kTitle).c_str());
  LOGFONTW bold = {};
  GetObjectW(font, sizeof(bold), &bold);
  bold.lfWeight = FW_BOLD;
  headerFont.reset(CreateFontIndirectW(&bold));
  gridPen.reset(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE)));
  createEditors();
  // Focus rectangles are hidden until the keyboard is used.
  SendMessageW(window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
  onSize();
}

void KVPropertyGrid::onSize() {
  RECT client = {};
  GetClientRect(window, &client);
  // Panels start at panelIndent and leave one pixel; the value column is what the name column and
  // a one-pixel divider leave: at 300 wide with an indent of 15, the panel is 284 and the values
  // 133.
  panelWidth = client.right - panelIndent - 1;
  valueWidth = panelWidth - nameColumn - 1;
  for (const auto& group : groups) {
    RECT at = {};
    GetWindowRect(group->panel, &at);
    // Each panel keeps its position, converted from screen to client coordinates; only its width
    // and height change.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&at), 2);
    SetWindowPos(group->panel, nullptr, at.left, at.top, panelWidth, panelHeight(*group), SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(group->panel, nullptr, FALSE);
  }
  placeEditors();
}

void KVPropertyGrid::rebuild(const KVControlRecord& record) {
  // activeGroup points into groups, so it is cleared and the editors hidden before the group
  // windows are destroyed.
  hideEditors();
  activeGroup = nullptr;
  for (const auto& group : groups) {
    DestroyWindow(group->header);
    DestroyWindow(group->panel);
  }
  groups.clear();
  listHeight = 0;
  for (KVPropertyRow& row : kvproperties::RowsFor(record)) {
    Group* group = findGroup(row.group);
    if (!group) group = &addGroup(row.group);
    group->rows.push_back(std::move(row));
    listHeight += rowPixels + 1;
  }
  layout();
}

void KVPropertyGrid::updateValues(const KVControlRecord& record) {
  const std::vector<KVPropertyRow> rows = kvproperties::RowsFor(record);
  for (const auto& group : groups) {
    for (std::size_t i = 0; i < group->rows.size(); ++i) {
      KVPropertyRow& row = group->rows[i];
      for (const KVPropertyRow& fresh : rows) {
        // Rows are matched by group and label; a row with no fresh match keeps its old value.
        if (fresh.group == row.group && fresh.label == row.label) {
          row.value = fresh.value;
          row.enabled = fresh.enabled;
        }
      }
    }
    InvalidateRect(group->panel, nullptr, FALSE);
  }
}

KVPropertyGrid::Group& KVPropertyGrid::addGroup(const std::string& name) {
  auto group = std::make_unique<Group>();
  group->name = name;
  // SS_NOTIFY: without it a static control is transparent to hit-testing, and the clicks
  // on the boxes and rows would go to the grid behind them.
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_OWNERDRAW | SS_NOTIFY;
  // Both are created with no size; layout() places them.
  group->header = CreateWindowExW(0, L"Static", kvtext::Utf8ToWide(name).c_str(), style, 0, 0, 0, 0, window,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHeaderId)), instance, nullptr);
  group->panel = CreateWindowExW(0, L"Static", L"", style, 0, 0, 0, 0, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPanelId)), instance, nullptr);
  // The grid travels as the subclass data; GroupProc finds the group by window handle.
  SetWindowSubclass(group->header, GroupProc, 0, reinterpret_cast<DWORD_PTR>(this));
  SetWindowSubclass(group->panel, GroupProc, 0, reinterpret_cast<DWORD_PTR>(this));
  listHeight += rowPixels + 3;
  groups.push_back(std::move(group));
  return *groups.back();
}

int KVPropertyGrid::panelHeight(const Group& group) const {
  const int rows = static_cast<int>(group.rows.size());
  // Each row takes rowPixels plus a one-pixel line, without a line below the last: three rows of
  // 18 give 56.
  return rows > 0 ? (rowPixels + 1) * rows - 1 : 0;
}

int KVPropertyGrid::groupIndex(const Group& group) const {
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].get() == &group) return static_cast<int>(i);
  }
  return -1;
}

// Places every group below the one before it, as far as the content is scrolled, and sets
// the scroll extent to what the open groups take.
void KVPropertyGrid::layout() {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  GetScrollInfo(window, SB_VERT, &info);
  const int scrolledY = info.nPos;
  // Reset, so a failing call leaves a horizontal offset of 0 rather than the vertical one.
  info.nPos = 0;
  GetScrollInfo(window, SB_HORZ, &info);
  const int scrolledX = info.nPos;

  const kvwin::WindowDc dc(window);
  const kvwin::Selection bold(dc.get(), headerFont.get());
  // With rowPixels 18 and two groups, the first open with three rows: the first header at 1, its
  // panel at 21, the second header at 78, and listHeight 98 when the second is closed.
  int y = 1;
  int height = 0;
  for (const auto& group : groups) {
    const kvtext::WideString name = kvtext::Utf8ToWide(group->name);
    SIZE text = {};
    GetTextExtentPoint32W(dc.get(), name.c_str(), static_cast<int>(name.size()), &text);
    // The header is wide enough for its box, scale(23), plus its name measured in the bold header
    // font.
    SetWindowPos(group->header, nullptr, 1 - scrolledX, y - scrolledY, scale(23) + text.cx, rowPixels,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    y += rowPixels + 2;
    height += rowPixels + 2;
    SetWindowPos(group->panel, nullptr, panelIndent - scrolledX, y - scrolledY, panelWidth, panelHeight(*group),
                 SWP_NOZORDER | SWP_NOACTIVATE | (group->expanded ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (group->expanded) {
      y += panelHeight(*group) + 1;
      height += panelHeight(*group) + 1;
    }
    InvalidateRect(group->header, nullptr, FALSE);
  }
  listHeight = height + 1;
  contentWidth = minWidthExtra;
  contentHeight = listHeight;
  updateScrollBars();
  placeEditors();
}

void KVPropertyGrid::toggleGroup(Group& group) {
  // The edit is committed before the editors go, so a value typed into a row being hidden is kept.
  commit();
  hideEditors();
  if (activeGroup == &group && group.expanded) {
    // The selection goes with the rows out of sight.
    group.selectedRow = -1;
    activeGroup = nullptr;
  }
  group.expanded = !group.expanded;
  layout();
  InvalidateRect(group.header, nullptr, FALSE);
}

// Beside the frame's right edge, but kept on the work area of the frame's monitor: over a
// maximised frame that edge is the screen's, and the close box would be off it.
void KVPropertyGrid::placeFirstShow() {
  // Cleared first, so a failure below is not retried on later shows.
  firstShow = false;
  RECT ownerRect = {};
  RECT own = {};
  if (!owner || !GetWindowRect(owner, &ownerRect) || !GetWindowRect(window, &own)) return;
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  // The grid's right edge goes 20 pixels past the frame's: with the frame's right at 1000 and a
  // width of 300, x is 720, clamped to 700 when the work area ends at 1000.
  int x = ownerRect.right - width + 20;
  int y = ownerRect.top + 40;
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    x = std::max<int>(std::min<int>(x, work.right - width), work.left);
    y = std::max<int>(std::min<int>(y, work.bottom - height), work.top);
  }
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void KVPropertyGrid::onHeaderMouse(Group& group, UINT message, POINT point) {
  // A click on the small box toggles the group; on the name, only a double-click does.
  const bool onBox = point.x >= scale(2) && point.x <= scale(10) && point.y >= scale(5) && point.y <= scale(13);
  const bool onText = point.x > scale(16) && point.y >= scale(3) && point.y <= scale(15);
  if (onBox || (message == WM_LBUTTONDBLCLK && onText)) toggleGroup(group);
}

void KVPropertyGrid::onPanelMouse(Group& group, POINT point) {
  // The top pixel line selects nothing; with rowPixels 18, y from 19 to 37 is row 1.
  if (point.y <= 1) return;
  const int row = point.y / (rowPixels + 1);
  if (row < 0 || row >= static_cast<int>(group.rows.size())) return;
  select(group, row);
}

LRESULT CALLBACK KVPropertyGrid::GroupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR self) try {
  auto* grid = reinterpret_cast<KVPropertyGrid*>(self);
  Group* group = nullptr;
  for (const auto& candidate : grid->groups) {
    if (candidate->header == hwnd || candidate->panel == hwnd) group = candidate.get();
  }
  // A handle that belongs to no group gets default handling.
  if (!group) return DefSubclassProc(hwnd, message, wParam, lParam);
  // Cast through short, so points left of or above the window come out negative.
  const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (hwnd == group->header) {
        grid->onHeaderMouse(*group, message, point);
      } else {
        grid->onPanelMouse(*group, point);
      }
      return 0;
    case WM_GETDLGCODE:
      // The panel asks for every key, so the dialog manager hands it Tab and the arrows instead of
      // moving focus itself.
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      // A greyed row keeps the keyboard on its panel, so that Tab goes on from there.
      if (hwnd == group->panel) {
        switch (wParam) {
          // GetKeyState is negative while Shift is down, so Tab moves forward and Shift+Tab back.
          case VK_TAB: grid->moveRow(GetKeyState(VK_SHIFT) >= 0); return 0;
          case VK_DOWN: grid->moveRow(true); return 0;
          case VK_UP: grid->moveRow(false); return 0;
          default: break;
        }
      }
      break;
    case WM_CHAR:
      return 0;
    case WM_NCDESTROY:
      // Removed on the last message the window gets, so the subclass never outlives it.
      RemoveWindowSubclass(hwnd, GroupProc, 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
} catch (...) {
  // Unwinding through the system's frames is undefined; the control gets default handling.
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

INT_PTR KVPropertyGrid::dialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      onInitDialog();
      return TRUE;
    case WM_SIZE:
      onSize();
      return TRUE;
    case WM_GETMINMAXINFO:
      limitTracking(*reinterpret_cast<MINMAXINFO*>(lParam));
      return TRUE;
    case WM_DRAWITEM:
      drawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_MOUSEWHEEL:
      onMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return TRUE;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // The editors moved with the content; the drop-down list closes rather than float.
      if (lParam == 0) closeList(false);
      return FALSE;
    case WM_COMMAND:
      return onCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_ACTIVATE:
      // With no row selected, activation selects one once it has been handled.
      if (LOWORD(wParam) != WA_INACTIVE && !activeGroup) PostMessageW(window, kActivateMessage, 0, 0);
      return FALSE;
    case kActivateMessage:
      onActivated();
      return TRUE;
    default:
      return FALSE;
  }
}

void KVPropertyGrid::limitTracking(MINMAXINFO& limits) const {
  limits.ptMinTrackSize.x = scale(50) + minWidthExtra;
  limits.ptMinTrackSize.y = scale(150);
}

// Three lines a notch, as the system's list controls scroll.
void KVPropertyGrid::onMouseWheel(int delta) {
  // Partial notches are dropped by the division; a delta of 240 is two notches and six SB_LINEUP
  // messages, while a negative delta scrolls down.
  const int notches = delta / WHEEL_DELTA;
  for (int i = 0; i < 3 * (notches < 0 ? -notches : notches); ++i) {
    SendMessageW(window, WM_VSCROLL, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  }
}

bool KVPropertyGrid::onCommand(int id, int code) {
  switch (id) {
    case IDCANCEL:
      // The close box: a pending edit is kept, then the grid hides until shown again.
      commit();
      hide();
      return true;
    case kEditBoxId:
      if (code == EN_CHANGE) onEditChange();
      if (code == EN_KILLFOCUS) {
        // suppressCommit skips one commit only and is cleared right after.
        if (!suppressCommit) commit();
        suppressCommit = false;
        hideRefusal();
      }
      return true;
    case kChoiceListId:
      if (code == LBN_KILLFOCUS && IsWindowVisible(choiceListWindow)) {
        // The list closes keeping its choice unless a commit was suppressed.
        closeList(!suppressCommit);
        suppressCommit = false;
      }
      return true;
    default:
      return false;
  }
}

// The grid became active: the editor of the selected row opens, or the first row of the first
// group that has rows is selected (its group opened).
void KVPropertyGrid::onActivated() {
  // With a row selected, its editor opens; otherwise the first group with rows is opened and its
  // first row selected, and a grid without rows does nothing.
  if (activeGroup) {
    openEditor();
    return;
  }
  for (const auto& group : groups) {
    if (group->rows.empty()) continue;
    if (!group->expanded) toggleGroup(*group);
    select(*group, 0);
    return;
  }
}
