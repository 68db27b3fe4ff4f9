// The pane object bound to a dialog window, found as the framework's dialog procedure finds it.
// Tests drive a pane of the frame through it, as the pane's own messages would, while the frame
// shows its panes to everyone else only to be looked at.
#pragma once

#include <windows.h>

#include <stdexcept>

#include "ui/Dialog.h"

namespace kvtest {

template <class Pane>
Pane& PaneBehind(HWND window) {
  auto* pane = dynamic_cast<Pane*>(reinterpret_cast<KVDialog*>(GetWindowLongPtrW(window, DWLP_USER)));
  if (!pane) throw std::runtime_error("no pane of this kind behind the window");
  return *pane;
}

}  // namespace kvtest
