/*
 * Shows a text report in a resizable top-level window holding one read-only, scrollable multi-line
 * edit control, and runs the message loop until that window is destroyed. Run registers the class
 * and creates the window sized for the system DPI, passing the object as the creation parameter.
 * WindowProc stores the object in the window's user data on WM_NCCREATE and forwards each later
 * message to HandleMessage. OnCreate builds the edit control with the system message font, and
 * OnSize keeps it filling the client area. WM_NCDESTROY detaches the object and ends the loop.
 */
#include "tools/runtime-stub/ReportWindow.h"

#include "tools/runtime-stub/RuntimeStubIds.h"

namespace kvstub {

namespace {

constexpr wchar_t kClassName[] = L"KelVoxRuntimeReport";
constexpr wchar_t kTitle[] = L"KelVox Runtime";
constexpr int kWidth = 560;  // at 96 DPI
constexpr int kHeight = 360;

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  // Without a screen DC, or when the reported DPI is not positive, 96 is used.
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

KVReportWindow::KVReportWindow(HINSTANCE instance, std::wstring text) : instance(instance), text(std::move(text)) {}

KVReportWindow::~KVReportWindow() {
  // The window is destroyed only if it still exists, because WM_NCDESTROY clears the handle.
  if (window) DestroyWindow(window);
  if (font) DeleteObject(font);
}

bool KVReportWindow::Run() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_RUNTIME));
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExW(&windowClass)) return false;

  const int dpi = SystemDpi();
  // Scaled from 96 DPI; at 144 DPI the window is 840 by 540 pixels.
  window = CreateWindowExW(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           MulDiv(kWidth, dpi, 96), MulDiv(kHeight, dpi, 96), nullptr, nullptr, instance, this);
  if (!window) return false;
  ShowWindow(window, SW_SHOWNORMAL);

  MSG message;
  // The loop ends on WM_QUIT, when GetMessageW returns 0, or on an error, when it returns -1.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

LRESULT CALLBACK KVReportWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) try {
  // WM_NCCREATE carries the creation parameter, which is the object Run passed.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<KVReportWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  // Messages before WM_NCCREATE find no object.
  auto* self = reinterpret_cast<KVReportWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self ? self->HandleMessage(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
} catch (...) {
  // Unwinding through the system's frames is undefined; the message gets default handling.
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT KVReportWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_SIZE:
      // The low and high words of lParam are the new client width and height.
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_SETFOCUS:
      // Focus is passed to the text box so the report can be scrolled with the keyboard.
      if (textBox) SetFocus(textBox);
      return 0;
    case WM_NCDESTROY: {
      HWND closing = window;
      // The user data is cleared so that any message after this gets default handling. The handle
      // is nulled so the destructor does not destroy the window again.
      SetWindowLongPtrW(closing, GWLP_USERDATA, 0);
      window = nullptr;
      // Ends the message loop in Run.
      PostQuitMessage(0);
      return DefWindowProcW(closing, message, wParam, lParam);
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void KVReportWindow::OnCreate() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    // If the metrics cannot be read, no font is made and the edit control keeps its default font.
    font = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  // Created with zero size; WM_SIZE later makes it fill the client area.
  textBox = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", text.c_str(),
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                                ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                            0, 0, 0, 0, window, nullptr, instance, nullptr);
  if (textBox && font) SendMessageW(textBox, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void KVReportWindow::OnSize(int width, int height) {
  if (textBox) MoveWindow(textBox, 0, 0, width, height, TRUE);
}

}  // namespace kvstub
