// KVKeyRouter: what the message loop does with a message before it is dispatched. The frame's
// shortcuts are translated first, except the editing keys (Delete and Ctrl+C, X, V, Z, Y, A)
// while the focus is outside the active document: the project tree, the output pane, the find
// panel and the floating windows handle those themselves, so that no key acts on a document
// the user is not working in. F6 and Shift+F6 move the focus among the places the frame's panes
// registered, a pane's own keys go to the pane, and the find panel and the form-like editors
// get their dialog keys.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

class KVFrameWindow;

class KVKeyRouter {
public:
  // The frame registers its panes here.
  KVKeyRouter(KVFrameWindow& frame, HACCEL accelerators);

  // A place F6 visits, in the order added: window gives the pane's window (null while the pane
  // is hidden); focus, when given, gives it the keyboard instead of SetFocus.
  void addFocusStop(std::function<HWND()> window, std::function<void()> focus = {});
  // A key a pane keeps while it has the focus: its press runs action instead of any shortcut,
  // and its release is kept from the pane too. withShift asks for Shift held; otherwise Shift
  // does not matter.
  void keepKey(HWND pane, WPARAM key, bool withShift, std::function<void()> action);

  // True when the message was handled here; otherwise the caller translates and dispatches it.
  bool handle(MSG& message);

private:
  struct FocusStop {
    std::function<HWND()> window;
    std::function<void()> focus;
  };
  struct KeptKey {
    HWND pane;
    WPARAM key;
    bool withShift;
    std::function<void()> action;
  };

  bool focusKey(const MSG& message);
  bool paneOwnKey(const MSG& message);
  bool keptByFocusedControl(const MSG& message) const;
  bool inDocument(HWND window) const;
  bool dialogKey(MSG& message) const;
  void moveFocus(bool forward);

  KVFrameWindow& frame;
  HACCEL accelerators;
  std::vector<FocusStop> stops;
  std::vector<KeptKey> keptKeys;
  // The release of a key whose press a pane kept, kept from the pane as well.
  WPARAM releaseToSwallow = 0;
};
