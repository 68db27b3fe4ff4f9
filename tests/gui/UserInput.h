// Input as a user gives it: SendInput at a point of the screen and on the keyboard, so that
// hit-testing, focus, capture and the thread's message queue all take part. A message sent
// straight to a control proves only its handler; these prove that the control gets the input.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <vector>

#include "tests/gui/Pump.h"

namespace kvtest {

// Makes a top-level window the foreground window with the keyboard, as a click on its caption
// would. Without a window manager the system grants it to the process that asks.
inline void BringToFront(HWND window) {
  const HWND root = GetAncestor(window, GA_ROOT);
  ShowWindow(root, SW_SHOW);
  SetForegroundWindow(root);
  SetActiveWindow(root);
  Pump();
}

// The centre of a window's rectangle, in screen coordinates.
inline POINT CentreOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// A point given in a window's client coordinates, in screen coordinates.
inline POINT ScreenPoint(HWND window, int x, int y) {
  POINT point{x, y};
  ClientToScreen(window, &point);
  return point;
}

inline INPUT MouseInput(POINT screen, DWORD flags) {
  // Absolute coordinates are in 0..65535 over the primary monitor; the rounding puts the
  // pointer on the pixel asked for.
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = static_cast<LONG>((screen.x * 65536L + width / 2) / width);
  input.mi.dy = static_cast<LONG>((screen.y * 65536L + height / 2) / height);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  return input;
}

// Waits a little for the input to reach the queue, then runs what it posted.
inline void Settle() {
  for (int round = 0; round < 5; ++round) {
    Sleep(10);
    Pump();
  }
}

inline void MoveMouseTo(POINT screen) {
  INPUT input = MouseInput(screen, MOUSEEVENTF_MOVE);
  SendInput(1, &input, sizeof input);
  Settle();
}

// A left click at a point of the screen: the pointer moves there, the button goes down and up.
inline void ClickAt(POINT screen) {
  INPUT inputs[] = {MouseInput(screen, MOUSEEVENTF_MOVE), MouseInput(screen, MOUSEEVENTF_LEFTDOWN),
                    MouseInput(screen, MOUSEEVENTF_LEFTUP)};
  SendInput(3, inputs, sizeof(INPUT));
  Settle();
}

// Two clicks within the double-click time.
inline void DoubleClickAt(POINT screen) {
  INPUT inputs[] = {MouseInput(screen, MOUSEEVENTF_MOVE), MouseInput(screen, MOUSEEVENTF_LEFTDOWN),
                    MouseInput(screen, MOUSEEVENTF_LEFTUP), MouseInput(screen, MOUSEEVENTF_LEFTDOWN),
                    MouseInput(screen, MOUSEEVENTF_LEFTUP)};
  SendInput(5, inputs, sizeof(INPUT));
  Settle();
}

inline void RightClickAt(POINT screen) {
  INPUT inputs[] = {MouseInput(screen, MOUSEEVENTF_MOVE), MouseInput(screen, MOUSEEVENTF_RIGHTDOWN),
                    MouseInput(screen, MOUSEEVENTF_RIGHTUP)};
  SendInput(3, inputs, sizeof(INPUT));
  Settle();
}

// Presses the keys in order and releases them in reverse: PressKeys({VK_CONTROL, 'S'}) is Ctrl+S.
// The keys go to the window with the focus in the foreground thread.
inline void PressKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (const WORD key : keys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    inputs.push_back(input);
  }
  for (auto key = keys.end(); key != keys.begin();) {
    --key;
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *key;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  Settle();
}

// Types text as characters, whatever the keyboard layout.
inline void TypeText(const wchar_t* text) {
  std::vector<INPUT> inputs;
  for (const wchar_t* c = text; *c; ++c) {
    for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = *c;
      input.ki.dwFlags = KEYEVENTF_UNICODE | up;
      inputs.push_back(input);
    }
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  Settle();
}

}  // namespace kvtest
