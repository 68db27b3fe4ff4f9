/*
 * Builds the version form as a scrolling dialog of six labels and nine edit boxes, fills it from
 * the version file and writes it back. WM_INITDIALOG builds the controls, sizes the scroll area
 * and only then loads the values. Edits mark the document modified only after that load, and save
 * reads every box back through kvversionform::Save. The clipboard, undo and delete commands act on
 * whichever of the editor's own boxes has the focus.
 */
#include "resedit/VersionEditor.h"

#include "common/Text.h"

namespace {

constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE;
constexpr DWORD kTextStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kNumberStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER;

constexpr const wchar_t* kLabels[] = {L"Version:", L"Company name:", L"File description:", L"Product name:",
                                      L"Copyright:", L"Original filename:"};
constexpr int kFirstRowY = 10;
constexpr int kRowStep = 25;

}  // namespace

bool KVVersionEditor::create(DocumentRecord* record, HWND parentWindow, int x, int y, int width, int height) {
  if (!createEditorWindow(*this, record, parentWindow, x, y, width, height)) {
    lastFailure = "the editor's window could not be created";
    return false;
  }
  return true;
}

INT_PTR KVVersionEditor::dialogProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      onInitDialog();
      // Returning 0 keeps the dialog manager from moving the focus after onInitDialog has already
      // put it in the first field.
      return 0;
    case WM_SHOWWINDOW:
      // When the editor is hidden, it remembers which child had the focus, so WM_SETFOCUS can put
      // it back, falling back to the first version number.
      if (!wParam) focusBack.remember(window);
      return 0;
    case WM_SETFOCUS:
      focusBack.restore(fields[0]);
      return 1;  // the focus is set already
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_CHANGE) {
        // EN_CHANGE also arrives for each SetWindowTextW in load; onFieldChanged ignores those.
        onFieldChanged();
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

void KVVersionEditor::onInitDialog() {
  editorWindow = window;
  dialogNavigation = 1;
  buildForm();
  contentWidth = scale(340);
  contentHeight = scale(165);
  updateScrollBars();
  SetFocus(fields[0]);
  load();
}

void KVVersionEditor::buildForm() {
  for (int row = 0; row < 6; ++row) {
    const HWND label = createChild(0, L"Static", kLabels[row], kLabelStyle, 10, kFirstRowY + row * kRowStep, 100, 20,
                                   window, kFirstLabelId + row);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  for (int i = 0; i < kvversionform::kFieldCount; ++i) {
    const bool number = i < kvversionform::kNumberCount;
    // The four number boxes share row 0, 55 apart, at x 115, 170, 225 and 280, each 50 wide. Each
    // text takes its own row: field 5 lands at y 10 + 2 x 25 = 60, beside the label of row 2,
    // "File description:".
    const int x = number ? 115 + 55 * i : 115;
    const int y = number ? kFirstRowY : kFirstRowY + (i - kvversionform::kNumberCount + 1) * kRowStep;
    fields[i] = createChild(0, L"Edit", L"", number ? kNumberStyle : kTextStyle, x, y, number ? 50 : 215, 20, window,
                            kFirstFieldId + i);
    SendMessageW(fields[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
}

std::string KVVersionEditor::path() const {
  // Empty when the editor has no document or the document has no item; Load and Save then get an
  // empty path.
  return document && document->item ? document->item->Path() : std::string();
}

void KVVersionEditor::load() {
  kvversionform::Values values;
  // unreadable receives a reason only for a file that exists but cannot be read or parsed; the
  // fields stay empty in either case.
  kvversionform::Load(path(), values, &unreadable);  // a missing file shows empty fields; saving makes it
  for (int i = 0; i < kvversionform::kFieldCount; ++i) {
    SetWindowTextW(fields[i], kvtext::Utf8ToWide(values[i]).c_str());
  }
  loaded = true;
}

void KVVersionEditor::onFieldChanged() {
  // Without the loaded check, the text that load itself sets would mark a freshly opened document
  // as modified.
  if (loaded) setModified(parent);
}

bool KVVersionEditor::save() {
  kvversionform::Values values;
  for (int i = 0; i < kvversionform::kFieldCount; ++i) values[i] = getWindowText(fields[i]);
  std::string why;
  // Save refuses a number outside 0 to 65535 or a file it cannot write; modified then stays set
  // and failure() gives the reason.
  if (!kvversionform::Save(path(), values, &why)) {
    lastFailure = why;
    return false;
  }
  lastFailure.clear();
  modified = 0;
  return true;
}

HWND KVVersionEditor::focusedField() const {
  const HWND focus = GetFocus();
  // Only a direct child of this editor counts, so the commands never reach a control of another
  // window.
  return focus && GetParent(focus) == window ? focus : nullptr;
}

void KVVersionEditor::sendToFocus(UINT message) {
  if (const HWND focus = focusedField()) SendMessageW(focus, message, 0, 0);
}

// The Delete key reaches the editor as the Edit menu's command; with nothing selected it
// takes the character after the caret, as it does in any field.
void KVVersionEditor::deleteSelection() {
  const HWND focus = focusedField();
  if (!focus) return;
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(focus, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // An empty selection is widened to the next character; at the end of the text the selection
  // stays empty and WM_CLEAR removes nothing.
  if (start == end) SendMessageW(focus, EM_SETSEL, start, start + 1);
  SendMessageW(focus, WM_CLEAR, 0, 0);
}
