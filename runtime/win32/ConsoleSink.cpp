/*
 * Sends script console lines and fatal messages either to the debugger output or, when KV_CONSOLE
 * names a file, appends them to that file. The constructor makes this choice once, and Line and
 * Fatal follow it.
 */
#include "runtime/win32/ConsoleSink.h"

#include <algorithm>
#include <vector>

#include "common/Text.h"

namespace kvrt {

ConsoleSink::ConsoleSink() {
  const DWORD needed = GetEnvironmentVariableW(L"KV_CONSOLE", nullptr, 0);
  if (needed == 0) return;
  std::vector<wchar_t> path(needed);
  // An empty value counts as unset and keeps debugger output.
  if (GetEnvironmentVariableW(L"KV_CONSOLE", path.data(), needed) == 0 || path[0] == L'\0') return;
  toFile = true;
  // Appended, and shared, so that several programs of one test can write to one file.
  file = CreateFileW(path.data(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

ConsoleSink::~ConsoleSink() {
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

void ConsoleSink::Line(std::string_view line) {
  std::string text(line);
  text += '\n';
  if (!toFile) {
    OutputDebugStringW(kvtext::Utf8ToWide(text).c_str());
    return;
  }
  // When KV_CONSOLE is set but the file could not be opened, lines are dropped instead of going to
  // the debugger.
  if (file == INVALID_HANDLE_VALUE) return;
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    // Writes go in pieces of at most 1 MiB so that each length fits a DWORD. A failed or empty
    // write ends the line without a retry.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
    if (!WriteFile(file, text.data() + done, chunk, &written, nullptr) || written == 0) return;
    done += written;
  }
}

void ConsoleSink::Fatal(const std::string& text, const std::wstring& title) {
  if (toFile) {
    Line(text);
    return;
  }
  OutputDebugStringW(kvtext::Utf8ToWide(text + "\n").c_str());
  MessageBoxW(nullptr, kvtext::Utf8ToWide(text).c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace kvrt
