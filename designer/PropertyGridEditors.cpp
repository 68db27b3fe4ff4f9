// The property grid's editors: the text box, the drop-down button and its list, the keys
// that move between rows, the commit of a value, the refusal of text the file cannot hold,
// and the font dialog.
#include "designer/PropertyGrid.h"

#include <commctrl.h>
#include <commdlg.h>

#include "common/Text.h"
#include "designer/SystemLogFont.h"
#include "designer/WindowEditor.h"

namespace {

// The grid keeps its values as UTF-8; they are turned into UTF-16 before they reach the window.
void SetText(HWND control, const std::string& text) {
  SetWindowTextW(control, kvtext::Utf8ToWide(text).c_str());
}

// Puts an empty selection after the last character; the length is in UTF-16 units, so "abc" gives
// the selection 3,3.
void CaretToEnd(HWND edit) {
  const int length = GetWindowTextLengthW(edit);
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(length), length);
}

// GetKeyState is negative while the key is down as of the message being handled, not at the moment
// of the call.
bool ShiftHeld() { return GetKeyState(VK_SHIFT) < 0; }

// Whether the record, with the font chosen, can still be written to the dialog window file.
bool FontStorable(const KVControlRecord& record, const KVLogFont& font, int pointSize) {
  // The test works on a copy, so the shown record changes only once the font is known to fit.
  KVControlRecord candidate = record;
  kvproperties::SetChosenFont(candidate, font, pointSize);
  if (font.faceName.empty() || !KVWinFile::StorableText(candidate.fontLabel) ||
      !KVWinFile::StorableText(candidate.fontData)) {
    return false;
  }
  std::string line;
  // Only a control is written as a line of its own; the window's font needs only the label and
  // data checks above.
  return candidate.kind == "Window" || KVWinFile::FormatControlLine(candidate, line).ok;
}

}  // namespace

// Each editor carries its id, and EditorProc later reads that id back to tell the three editors
// apart.
void KVPropertyGrid::createEditors() {
  editBoxWindow = CreateWindowExW(0, L"Edit", L"", 0x44010080, 0, 0, 0, 0, window,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditBoxId)), instance, nullptr);
  choiceButtonWindow = CreateWindowExW(0, L"ComboBox", L"", 0x44000003, 0, 0, scale(17), scale(15), window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(kChoiceButtonId)), instance,
                                       nullptr);
  choiceListWindow = CreateWindowExW(0, L"ListBox", L"", 0x44800001, 0, 0, 0, 0, window,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(kChoiceListId)), instance, nullptr);
  // Every editor that was made gets the framework font and is subclassed with this grid as its
  // reference data; a failed creation is skipped.
  for (HWND editor : {editBoxWindow, choiceButtonWindow, choiceListWindow}) {
    if (!editor) continue;
    SendMessageW(editor, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetWindowSubclass(editor, EditorProc, static_cast<UINT_PTR>(GetDlgCtrlID(editor)),
                      reinterpret_cast<DWORD_PTR>(this));
  }
  // A wParam of -1 sets the height of the combo box's selection field, which is all that is shown
  // of it here.
  SendMessageW(choiceButtonWindow, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), scale(12));
  {
    // Measures the framework font's line height in the text box's DC for placeEditors; if
    // GetTextMetricsW fails, textHeight stays 0 and the box is not lowered.
    const kvwin::WindowDc dc(editBoxWindow);
    const kvwin::Selection text(dc.get(), font);
    TEXTMETRICW metrics = {};
    if (GetTextMetricsW(dc.get(), &metrics)) textHeight = metrics.tmHeight;
  }
  // List items are as tall as grid rows, which toggleList relies on when it sizes the list at
  // choices times rowPixels.
  SendMessageW(choiceListWindow, LB_SETITEMHEIGHT, 0, rowPixels);

  // The refusal is a tracking balloon that showRefusal places by hand under the text box.
  refusalTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_BALLOON,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, instance,
                               nullptr);
  // A single tool is keyed by the text box's handle; showRefusal and hideRefusal find it by the
  // same window and id.
  if (refusalTip) {
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(editBoxWindow);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(refusalTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Setting a maximum width lets a long reason wrap over several lines.
    SendMessageW(refusalTip, TTM_SETMAXTIPWIDTH, 0, scale(280));
  }
}

// Null when nothing is being edited, or when the row index is past the end of its group's rows.
KVPropertyRow* KVPropertyGrid::editedRow() const {
  if (!editing || editing.row >= static_cast<int>(editing.group->rows.size())) return nullptr;
  return &editing.group->rows[static_cast<std::size_t>(editing.row)];
}

// A click on the row already selected only reopens its editor; nothing is committed.
void KVPropertyGrid::select(Group& group, int row) {
  if (activeGroup == &group && group.selectedRow == row) {
    openEditor();
    return;
  }
  // The commit goes to the old row, because editing still points there; hideEditors then clears
  // editing.
  commit();
  hideEditors();
  // The old row is only invalidated here; it is drawn later, after selectedRow has been cleared,
  // so it comes out unselected.
  if (activeGroup && activeGroup->selectedRow >= 0) {
    repaintRow(*activeGroup, activeGroup->selectedRow);
    activeGroup->selectedRow = -1;
  }
  activeGroup = &group;
  group.selectedRow = row;
  repaintRow(group, row);

  // Keep the row in sight: the client area scrolls until the row is in it.
  RECT rowArea = rowRect(group, row);
  MapWindowPoints(group.panel, window, reinterpret_cast<POINT*>(&rowArea), 2);
  RECT client = {};
  GetClientRect(window, &client);
  int by = 0;
  // by is negative for a row above the client area and positive for one below it; e.g. a row
  // ending at 320 in a client area 300 high gives by = 20.
  if (rowArea.top < 0) by = rowArea.top;
  if (rowArea.bottom > client.bottom) by = rowArea.bottom - client.bottom;
  if (by != 0) {
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    GetScrollInfo(window, SB_VERT, &info);
    const int before = info.nPos;
    info.nPos += by;
    // SetScrollInfo may clamp the position, so the position is read back and the scroll uses the
    // real change: from 100 to 120, the contents move up by 20.
    SetScrollInfo(window, SB_VERT, &info, TRUE);
    GetScrollInfo(window, SB_VERT, &info);
    ScrollWindow(window, 0, before - info.nPos, nullptr, nullptr);
    UpdateWindow(window);
  }
  // ScrollWindow with null rectangles also moves the child panels, so placeEditors maps the row at
  // its new place.
  openEditor();
}

void KVPropertyGrid::openEditor() {
  if (!activeGroup || activeGroup->selectedRow < 0) return;
  // Clears editing too; it is set again below only for an enabled row.
  hideEditors();
  const KVPropertyRow& row = activeGroup->rows[static_cast<std::size_t>(activeGroup->selectedRow)];
  if (!row.enabled) {
    // Nothing to edit; the panel keeps the keyboard so that Tab goes on.
    SetFocus(activeGroup->panel);
    return;
  }
  // From here on, commits go to this row, whatever is selected later.
  editing = {activeGroup, activeGroup->selectedRow};
  placeEditors();
  // A Text row gets the text box; every other kind of editor gets the drop-down button.
  if (row.editor == KVRowEditor::Text) {
    SetText(editBoxWindow, row.value);
    // lastGoodText is the text onEditChange puts back when a keystroke is refused.
    lastGoodText = row.value;
    CaretToEnd(editBoxWindow);
    SetWindowPos(editBoxWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetFocus(editBoxWindow);
  } else {
    SetWindowPos(choiceButtonWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetFocus(choiceButtonWindow);
  }
}

// The open editor over its row: the text box over the value cell, the button at the row's
// right end.
void KVPropertyGrid::placeEditors() {
  // Does nothing while no row is being edited.
  if (!editing) return;
  RECT area = rowRect(*editing.group, editing.row);
  MapWindowPoints(editing.group->panel, window, reinterpret_cast<POINT*>(&area), 2);
  // The box's text sits on the same line as the value drawn in the cell.
  const int drop = textHeight > 0 && textHeight < rowPixels ? (rowPixels - textHeight) / 2 : 0;
  SetWindowPos(editBoxWindow, nullptr, area.left + nameColumn + 2, area.top + drop, valueWidth - 1,
               rowPixels - 1 - drop, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(choiceButtonWindow, nullptr, area.left + panelWidth - scale(17), area.top - 1, scale(17), scale(15),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// editing is cleared before anything is hidden, so any focus-loss commit that follows finds no
// row; text typed but not committed is dropped.
void KVPropertyGrid::hideEditors() {
  editing = {};
  suppressCommit = true;
  if (choiceListWindow) ShowWindow(choiceListWindow, SW_HIDE);
  if (editBoxWindow) ShowWindow(editBoxWindow, SW_HIDE);
  if (choiceButtonWindow) ShowWindow(choiceButtonWindow, SW_HIDE);
  suppressCommit = false;
  // The refusal tip belongs to the text box, so it goes away along with it.
  hideRefusal();
}

void KVPropertyGrid::dropEdit() { hideEditors(); }

bool KVPropertyGrid::commit() {
  KVPropertyRow* row = editedRow();
  // Only text rows commit here; a choice commits through closeList.
  if (!row || !row->enabled || row->editor != KVRowEditor::Text || !showing) return false;
  const std::string value = getWindowText(editBoxWindow);
  // CommitRefusal judges the whole value; when it refuses, the box shows the row's value again and
  // neither the row nor the record changes.
  const std::string reason = kvproperties::CommitRefusal(*showing, row->label, value);
  if (!reason.empty()) {
    SetText(editBoxWindow, row->value);
    lastGoodText = row->value;
    CaretToEnd(editBoxWindow);
    showRefusal(reason);
    return false;
  }
  return commitValue(*editing.group, editing.row, value);
}

bool KVPropertyGrid::commitValue(Group& group, int rowIndex, const std::string& value) {
  KVPropertyRow& row = group.rows[static_cast<std::size_t>(rowIndex)];
  // The same value again is a no-op that returns false, so the record and the designer are left
  // untouched.
  if (value == row.value || !showing) return false;
  row.value = value;
  KVControlRecord* record = showing;
  kvproperties::Set(*record, row.label, value);
  // The caption is also shown live, as Set left it in the record: on the design window for the
  // Window record, on the control's own window otherwise.
  if (row.label == "Caption") {
    HWND shows = static_cast<HWND>(record->platformWindow);
    if (record->kind == "Window" && designer) shows = designer->designWindowHandle();
    if (shows) SetText(shows, record->caption);
  }
  if (designer) designer->applyRecord(record);
  // A change can show elsewhere: Multiline greys two rows, a font sets a combo box's height.
  if (showing == record) updateValues(*record);
  repaintRow(group, rowIndex);
  return true;
}

void KVPropertyGrid::moveRow(bool forward) {
  if (!activeGroup || activeGroup->selectedRow < 0) {
    // With no row selected, no row moves; a message is posted to the grid's own window instead.
    PostMessageW(window, WM_APP + 1, 0, 0);
    return;
  }
  // The value is committed before the selection leaves. The select call below commits again, but
  // by then the box's text matches the row's value, so that second commit changes nothing.
  commit();
  int index = groupIndex(*activeGroup);
  int row = activeGroup->selectedRow + (forward ? 1 : -1);
  Group* target = activeGroup;
  // Empty groups are stepped over. For example, with A (3 rows), B (0) and C (2), going forward
  // from A's row 2 lands on C's row 0, and going back from C's row 0 lands on A's row 2.
  while (row < 0 || row >= static_cast<int>(target->rows.size())) {
    index += forward ? 1 : -1;
    if (index < 0 || index >= static_cast<int>(groups.size())) {
      openEditor();  // the first or last row keeps its editor
      return;
    }
    target = groups[static_cast<std::size_t>(index)].get();
    row = forward ? 0 : static_cast<int>(target->rows.size()) - 1;
  }
  // A closed group is opened so that the row being selected can be seen.
  if (!target->expanded) toggleGroup(*target);
  select(*target, row);
}

void KVPropertyGrid::toggleList() {
  // A list that is already open closes without committing.
  if (IsWindowVisible(choiceListWindow)) {
    closeList(false);
    return;
  }
  const KVPropertyRow* row = editedRow();
  if (!row || row->editor != KVRowEditor::Choice) return;
  SendMessageW(choiceListWindow, LB_RESETCONTENT, 0, 0);
  int current = -1;
  for (std::size_t i = 0; i < row->choices.size(); ++i) {
    SendMessageW(choiceListWindow, LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(kvtext::Utf8ToWide(row->choices[i]).c_str()));
    // The row's current value becomes the list's selection; a value that is not among the choices
    // selects the first entry.
    if (row->choices[i] == row->value) current = static_cast<int>(i);
  }
  SendMessageW(choiceListWindow, LB_SETCURSEL, static_cast<WPARAM>(current < 0 ? 0 : current), 0);
  RECT button = {};
  GetWindowRect(choiceButtonWindow, &button);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&button), 2);
  // For example, 4 choices with rowPixels 18 give a list 74 high.
  const int height = static_cast<int>(row->choices.size()) * rowPixels + 2;
  // Under the button, or above it when the grid has no room below.
  RECT client = {};
  GetClientRect(window, &client);
  // Above the button only if it fits there; otherwise below it, even when that is clipped. With
  // the client bottom at 300 and the button at 235 to 250, 250 + 74 > 300 and 235 - 74 = 161 >= 0,
  // so top = 161.
  const int top = button.bottom + height > client.bottom && button.top - height >= 0 ? button.top - height
                                                                                    : button.bottom;
  SetWindowPos(choiceListWindow, HWND_TOP, button.right - valueWidth, top, valueWidth, height, SWP_SHOWWINDOW);
  // The focus moves within the grid's own editors, so the focus loss that follows must commit
  // nothing.
  suppressCommit = true;
  SetFocus(choiceListWindow);
  suppressCommit = false;
}

void KVPropertyGrid::closeList(bool commitChoice) {
  if (!choiceListWindow || !IsWindowVisible(choiceListWindow)) return;
  // The selection is read before the list is hidden.
  const LRESULT chosen = SendMessageW(choiceListWindow, LB_GETCURSEL, 0, 0);
  const bool listHadFocus = GetFocus() == choiceListWindow;
  suppressCommit = true;
  ShowWindow(choiceListWindow, SW_HIDE);
  // The focus goes back to the button only if the list had it, so closing the list from elsewhere
  // does not take the focus.
  if (listHadFocus && IsWindowVisible(choiceButtonWindow)) SetFocus(choiceButtonWindow);
  suppressCommit = false;
  KVPropertyRow* row = editedRow();
  // Nothing is committed on a plain close, when no row is being edited, or when there is no
  // selection (LB_ERR is -1).
  if (!commitChoice || !row || chosen < 0 || chosen >= static_cast<LRESULT>(row->choices.size())) return;
  const std::string value = row->choices[static_cast<std::size_t>(chosen)];
  Group& group = *editing.group;
  const int index = editing.row;
  // The font row's choose-font entry opens the dialog rather than committing the entry's own text.
  if (row->label == kvproperties::kFontLabel && value == kvproperties::kChooseFont) {
    chooseFont(group, index);
  } else {
    commitValue(group, index, value);
  }
}

void KVPropertyGrid::onEditChange() {
  KVPropertyRow* row = editedRow();
  // refusing blocks the change notice that this function's own SetText raises.
  if (refusing || !row || !showing) return;
  const std::string text = getWindowText(editBoxWindow);
  // Refusal judges the text as it is being typed; CommitRefusal judges the value only when it is
  // committed.
  const std::string reason = kvproperties::Refusal(*showing, row->label, text);
  if (reason.empty()) {
    lastGoodText = text;
    hideRefusal();
    return;
  }
  // Put back the text before the keystroke or paste, with the caret where it was.
  DWORD caret = 0;
  SendMessageW(editBoxWindow, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
  // Moves the caret back by the number of characters added. For "ab" with "x" typed after "a", the
  // text becomes "axb" with the caret at 2, grown = 1, and the caret returns to 1. If the text
  // shrank, the caret stays where it is.
  const int grown = GetWindowTextLengthW(editBoxWindow) - static_cast<int>(kvtext::Utf8ToWide(lastGoodText).size());
  const int at = static_cast<int>(caret) - (grown > 0 ? grown : 0);
  refusing = true;
  SetText(editBoxWindow, lastGoodText);
  SendMessageW(editBoxWindow, EM_SETSEL, static_cast<WPARAM>(at < 0 ? 0 : at), at < 0 ? 0 : at);
  refusing = false;
  MessageBeep(MB_ICONWARNING);
  showRefusal(reason);
}

void KVPropertyGrid::onEditKey(WPARAM key) {
  KVPropertyRow* row = editedRow();
  switch (key) {
    case VK_RETURN:
      // Enter commits and keeps the editor on the same row; after a refusal the box holds the
      // restored value.
      commit();
      CaretToEnd(editBoxWindow);
      break;
    case VK_ESCAPE:
      // The first Escape puts back the shown value, but only if the text differs from it.
      if (row && getWindowText(editBoxWindow) != row->value) {
        SetText(editBoxWindow, row->value);
        lastGoodText = row->value;
        CaretToEnd(editBoxWindow);
        hideRefusal();
      } else if (owner) {
        // A second Escape gives the keyboard back to the document.
        SetActiveWindow(owner);
      }
      break;
    // Tab, Shift+Tab and the arrows all go through moveRow, which commits first.
    case VK_TAB: moveRow(!ShiftHeld()); break;
    case VK_DOWN: moveRow(true); break;
    case VK_UP: moveRow(false); break;
    default: break;
  }
}

// Returns true when the key was handled, and EditorProc then swallows it.
bool KVPropertyGrid::onChoiceKey(WPARAM key, bool system) {
  if (system) {
    // Of the system keys only Alt+Down and Alt+Up are taken; the rest get default handling.
    if (key != VK_DOWN && key != VK_UP) return false;
    toggleList();
    return true;
  }
  switch (key) {
    case VK_F4:
    case VK_RETURN:
    case VK_SPACE: toggleList(); return true;
    case VK_TAB: moveRow(!ShiftHeld()); return true;
    case VK_DOWN: moveRow(true); return true;
    case VK_UP: moveRow(false); return true;
    case VK_ESCAPE:
      if (owner) SetActiveWindow(owner);
      return true;
    default: return false;
  }
}

void KVPropertyGrid::chooseFont(Group& group, int rowIndex) {
  KVPropertyRow& row = group.rows[static_cast<std::size_t>(rowIndex)];
  if (!showing) return;
  KVControlRecord* record = showing;
  LOGFONTW chosen = {};
  CHOOSEFONTW dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = window;
  dialog.lpLogFont = &chosen;
  dialog.Flags = CF_SCREENFONTS | CF_FORCEFONTEXIST;
  KVLogFont current;
  // The dialog starts at the current font only when the record has a font other than the default
  // and its data parses; otherwise it opens empty.
  if (record->fontLabel != kvproperties::kDefaultFont && KVLogFont::Parse(record->fontData, current)) {
    chosen = kvdesigner::ToSystemLogFont(current);
    dialog.Flags |= CF_INITTOLOGFONTSTRUCT;
  }
  // ChooseFontW disables only its owner, the grid, so the frame is disabled for as long as the
  // dialog is open.
  if (owner) EnableWindow(owner, FALSE);
  const BOOL ok = ChooseFontW(&dialog);
  if (owner) EnableWindow(owner, TRUE);
  const KVLogFont font = kvdesigner::FromSystemLogFont(chosen);
  // showing is checked again, because the grid may have moved to another record while the dialog
  // was open.
  const bool storable = ok && showing == record && FontStorable(*record, font, dialog.iPointSize);
  if (!storable) {
    // On a cancel or a refusal, the row shows the record's font label again.
    row.value = record->fontLabel;
    repaintRow(group, rowIndex);
    // The error box appears only when a font was chosen but cannot be stored; a cancel is silent.
    if (ok && showing == record) {
      MessageBoxW(window, L"The chosen font cannot be stored in the dialog window file: its name or the control's "
                          L"line would be too long or hold a double quote.",
                  L"Properties", MB_OK | MB_ICONERROR);
    }
    return;
  }
  // The font goes to the record first, then the designer, then the rows, in the same order as
  // commitValue.
  kvproperties::SetChosenFont(*record, font, dialog.iPointSize);
  row.value = record->fontLabel;
  if (designer) designer->applyRecord(record);
  if (showing == record) updateValues(*record);
  repaintRow(group, rowIndex);
}

void KVPropertyGrid::showRefusal(const std::string& reason) {
  // The reason is kept even without a tip window, so refusal() still reports it.
  shownRefusal = reason;
  if (!refusalTip) return;
  const kvtext::WideString text = kvtext::Utf8ToWide(reason);
  TOOLINFOW tool = {};
  tool.cbSize = sizeof(tool);
  tool.hwnd = window;
  tool.uId = reinterpret_cast<UINT_PTR>(editBoxWindow);
  tool.lpszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(refusalTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  RECT box = {};
  GetWindowRect(editBoxWindow, &box);
  // GetWindowRect gives screen coordinates, which TTF_ABSOLUTE tracking expects; the tip is set 8
  // scaled pixels in from the box's bottom-left corner.
  SendMessageW(refusalTip, TTM_TRACKPOSITION, 0, MAKELPARAM(box.left + scale(8), box.bottom));
  SendMessageW(refusalTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void KVPropertyGrid::hideRefusal() {
  // Nothing happens when no reason is shown, so callers may call this freely.
  if (shownRefusal.empty()) return;
  shownRefusal.clear();
  if (!refusalTip) return;
  TOOLINFOW tool = {};
  tool.cbSize = sizeof(tool);
  tool.hwnd = window;
  tool.uId = reinterpret_cast<UINT_PTR>(editBoxWindow);
  SendMessageW(refusalTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

LRESULT CALLBACK KVPropertyGrid::EditorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                            DWORD_PTR self) try {
  auto* grid = reinterpret_cast<KVPropertyGrid*>(self);
  switch (message) {
    case WM_GETDLGCODE:
      // Asking for all keys keeps the dialog manager from taking Tab, Enter, Escape and the
      // arrows.
      return DLGC_WANTALLKEYS | DefSubclassProc(hwnd, message, wParam, lParam);
    case WM_CHAR:
      // Tab, Enter and Escape act as keys; as characters they would only beep.
      if (wParam == '\t' || wParam == '\r' || wParam == 27 || id == kChoiceButtonId) return 0;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const bool system = message == WM_SYSKEYDOWN;
      // The text box handles only these five plain keys itself; all other keys go to the Edit
      // control.
      if (id == kEditBoxId && !system &&
          (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_TAB || wParam == VK_UP || wParam == VK_DOWN)) {
        grid->onEditKey(wParam);
        return 0;
      }
      if (id == kChoiceButtonId && grid->onChoiceKey(wParam, system)) return 0;
      // In the list, Enter commits, Escape and F4 close without committing, Tab commits and then
      // moves to the next row, and the arrows are left to the list to move its selection.
      if (id == kChoiceListId && !system) {
        switch (wParam) {
          case VK_RETURN: grid->closeList(true); return 0;
          case VK_ESCAPE:
          case VK_F4: grid->closeList(false); return 0;
          case VK_TAB:
            grid->closeList(true);
            grid->moveRow(!ShiftHeld());
            return 0;
          default: break;
        }
      }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (id == kChoiceButtonId) {
        // The combo box is only the drop-down button; the list is the grid's own.
        grid->toggleList();
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (id == kChoiceListId) {
        // Default handling runs first, so the item under the mouse is selected before the list
        // closes and commits it.
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        grid->closeList(true);
        return result;
      }
      break;
    case WM_NCDESTROY:
      // The subclass is removed when the window is destroyed.
      RemoveWindowSubclass(hwnd, EditorProc, id);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
} catch (...) {
  // Unwinding through the system's frames is undefined; the control gets default handling.
  return DefSubclassProc(hwnd, message, wParam, lParam);
}
