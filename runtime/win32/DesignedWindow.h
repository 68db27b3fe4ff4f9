// A dialog window as its .win file designs it, made of real platform windows: the window
// with the file's styles, caption, client size and font, and every control in tab order at
// the file's position and size, created as the designer creates them so that both look the
// same. Open() runs the window modally with the keyboard of a dialog (Tab, Shift+Tab, Enter,
// Escape) and reports what happens to an event sink.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "designer/WinFile.h"
#include "ui/Handles.h"

namespace kvrt {

// What the window tells its program. Called from the window procedure: must not throw.
class DesignedWindowEvents {
public:
  virtual ~DesignedWindowEvents() = default;
  // The window and its controls exist and the window is not shown yet.
  virtual void Init() = 0;
  // The close box, Alt+F4, the system menu's Close, or Escape when no control has IDCANCEL.
  virtual void SysClose() = 0;
  // A click on the button at this place in the control list (mouse, Space, Enter).
  virtual void Click(std::size_t control) = 0;
};

class DesignedWindow {
public:
  explicit DesignedWindow(KVWinFile model);
  ~DesignedWindow();
  DesignedWindow(const DesignedWindow&) = delete;
  DesignedWindow& operator=(const DesignedWindow&) = delete;

  const KVWinFile& Model() const { return model; }
  KVWinFile& Model() { return model; }

  // Creates the window (modal over the active window of this thread, which is disabled
  // meanwhile), calls Init, shows it and returns when it is closed: true then, false when
  // the window could not be created or is open already.
  bool Open(DesignedWindowEvents& sink);
  bool IsOpen() const { return window != nullptr; }
  // Destroys the window; Open() returns once its handler has finished.
  void Close();

  HWND Handle() const { return window; }
  // Null when the window is closed or the control could not be created.
  HWND ControlHandle(std::size_t index) const { return index < controls.size() ? controls[index] : nullptr; }

  // Client size of the open window.
  bool ClientSize(int& width, int& height) const;
  bool SetClientSize(int width, int height);

private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Command(int id, int notification);
  // The id of the first push button styled as the default one.
  int DefaultButtonId() const;

  bool Create(HWND owner);
  HWND CreateControl(const KVControlRecord& record);
  HFONT FontFor(const KVControlRecord& record);
  RECT OuterRect(int clientWidth, int clientHeight) const;
  void RunLoop();
  // Places the window centred over its owner, or over the screen when it has none, as a
  // dialog box is placed.
  void CenterOverOwner();

  KVWinFile model;
  HWND window = nullptr;
  HWND owner = nullptr;
  std::vector<HWND> controls;  // in the order of model.controls
  kvwin::Font systemFont;
  std::vector<std::pair<std::string, kvwin::Font>> madeFonts;
  DesignedWindowEvents* events = nullptr;
};

}  // namespace kvrt
