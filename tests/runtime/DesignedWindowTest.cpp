// The designed window as the runtime makes it: every control where the file puts it, and
// the events its program hears.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/win32/DesignedWindow.h"

namespace {

// Every control kind, one with a font of its own, on a window with the template's styles.
constexpr const char* kWindowText =
    "1\r\n"
    "281673728 0\r\n"
    "Geometry\r\n"
    "420 310\r\n"
    "onInit\r\n"
    "onSysClose\r\n"
    "\r\n"
    "Default\r\n"
    "\r\n"
    "button 1409351680 0 0 300 10 12 75 25 \"okButton\" \"OK\" \"onOK\" \"Default\" \"\"\r\n"
    "check 1409351683 0 0 301 10 50 90 20 \"tick\" \"Tick\" \"\" \"Default\" \"\"\r\n"
    "edit 1417740416 512 0 302 120 12 150 22 \"name\" \"\" \"\" \"Default\" \"\"\r\n"
    "text 1342177280 0 0 303 120 50 120 18 \"label\" \"Label\" \"\" \"Tahoma (12)\" "
    "\"-16 0 0 0 400 0 0 0 0 0 0 0 0 Tahoma\"\r\n"
    "combo 1411448835 512 0 304 10 90 150 120 \"choice\" \"\" \"\" \"Default\" \"\"\r\n"
    "listview 1350631425 512 33 305 10 130 200 100 \"rows\" \"\" \"\" \"Default\" \"\"\r\n"
    "treeview 1350631431 512 0 306 220 130 180 150 \"tree\" \"\" \"\" \"Default\" \"\"\r\n"
    "button 1342242816 0 0 2 300 270 75 25 \"cancel\" \"Cancel\" \"onCancel\" \"Default\" \"\"\r\n";

// Records each callback in heard, in the order the window delivers them, and runs the optional
// hooks so a test can act from inside the running window; window must be set before Open because
// Init and Click read it.
class RecordingEvents : public kvrt::DesignedWindowEvents {
public:
  std::function<void()> onInit;
  std::function<void()> onSysClose;
  std::vector<std::string> heard;
  kvrt::DesignedWindow* window = nullptr;

  void Init() override {
    // The tests expect init hidden, so Init runs before the window becomes visible.
    heard.push_back(std::string("init ") + (IsWindowVisible(window->Handle()) ? "shown" : "hidden"));
    if (onInit) onInit();
  }
  void SysClose() override {
    heard.push_back("sysclose");
    if (onSysClose) onSysClose();
  }
  std::function<void()> onClick;
  void Click(std::size_t control) override {
    // The control index is looked up in the model, so the recorded name is the one from the window
    // file.
    heard.push_back("click " + window->Model().controls[control].name);
    if (onClick) onClick();
  }
};

// EXPECT rather than ASSERT, since gtest's fatal assertions only work in functions that return
// void.
KVWinFile ReadModel() {
  KVWinFile model;
  const KVWinResult read = model.Read(kWindowText);
  EXPECT_TRUE(read.ok) << read.Describe();
  return model;
}

RECT RectInClient(HWND control, HWND parent) {
  RECT rect = {};
  GetWindowRect(control, &rect);
  // GetWindowRect gives screen coordinates; mapping the RECT's two POINTs from the screen (null
  // source) turns them into the parent's client coordinates.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

TEST(DesignedWindowTest, ControlsStandWhereTheFilePutsThem) {
  kvrt::DesignedWindow window(ReadModel());
  RecordingEvents events;
  events.window = &window;
  // All checks run inside Init, because Open does not return until the window is closed and its
  // handles are gone by then.
  events.onInit = [&] {
    int width = 0, height = 0;
    ASSERT_TRUE(window.ClientSize(width, height));
    EXPECT_EQ(width, 420);
    EXPECT_EQ(height, 310);
    const auto& records = window.Model().controls;
    // kWindowText has eight control lines, and ControlHandle takes the same index as the model's
    // controls.
    ASSERT_EQ(records.size(), 8u);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const KVControlRecord& record = records[i];
      HWND control = window.ControlHandle(i);
      ASSERT_NE(control, nullptr) << record.name;
      const RECT rect = RectInClient(control, window.Handle());
      EXPECT_EQ(rect.left, record.x) << record.name;
      EXPECT_EQ(rect.top, record.y) << record.name;
      EXPECT_EQ(rect.right - rect.left, record.width) << record.name;
      // A combo box's height in the file includes its drop-down list.
      if (record.kind != "combo") {
        EXPECT_EQ(rect.bottom - rect.top, record.height) << record.name;
      }
      EXPECT_EQ(GetDlgCtrlID(control), record.id) << record.name;
    }
    wchar_t text[32] = {};
    GetWindowTextW(window.ControlHandle(0), text, 32);
    EXPECT_STREQ(text, L"OK");
    GetWindowTextW(window.Handle(), text, 32);
    EXPECT_STREQ(text, L"Geometry");
    // The 33 in the listview line must come back among the list view's extended style bits.
    EXPECT_EQ(SendMessageW(window.ControlHandle(5), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & 33, 33);
    // The text's own font, the others the window's.
    EXPECT_NE(SendMessageW(window.ControlHandle(3), WM_GETFONT, 0, 0), SendMessageW(window.ControlHandle(0), WM_GETFONT, 0, 0));
    window.Close();
  };
  EXPECT_TRUE(window.Open(events));
  // Once Open returns the window is gone: IsOpen is false and control handles are null.
  EXPECT_FALSE(window.IsOpen());
  EXPECT_EQ(window.ControlHandle(0), nullptr);
  EXPECT_EQ(events.heard, (std::vector<std::string>{"init hidden"}));
}

TEST(DesignedWindowTest, ClicksCloseRequestsAndEscapeReachTheProgram) {
  kvrt::DesignedWindow window(ReadModel());
  RecordingEvents events;
  events.window = &window;
  events.onInit = [&] {
    HWND hwnd = window.Handle();
    // Posted, not sent: the messages wait in the queue and are handled in order after Init
    // returns.
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(300, BN_CLICKED), reinterpret_cast<LPARAM>(window.ControlHandle(0)));
    // A check box has no handler; Escape goes to the control with IDCANCEL when there is one.
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(301, BN_CLICKED), reinterpret_cast<LPARAM>(window.ControlHandle(1)));
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // Two close requests: SysClose is heard for each, and the window stays open after the first
    // because the handler only closes on the second.
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
  };
  int closeRequests = 0;
  events.onSysClose = [&] {
    if (++closeRequests == 2) window.Close();
  };
  EXPECT_TRUE(window.Open(events));
  EXPECT_EQ(events.heard, (std::vector<std::string>{"init hidden", "click okButton", "click cancel", "sysclose", "sysclose"}));
}

TEST(DesignedWindowTest, EscapeWithoutACancelControlAsksToClose) {
  KVWinFile model = ReadModel();
  // The last control line is the Cancel button with id 2 (IDCANCEL), so removing it leaves
  // IDCANCEL with no control to click.
  model.controls.pop_back();
  kvrt::DesignedWindow window(std::move(model));
  RecordingEvents events;
  events.window = &window;
  // IDCANCEL arriving with notification code 0 stands for Escape; with no cancel control it must
  // become a SysClose.
  events.onInit = [&] { PostMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0); };
  events.onSysClose = [&] { window.Close(); };
  EXPECT_TRUE(window.Open(events));
  EXPECT_EQ(events.heard, (std::vector<std::string>{"init hidden", "sysclose"}));
  // Opened again, it is made afresh.
  events.heard.clear();
  events.onInit = [&] { window.Close(); };
  EXPECT_TRUE(window.Open(events));
  EXPECT_EQ(events.heard, (std::vector<std::string>{"init hidden"}));
}

TEST(DesignedWindowTest, AWindowOpenedFromAHandlerIsModalOverItsOpener) {
  kvrt::DesignedWindow first(ReadModel());
  kvrt::DesignedWindow second(ReadModel());
  RecordingEvents firstEvents, secondEvents;
  firstEvents.window = &first;
  secondEvents.window = &second;
  bool ownerDisabled = false;
  bool ownedByFirst = false;
  firstEvents.onInit = [&] {
    PostMessageW(first.Handle(), WM_COMMAND, MAKEWPARAM(300, BN_CLICKED), reinterpret_cast<LPARAM>(first.ControlHandle(0)));
  };
  firstEvents.onClick = [&] {
    // Opened from the first window's click handler, this Open blocks until the second window
    // closes; by the time it returns, the first window is enabled again.
    EXPECT_TRUE(second.Open(secondEvents));
    EXPECT_TRUE(IsWindowEnabled(first.Handle()));
    first.Close();
  };
  secondEvents.onInit = [&] { PostMessageW(second.Handle(), WM_CLOSE, 0, 0); };
  secondEvents.onSysClose = [&] {
    // Captured while the second window runs: its opener must be disabled and must own it.
    ownerDisabled = !IsWindowEnabled(first.Handle());
    ownedByFirst = GetWindow(second.Handle(), GW_OWNER) == first.Handle();
    second.Close();
  };
  EXPECT_TRUE(first.Open(firstEvents));
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(ownedByFirst);
  EXPECT_EQ(secondEvents.heard, (std::vector<std::string>{"init hidden", "sysclose"}));
}

}  // namespace
