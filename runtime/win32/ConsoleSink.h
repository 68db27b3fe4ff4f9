// Where console lines and the report of an uncaught error go: appended to the file that
// the environment variable KV_CONSOLE names, so that tests and CI never wait on a dialog,
// or else to the debugger's output (OutputDebugStringW) and, for errors, a message box.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace kvrt {

class ConsoleSink {
public:
  ConsoleSink();
  ~ConsoleSink();
  ConsoleSink(const ConsoleSink&) = delete;
  ConsoleSink& operator=(const ConsoleSink&) = delete;

  // True when KV_CONSOLE names a file (even one that could not be opened: a test that asked
  // for the file must not get a dialog instead).
  bool ToFile() const { return toFile; }

  void Line(std::string_view line);
  // The report of a failure that ends the program: into the file, or a message box titled
  // with the executable's name.
  void Fatal(const std::string& text, const std::wstring& title);

private:
  HANDLE file = INVALID_HANDLE_VALUE;
  bool toFile = false;
};

}  // namespace kvrt
