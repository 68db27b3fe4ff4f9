#include "app/frame/KeyRouter.h"

#include <algorithm>
#include <utility>

#include "app/frame/FrameWindow.h"

namespace {

bool Pressed(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool Within(HWND outer, HWND window) { return outer && window && (window == outer || IsChild(outer, window)); }

bool KeyDown(const MSG& message) { return message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN; }

bool KeyUp(const MSG& message) { return message.message == WM_KEYUP || message.message == WM_SYSKEYUP; }

// The keys every control that takes text handles for itself.
bool EditingKey(WPARAM key) {
  switch (key) {
    case VK_DELETE: return !Pressed(VK_CONTROL) && !Pressed(VK_MENU);
    case 'C': case 'X': case 'V': case 'Z': case 'Y': case 'A': return Pressed(VK_CONTROL) && !Pressed(VK_MENU);
    default: return false;
  }
}

}  // namespace

KVKeyRouter::KVKeyRouter(KVFrameWindow& frame, HACCEL accelerators) : frame(frame), accelerators(accelerators) {
  frame.registerKeys(*this);
}

void KVKeyRouter::addFocusStop(std::function<HWND()> window, std::function<void()> focus) {
  stops.push_back({std::move(window), std::move(focus)});
}

void KVKeyRouter::keepKey(HWND pane, WPARAM key, bool withShift, std::function<void()> action) {
  keptKeys.push_back({pane, key, withShift, std::move(action)});
}

bool KVKeyRouter::handle(MSG& message) {
  if (paneOwnKey(message) || focusKey(message)) return true;
  if (!keptByFocusedControl(message) && TranslateAcceleratorW(frame.window, accelerators, &message)) return true;
  return dialogKey(message);
}

// F6 and Shift+F6 anywhere in the frame.
bool KVKeyRouter::focusKey(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_F6 || Pressed(VK_CONTROL) || Pressed(VK_MENU)) {
    return false;
  }
  if (!Within(frame.window, message.hwnd)) return false;
  moveFocus(!Pressed(VK_SHIFT));
  return true;
}

// From the place that holds the focus to the next shown one; from outside them all, forward
// to the first and backward to the last.
void KVKeyRouter::moveFocus(bool forward) {
  std::vector<std::pair<HWND, const FocusStop*>> shown;
  for (const FocusStop& stop : stops) {
    if (const HWND window = stop.window()) shown.emplace_back(window, &stop);
  }
  if (shown.empty()) return;
  const HWND focus = GetFocus();
  const auto current = std::find_if(shown.begin(), shown.end(), [&](const auto& s) { return Within(s.first, focus); });
  std::size_t next = 0;
  if (current != shown.end()) {
    const std::size_t at = static_cast<std::size_t>(current - shown.begin());
    next = forward ? (at + 1) % shown.size() : (at + shown.size() - 1) % shown.size();
  } else if (!forward) {
    next = shown.size() - 1;
  }
  if (shown[next].second->focus) {
    shown[next].second->focus();
  } else {
    SetFocus(shown[next].first);
  }
}

bool KVKeyRouter::paneOwnKey(const MSG& message) {
  if (KeyUp(message) && releaseToSwallow == message.wParam &&
      std::any_of(keptKeys.begin(), keptKeys.end(), [&](const KeptKey& k) { return k.pane == message.hwnd; })) {
    releaseToSwallow = 0;
    return true;
  }
  if (!KeyDown(message)) return false;
  for (const KeptKey& kept : keptKeys) {
    if (kept.pane == message.hwnd && kept.key == message.wParam && (!kept.withShift || Pressed(VK_SHIFT))) {
      releaseToSwallow = message.wParam;
      kept.action();
      return true;
    }
  }
  return false;
}

// The editing keys act where the focus is. A floating window keeps F4 as well: the property
// grid opens a choice row's list with it.
bool KVKeyRouter::keptByFocusedControl(const MSG& message) const {
  if (!KeyDown(message) || inDocument(message.hwnd)) return false;
  const bool floating = message.hwnd && GetAncestor(message.hwnd, GA_ROOT) != frame.window;
  if (floating && message.wParam == VK_F4 && !Pressed(VK_CONTROL) && !Pressed(VK_MENU)) return true;
  return EditingKey(message.wParam);
}

// The active document's editor, the find panel over it excepted, or the frame itself, which
// passes the focus on to the document.
bool KVKeyRouter::inDocument(HWND window) const {
  if (window == frame.window) return true;
  const DocumentRecord* document = frame.activeDocument();
  const HWND editor = document && document->editor ? document->editor->editorWindow : nullptr;
  return Within(editor, window) && !Within(frame.findPanelWindow(), window);
}

// Tab, Enter and Escape in the find panel and in the editors that are forms.
bool KVKeyRouter::dialogKey(MSG& message) const {
  if (const HWND panel = frame.findPanelWindow();
      panel && Within(panel, message.hwnd) && IsDialogMessageW(panel, &message)) {
    return true;
  }
  const HWND navigation = frame.dialogNavigationWindow();
  return navigation && IsDialogMessageW(navigation, &message);
}
