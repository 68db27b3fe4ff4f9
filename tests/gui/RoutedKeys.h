// The IDE's message loop in a window test: while a RoutedKeys lives, every message the thread
// takes from its queue passes the frame's key routing first, accelerators included, as in
// the program's own loop. What the routing handles reaches no window.
#pragma once

#include <windows.h>

#include "app/frame/KeyRouter.h"
#include "resources/ResourceIds.h"

namespace kvtest {

class RoutedKeys {
public:
  explicit RoutedKeys(KVFrameWindow& frame)
      : accelerators(LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACCELERATORS))),
        router(frame, accelerators) {
    Current() = &router;
    hook = SetWindowsHookExW(WH_GETMESSAGE, Take, nullptr, GetCurrentThreadId());
  }
  ~RoutedKeys() {
    if (hook) UnhookWindowsHookEx(hook);
    Current() = nullptr;
    if (accelerators) DestroyAcceleratorTable(accelerators);
  }
  RoutedKeys(const RoutedKeys&) = delete;
  RoutedKeys& operator=(const RoutedKeys&) = delete;

  bool installed() const { return hook != nullptr && accelerators != nullptr; }

private:
  // A hook procedure has no context of its own: the router in use is kept here.
  static KVKeyRouter*& Current() {
    static KVKeyRouter* current = nullptr;
    return current;
  }
  static LRESULT CALLBACK Take(int code, WPARAM removed, LPARAM lParam) {
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removed == PM_REMOVE && Current() && Current()->handle(*message)) {
      message->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, removed, lParam);
  }

  HACCEL accelerators;
  KVKeyRouter router;
  HHOOK hook = nullptr;
};

}  // namespace kvtest
