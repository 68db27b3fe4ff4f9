#include "runtime/win32/DesignedWindow.h"

#include <commctrl.h>

#include <utility>

#include "common/Text.h"
#include "common/WindowMath.h"
#include "designer/ControlClass.h"
#include "designer/LogFont.h"
#include "designer/SystemLogFont.h"

namespace kvrt {

namespace {

constexpr wchar_t kClassName[] = L"KelVoxDesignedWindow";
// A top-level window is neither a child nor shown before its onInit has run; its low word
// belongs to the dialog manager (DS_*), which this class does not use.
constexpr DWORD kNotOnTopLevel = WS_CHILD | WS_VISIBLE | 0xFFFF;
// A control is a child of the window whatever its style says.
constexpr DWORD kNotOnControl = WS_POPUP | WS_MINIMIZE | WS_MAXIMIZE;
// NONCLIENTMETRICSW with iPaddedBorderWidth, the size every supported system fills.
constexpr UINT kMetricsSize = 504;

// The designer's "Default" font: the system message font.
HFONT CreateSystemFont() {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = kMetricsSize;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, kMetricsSize, &metrics, 0)) return nullptr;
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

bool RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXW existing = {};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(instance, kClassName, &existing)) return true;
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = DefWindowProcW;  // replaced per window once its object is attached
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kClassName;
  return RegisterClassExW(&windowClass) != 0;
}

// The common controls are mapped when the first window opens rather than at start, so that
// a program that never shows a window does not pay for loading them. The module stays
// loaded: its window classes serve every window after.
bool LoadCommonControls() {
  HMODULE module = LoadLibraryW(L"comctl32.dll");
  if (!module) return false;
  using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  const auto init = reinterpret_cast<InitFunction>(reinterpret_cast<void*>(GetProcAddress(module, "InitCommonControlsEx")));
  if (!init) return false;
  // A class it could not register shows as the failure to make that control.
  INITCOMMONCONTROLSEX common = {sizeof(common), ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES};
  init(&common);
  return true;
}

}  // namespace

DesignedWindow::DesignedWindow(KVWinFile model) : model(std::move(model)) {}

DesignedWindow::~DesignedWindow() { Close(); }

RECT DesignedWindow::OuterRect(int clientWidth, int clientHeight) const {
  RECT rect = {0, 0, clientWidth, clientHeight};
  const DWORD style = window ? static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE))
                             : static_cast<DWORD>(model.window.style) & ~kNotOnTopLevel;
  const DWORD exStyle = window ? static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE))
                               : static_cast<DWORD>(model.window.exStyle);
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  return rect;
}

HFONT DesignedWindow::FontFor(const KVControlRecord& record) {
  if (record.fontLabel == "Default") return systemFont.get();
  for (const auto& made : madeFonts) {
    if (made.first == record.fontData) return made.second.get();
  }
  KVLogFont parsed;
  if (!KVLogFont::Parse(record.fontData, parsed)) return systemFont.get();
  const LOGFONTW logFont = kvdesigner::ToSystemLogFont(parsed);
  HFONT font = CreateFontIndirectW(&logFont);
  if (!font) return systemFont.get();
  madeFonts.emplace_back(record.fontData, kvwin::Font(font));
  return font;
}

bool DesignedWindow::Create(HWND ownerWindow) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!LoadCommonControls() || !RegisterWindowClass(instance)) return false;
  if (!systemFont) systemFont.reset(CreateSystemFont());
  const DWORD style = static_cast<DWORD>(model.window.style) & ~kNotOnTopLevel;
  const DWORD exStyle = static_cast<DWORD>(model.window.exStyle);
  const RECT outer = OuterRect(model.window.width, model.window.height);
  const kvtext::WideString caption = kvtext::Utf8ToWide(model.window.caption);
  window = CreateWindowExW(exStyle, kClassName, caption.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                           outer.right - outer.left, outer.bottom - outer.top, ownerWindow, nullptr, instance, nullptr);
  if (!window) return false;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DesignedWindow::Procedure));
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(model.window)), FALSE);
  controls.clear();
  for (const KVControlRecord& record : model.controls) controls.push_back(CreateControl(record));
  return true;
}

HWND DesignedWindow::CreateControl(const KVControlRecord& record) {
  const kvdesigner::KindClass* kindClass = kvdesigner::ClassOf(record.kind);
  if (!kindClass) return nullptr;
  DWORD style = (static_cast<DWORD>(record.style) & ~kNotOnControl) | WS_CHILD;
  const bool isEdit = record.kind == "edit";
  // As the designer shows them: buttons wrap their caption, and an edit gets the plain
  // one-pixel border by setting WS_BORDER after it is made (made with it, it would get the
  // sunken border of a dialog's edit).
  if (record.kind == "button") style |= BS_MULTILINE;
  if (isEdit) style &= ~static_cast<DWORD>(WS_BORDER);
  const kvtext::WideString caption = kvtext::Utf8ToWide(kindClass->showsCaption ? record.caption : std::string());
  const HWND control = CreateWindowExW(static_cast<DWORD>(record.exStyle), kindClass->windowClass, caption.c_str(),
                                       style, record.x, record.y, record.width, record.height, window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(record.id)),
                                       GetModuleHandleW(nullptr), nullptr);
  if (!control) return nullptr;
  if (isEdit && (record.style & WS_BORDER)) {
    SetWindowLongPtrW(control, GWL_STYLE, GetWindowLongPtrW(control, GWL_STYLE) | WS_BORDER);
    SetWindowPos(control, nullptr, record.x, record.y, record.width, record.height,
                 SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
  }
  if (record.kind == "listview" && record.listViewExStyle != 0) {
    SendMessageW(control, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(record.listViewExStyle));
  }
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(record)), FALSE);
  return control;
}

bool DesignedWindow::Open(DesignedWindowEvents& sink) {
  if (window) return false;
  // Modal over the thread's active window, as a dialog box is over its owner.
  HWND active = GetActiveWindow();
  owner = active && IsWindowEnabled(active) ? active : nullptr;
  if (!Create(owner)) {
    owner = nullptr;
    return false;
  }
  events = &sink;
  events->Init();
  if (window) {
    if (owner) EnableWindow(owner, FALSE);
    CenterOverOwner();
    ShowWindow(window, SW_SHOW);
    // The focus goes to the first control that takes it, as in a dialog box.
    HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
    SetFocus(first ? first : window);
    RunLoop();
  }
  events = nullptr;
  return true;
}

void DesignedWindow::CenterOverOwner() {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  RECT own = {};
  if (!GetWindowRect(window, &own)) return;
  RECT over = {0, 0, screenWidth, screenHeight};
  if (owner && !GetWindowRect(owner, &over)) over = {0, 0, screenWidth, screenHeight};
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  const kvwindow::Point at = kvwindow::CenterOver(width, height, over.left, over.top, over.right - over.left,
                                                  over.bottom - over.top, screenWidth, screenHeight);
  SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DesignedWindow::RunLoop() {
  MSG message = {};
  while (window) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT ends every loop, the program's own outer one too.
      PostQuitMessage(static_cast<int>(message.wParam));
      Close();
      return;
    }
    if (got < 0) {
      Close();
      return;
    }
    if (window && IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void DesignedWindow::Close() {
  if (!window) return;
  // The owner is enabled first, so that it, not some other program, becomes active.
  if (owner) EnableWindow(owner, TRUE);
  HWND closing = std::exchange(window, nullptr);
  controls.clear();
  SetWindowLongPtrW(closing, GWLP_USERDATA, 0);
  DestroyWindow(closing);
  if (owner) SetActiveWindow(owner);
  owner = nullptr;
}

bool DesignedWindow::ClientSize(int& width, int& height) const {
  RECT client = {};
  if (!window || !GetClientRect(window, &client)) return false;
  width = client.right;
  height = client.bottom;
  return true;
}

bool DesignedWindow::SetClientSize(int width, int height) {
  if (!window) return false;
  const RECT outer = OuterRect(width, height);
  return SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

int DesignedWindow::DefaultButtonId() const {
  for (std::size_t i = 0; i < model.controls.size(); ++i) {
    const KVControlRecord& record = model.controls[i];
    if (record.kind == "button" && (record.style & 0xF) == BS_DEFPUSHBUTTON && ControlHandle(i)) return record.id;
  }
  return 0;
}

void DesignedWindow::Command(int id, int notification) {
  if (!events || notification != BN_CLICKED) return;
  for (std::size_t i = 0; i < model.controls.size(); ++i) {
    if (model.controls[i].id == id && model.controls[i].kind == "button" && ControlHandle(i)) {
      events->Click(i);
      return;
    }
  }
  // Escape sends IDCANCEL: without a control of that id it asks to close, as the close box.
  if (id == IDCANCEL) events->SysClose();
}

LRESULT CALLBACK DesignedWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<DesignedWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self || self->window != hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
  try {
    return self->Handle(message, wParam, lParam);
  } catch (...) {
    // Nothing may leave a window procedure; the event sink reports its own failures.
    return 0;
  }
}

LRESULT DesignedWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = window;
  switch (message) {
    case WM_COMMAND: Command(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_CLOSE:
      if (events) {
        events->SysClose();
      } else {
        Close();
      }
      return 0;
    case DM_GETDEFID: {
      const int id = DefaultButtonId();
      return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
    }
    case WM_NCDESTROY:
      // Destroyed from outside (the system ending the session): forget the handle.
      window = nullptr;
      controls.clear();
      break;
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace kvrt
