#include "runtime/win32/SystemCommand.h"

#include <windows.h>

#include <vector>

#include "common/Text.h"
#include "runtime/win32/SystemError.h"

namespace kvrt {

namespace {

struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() {
    if (handle != nullptr) CloseHandle(handle);
  }
};

std::wstring Interpreter() {
  const DWORD needed = GetEnvironmentVariableW(L"ComSpec", nullptr, 0);
  if (needed > 1) {
    std::vector<wchar_t> value(needed);
    const DWORD length = GetEnvironmentVariableW(L"ComSpec", value.data(), needed);
    if (length > 0 && length < needed) return std::wstring(value.data(), length);
  }
  // Never a bare "cmd.exe": CreateProcessW would look for it in the current folder first.
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"C:\\Windows\\System32\\cmd.exe";
  return std::wstring(system, length) + L"\\cmd.exe";
}

}  // namespace

CommandOutcome RunCommand(const std::string& command) {
  CommandOutcome outcome;
  if (command.find('\0') != std::string::npos) {
    outcome.failure = SystemMessage(ERROR_INVALID_PARAMETER);
    return outcome;
  }
  // /s with the whole command in quotes: the interpreter drops exactly those quotes, so a
  // command that starts with a quoted program path keeps its own. /d skips AutoRun macros.
  const std::wstring interpreter = Interpreter();
  std::wstring line = L"\"" + interpreter + L"\" /d /s /c \"" + kvtext::Utf8ToWide(command) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // No console window of its own pops up over the application's windows.
  if (!CreateProcessW(interpreter.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process)) {
    outcome.failure = SystemMessage(GetLastError());
    return outcome;
  }
  const HandleCloser processCloser{process.hProcess};
  const HandleCloser threadCloser{process.hThread};
  DWORD exitCode = 0;
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.hProcess, &exitCode)) {
    outcome.failure = SystemMessage(GetLastError());
    return outcome;
  }
  outcome.ran = true;
  outcome.exitCode = exitCode;
  return outcome;
}

}  // namespace kvrt
