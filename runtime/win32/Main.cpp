// KelVoxRuntime: the program a built application is. It finds the project in its own
// "snapshot" section and runs the payload source main.js as a global script.
//   App.exe [arguments]   runs main.js; exit code 0 when it ends, 1 after an uncaught
//                         exception, 2 when the payload is missing or damaged
//   App.exe --kv-report   prints what the application carries (see PayloadReport.h) on
//                         standard output, faults on standard error; exit code 0, 1 for a
//                         damaged payload, 2 for none
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/Text.h"
#include "packaging/PeSections.h"
#include "runtime/core/Areas.h"
#include "runtime/core/Console.h"
#include "runtime/core/Engine.h"
#include "runtime/core/KvObject.h"
#include "runtime/core/PayloadReport.h"
#include "runtime/core/Sources.h"
#include "runtime/win32/ConsoleSink.h"
#include "runtime/win32/OwnImage.h"
#include "runtime/win32/RuntimeIds.h"
#include "runtime/win32/Win32Areas.h"

namespace {

constexpr int kExitScriptFailed = 1;
constexpr int kExitPayloadFault = 2;

std::vector<std::string> CommandLineArguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!list) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(kvtext::WideToUtf8(list[i]));
  LocalFree(list);
  return arguments;
}

// "C:\Apps\Demo.exe" -> "Demo": the title of the program's error boxes.
std::wstring ProgramName(const std::wstring& path) {
  std::wstring name = path.substr(path.find_last_of(L"\\/") == std::wstring::npos ? 0 : path.find_last_of(L"\\/") + 1);
  const std::size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos && dot > 0) name.resize(dot);
  return name.empty() ? L"KelVox Runtime" : name;
}

// A program of the GUI subsystem has standard handles only when its starter passed them
// (redirection, a pipe); started from a console without them, it borrows that console.
HANDLE StandardHandle(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if ((!handle || handle == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    handle = GetStdHandle(which);
  }
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// Bytes go out unchanged to files and pipes; a console gets the text as UTF-16.
void Write(DWORD which, const std::string& text) {
  HANDLE handle = StandardHandle(which);
  if (!handle || text.empty()) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const kvtext::WideString wide = kvtext::Utf8ToWide(text);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    if (!WriteFile(handle, text.data() + done, static_cast<DWORD>(text.size() - done), &written, nullptr) ||
        written == 0) {
      return;
    }
    done += written;
  }
}

std::string Lines(const std::vector<std::string>& lines, const std::string& prefix) {
  std::string text;
  for (const std::string& line : lines) text.append(prefix).append(line).append("\n");
  return text;
}

int Report(const std::wstring& path, const std::string& image, bool readable) {
  kvrt::PayloadReport report;
  if (!readable) {
    report.errors.push_back("this executable cannot read its own file");
    report.exitCode = kvrt::kExitDamaged;
  } else {
    report = kvrt::ReportPayload(image);
  }
  std::string_view iconGroup;
  const bool hasIcons = kvrt::OwnIconGroup(IDI_RUNTIME, iconGroup);
  kvrt::AddResourceLines(report, kvrt::VersionString(path, L"FileVersion"), kvrt::VersionString(path, L"ProductName"),
                         hasIcons ? &iconGroup : nullptr);
  Write(STD_ERROR_HANDLE, Lines(report.errors, "KelVoxRuntime: "));
  Write(STD_OUTPUT_HANDLE, Lines(report.lines, ""));
  return report.exitCode;
}

// The project inside the image, or the reason there is none.
bool FindPayload(std::string_view image, std::string_view& payload, std::string& error) {
  switch (kvpayload::FindSection(image, "snapshot", payload)) {
    case kvpayload::SectionLookup::Found: return true;
    case kvpayload::SectionLookup::NotFound: error = "this executable carries no project (it has no snapshot section)"; break;
    case kvpayload::SectionLookup::NotAnImage: error = "this executable's PE headers cannot be read"; break;
    case kvpayload::SectionLookup::OutsideFile: error = "the project's snapshot section runs past the end of the file"; break;
  }
  return false;
}

int Run(const std::wstring& path, const std::string& image, bool readable, std::vector<std::string> arguments) {
  kvrt::ConsoleSink sink;
  const std::wstring title = ProgramName(path);
  std::string error;
  std::string_view payload;
  kvrt::Sources sources;
  if (!readable) error = "this executable cannot read its own file";
  if (!readable || !FindPayload(image, payload, error) || !sources.Load(payload, error)) {
    sink.Fatal("The application's project cannot be loaded: " + error, title);
    return kExitPayloadFault;
  }

  kvrt::Engine engine(kvrt::DefaultLimits());
  if (!engine.Ready()) {
    sink.Fatal("The JavaScript engine cannot start: out of memory", title);
    return kExitScriptFailed;
  }
  kvrt::ContextState& state = engine.State();
  state.sources = &sources;
  state.arguments = std::move(arguments);
  state.console = [&sink](std::string_view line) { sink.Line(line); };
  // An error in an event handler is shown as an uncaught one, and the window goes on.
  state.reportError = [&sink, &title](const std::string& text) { sink.Fatal(text, title); };
  JSContext* ctx = engine.Context();
  kvrt::InstallConsole(ctx);
  JSValue kv = kvrt::InstallKv(ctx);
  kvrt::InstallAreas(ctx, kv);
  kvrt::InstallWin32Areas(ctx, kv);
  JS_FreeValue(ctx, kv);

  switch (engine.RunSource("main.js", error)) {
    case kvrt::Engine::Outcome::Finished: return 0;
    case kvrt::Engine::Outcome::ScriptFailed: sink.Fatal(error, title); return kExitScriptFailed;
    case kvrt::Engine::Outcome::PayloadDamaged:
      sink.Fatal("The application's project is damaged: " + error, title);
      return kExitPayloadFault;
  }
  return kExitScriptFailed;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Nothing may escape into the C runtime: whatever is thrown ends as a failure with a reason.
  try {
    std::vector<std::string> arguments = CommandLineArguments();
    const std::wstring path = kvrt::OwnPath();
    std::string image;
    const bool readable = !path.empty() && kvrt::ReadWholeFile(path, image);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
      if (arguments[i] == "--kv-report") return Report(path, image, readable);
    }
    return Run(path, image, readable, std::move(arguments));
  } catch (const std::exception& failure) {
    kvrt::ConsoleSink().Fatal(std::string("The runtime failed: ") + failure.what(), L"KelVox Runtime");
  } catch (...) {
    kvrt::ConsoleSink().Fatal("The runtime failed", L"KelVox Runtime");
  }
  return kExitScriptFailed;
}
