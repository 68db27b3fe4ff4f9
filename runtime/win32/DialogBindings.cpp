/*
 * Binds kv.msgbox and the three file windows into the script's kv object. Each binding first
 * checks its arguments through Args and returns JS_EXCEPTION when they are wrong. It then calls
 * the system and reports through kv.lastError(): cleared on success or cancel, set to a message on
 * failure. The file windows share FileWindow and Answer, so a filter that will not parse and a
 * dialog that fails both reach the script as an empty string with the reason in kv.lastError().
 */
#include "runtime/win32/DialogBindings.h"

#include <windows.h>

#include "common/Text.h"
#include "platform/Platform.h"
#include "runtime/core/Binding.h"
#include "runtime/win32/FileWindow.h"
#include "runtime/win32/SystemError.h"

namespace kvrt {

namespace {

// The program's file name without ".exe", the caption of its boxes unless it names one.
std::string ProgramName() {
  std::string path = kvplatform::ExecutablePath();
  // With no separator, find_last_of gives npos and npos + 1 wraps to 0, so the whole path is kept;
  // "C:\tools\Run.EXE" gives "Run.EXE", then "Run" below.
  path = path.substr(path.find_last_of("\\/") + 1);
  // Requiring more than four characters keeps a name that is exactly ".exe" from becoming empty.
  if (path.size() > 4 && kvtext::EndsWithNoCase(path, ".exe")) path.resize(path.size() - 4);
  return path;
}

JSValue Msgbox(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  Args args(ctx, "kv.msgbox", argc, argv);
  std::string message;
  // The program name is the title unless a second argument is read into it.
  std::string title = ProgramName();
  if (!args.Count(1, 2) || !args.String(0, "msg", message) || !args.OptionalString(1, "title", title)) {
    return JS_EXCEPTION;
  }
  // In front of the script's own window when it has one; brought forward when it has none,
  // since a box from a program without windows would otherwise open behind others.
  const int button = MessageBoxW(GetActiveWindow(), kvtext::Utf8ToWide(message).c_str(),
                                 kvtext::Utf8ToWide(title).c_str(), MB_OK | MB_SETFOREGROUND);
  // MessageBoxW returns 0 only when the box could not be shown; the script then gets -1 and the
  // system's message, otherwise the pressed button's id.
  if (button == 0) {
    SetLastError(ctx, SystemMessage(GetLastError()));
    return JS_NewInt32(ctx, -1);
  }
  ClearLastError(ctx);
  return JS_NewInt32(ctx, button);
}

JSValue Answer(JSContext* ctx, const FileWindowAnswer& answer) {
  if (answer.failure.empty()) {
    ClearLastError(ctx);  // a cancel is no failure: "" with an empty kv.lastError()
  } else {
    SetLastError(ctx, answer.failure);
  }
  return NewString(ctx, answer.path);
}

JSValue FileWindow(JSContext* ctx, const char* name, FileWindowKind kind, int argc, JSValueConst* argv) {
  Args args(ctx, name, argc, argv);
  std::string filter;
  if (!args.Count(0, 1) || !args.OptionalString(0, "filter", filter)) return JS_EXCEPTION;
  FileWindowRequest request;
  request.kind = kind;
  request.filter = ParseFileFilter(filter);
  // A filter that fails to parse never opens a window: the script gets "" with the parse failure
  // as its last error.
  if (!request.filter.failure.empty()) return Answer(ctx, {std::string(), request.filter.failure});
  return Answer(ctx, ShowFileWindow(request));
}

JSValue OpenFileWindow(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  return FileWindow(ctx, "kv.openFileWindow", FileWindowKind::OpenFile, argc, argv);
}

JSValue SaveFileWindow(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  return FileWindow(ctx, "kv.saveFileWindow", FileWindowKind::SaveFile, argc, argv);
}

JSValue OpenDirectoryWindow(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  Args args(ctx, "kv.openDirectoryWindow", argc, argv);
  FileWindowRequest request;
  request.kind = FileWindowKind::OpenDirectory;
  // A folder window takes a title as its only argument, not a filter.
  if (!args.Count(0, 1) || !args.OptionalString(0, "title", request.title)) return JS_EXCEPTION;
  return Answer(ctx, ShowFileWindow(request));
}

}  // namespace

void InstallDialogs(JSContext* ctx, JSValueConst kv) {
  SetFunction(ctx, kv, "msgbox", Msgbox, 2);
  SetFunction(ctx, kv, "openFileWindow", OpenFileWindow, 1);
  SetFunction(ctx, kv, "saveFileWindow", SaveFileWindow, 1);
  SetFunction(ctx, kv, "openDirectoryWindow", OpenDirectoryWindow, 1);
}

}  // namespace kvrt
