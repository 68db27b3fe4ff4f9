#include "app/frame/KeyRouter.h"

#include <algorithm>
#include <vector>

#include "app/frame/FrameWindow.h"
#include "editing/OutputPane.h"
#include "project/ProjectTree.h"

namespace {

bool Pressed(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool Within(HWND outer, HWND window) { return outer && window && (window == outer || IsChild(outer, window)); }

bool KeyDown(const MSG& message) { return message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN; }

// The keys every control that takes text handles for itself.
bool EditingKey(WPARAM key) {
  switch (key) {
    case VK_DELETE: return !Pressed(VK_CONTROL) && !Pressed(VK_MENU);
    case 'C': case 'X': case 'V': case 'Z': case 'Y': case 'A': return Pressed(VK_CONTROL) && !Pressed(VK_MENU);
    default: return false;
  }
}

}  // namespace

bool KVKeyRouter::handle(MSG& message) {
  if (treeMenuKey(message) || paneKey(message)) return true;
  if (!keptByFocusedControl(message) && TranslateAcceleratorW(frame.window, accelerators, &message)) return true;
  return dialogKey(message);
}

// F6 and Shift+F6 anywhere in the frame.
bool KVKeyRouter::paneKey(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_F6 || Pressed(VK_CONTROL) || Pressed(VK_MENU)) {
    return false;
  }
  if (!Within(frame.window, message.hwnd)) return false;
  moveFocusAmongPanes(!Pressed(VK_SHIFT));
  return true;
}

// The project tree, the active document and the output pane when it is shown, in this order.
void KVKeyRouter::moveFocusAmongPanes(bool forward) {
  std::vector<HWND> panes = {frame.projectTree().treeView()};
  DocumentRecord* document = frame.activeDocument();
  if (document && document->editor) panes.push_back(document->editor->editorWindow);
  if (frame.output().visible) panes.push_back(frame.output().listControl());
  const HWND focus = GetFocus();
  const auto current = std::find_if(panes.begin(), panes.end(), [&](HWND pane) { return Within(pane, focus); });
  std::size_t next = 0;
  if (current != panes.end()) {
    const std::size_t at = static_cast<std::size_t>(current - panes.begin());
    next = forward ? (at + 1) % panes.size() : (at + panes.size() - 1) % panes.size();
  } else if (!forward) {
    next = panes.size() - 1;
  }
  if (document && document->editor && panes[next] == document->editor->editorWindow) {
    frame.activateDocument(document, -1, -1);
  } else {
    SetFocus(panes[next]);
  }
}

// Shift+F10 and the menu key open the tree's context menu at its selected node. The key's
// release is kept from the tree too, which would otherwise open the menu once more or, for
// F10, enter the menu bar.
bool KVKeyRouter::treeMenuKey(const MSG& message) {
  const HWND treeView = frame.projectTree().treeView();
  if (message.hwnd != treeView) return false;
  const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
  if (up && releaseToSwallow == message.wParam) {
    releaseToSwallow = 0;
    return true;
  }
  const bool menuKey = message.wParam == VK_APPS || (message.wParam == VK_F10 && Pressed(VK_SHIFT));
  if (!KeyDown(message) || !menuKey) return false;
  releaseToSwallow = message.wParam;
  SendMessageW(frame.projectTree().window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(treeView), -1);
  return true;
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
