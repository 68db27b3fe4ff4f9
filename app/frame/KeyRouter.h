// KVKeyRouter: what the message loop does with a message before it is dispatched. The frame's
// shortcuts are translated first, except the editing keys (Delete and Ctrl+C, X, V, Z, Y, A)
// while the focus is outside the active document: the project tree, the output pane, the find
// panel and the floating windows handle those themselves, so that no key acts on a document
// the user is not working in. F6 and Shift+F6 move the focus among the panes, Shift+F10 and
// the menu key open the tree's menu at its node, and the find panel and the form-like editors
// get their dialog keys.
#pragma once

#include <windows.h>

class KVFrameWindow;

class KVKeyRouter {
public:
  KVKeyRouter(KVFrameWindow& frame, HACCEL accelerators) : frame(frame), accelerators(accelerators) {}

  // True when the message was handled here; otherwise the caller translates and dispatches it.
  bool handle(MSG& message);

private:
  bool paneKey(const MSG& message);
  bool treeMenuKey(const MSG& message);
  bool keptByFocusedControl(const MSG& message) const;
  bool inDocument(HWND window) const;
  bool dialogKey(MSG& message) const;
  void moveFocusAmongPanes(bool forward);

  KVFrameWindow& frame;
  HACCEL accelerators;
  // The release of a key whose press opened the tree's menu, kept from the tree.
  WPARAM releaseToSwallow = 0;
};
