// The runtime that built applications carry, under Wine:
// - start to exit of a built "hello" application (main.js writes one line and ends) against
//   `wine cmd /c exit` (the x86 application against the x86 cmd), both started the same way
//   (tools/wine-run) in the same run, after one
//   start of each that is not counted, so that the figure is the program's and not Wine's boot;
// - a fixed CPU workload (a 5 MB JSON text parsed and written again, a sieve of primes)
//   timed inside the built application against the same QuickJS built natively, here;
// - the runtime's size in the IDE's pack (XZ) and as a build extracts it, for both targets.
// Its figures are printed; it is never a timed test.
//
// Usage: kv_bench_runtime [--runs N] [--keep]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <quickjs/quickjs.h>

#include "bench/ChildProcess.h"
#include "bench/RunOptions.h"
#include "packaging/ExeFile.h"
#include "packaging/RuntimePack.h"
#include "platform/Platform.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kUsage[] = "kv_bench_runtime [--runs N] [--keep]";
constexpr double kStartTarget = 1.5;
constexpr double kWorkloadTarget = 1.2;

const std::string kSourceDir = KV_SOURCE_DIR;
const std::string kWineRun = kSourceDir + "/tools/wine-run";
const std::string kIde = kSourceDir + "/out/win64/app/KelVoxStudio.exe";
const std::string kKvcli = KV_BINARY_DIR "/tools/kvcli";

constexpr char kHello[] = "console.log(\"hello\");\n";

// Timed inside the engine, so that the start of the process is not part of it. The JSON
// text is made before the clock starts; it is the same text on every run.
constexpr char kWorkload[] = R"JS(
function makeText() {
  const items = [];
  for (let i = 0; items.length < 26000; i++) {
    items.push({ id: i, name: "item " + i, price: (i * 37 % 1000) / 10, tags: ["a" + (i % 7), "b" + (i % 13)],
                 nested: { flag: i % 2 === 0, ratio: i / 3, note: "x".repeat(i % 40) } });
  }
  return JSON.stringify(items);
}
function sieve(limit) {
  const composite = new Uint8Array(limit + 1);
  let count = 0;
  for (let i = 2; i <= limit; i++) {
    if (composite[i]) continue;
    count++;
    for (let j = i * i; j <= limit; j += i) composite[j] = 1;
  }
  return count;
}
const text = makeText();
const start = Date.now();
let length = 0;
for (let round = 0; round < 3; round++) length += JSON.stringify(JSON.parse(text)).length;
const primes = sieve(3000000);
const elapsed = Date.now() - start;
console.log("workload " + elapsed + " ms, " + text.length + " bytes of JSON, " + primes + " primes, " + length);
)JS";

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool IsFile(const std::string& path) { return fs::is_regular_file(path); }

// A project of one source, as New Project lays it out; main.js is the source given.
bool WriteProject(const std::string& folder, const std::string& name, const std::string& mainJs) {
  std::error_code ignored;
  for (const char* sub : {"Source Files", "Dialog Windows", "External Libraries", "Resources"}) {
    fs::create_directories(folder + sub, ignored);
  }
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project><Name>" + name + "</Name><ExeName>" +
                          name + ".exe</ExeName><Engine>1</Engine><Icon>" + name + ".ico</Icon><SourceFiles><Name>" +
                          "main.js</Name></SourceFiles><WindowFiles/><LibraryFiles/><BitmapFiles/></Project>\n";
  return kvbuild::CopyDefaultIcon(kIde, folder + "Resources/" + name + ".ico") &&
         WriteFile(folder + "Source Files/main.js", mainJs) && WriteFile(folder + name + ".kvproj", xml);
}

int Run(const std::vector<std::string>& args, const std::string& outputPath) {
  const pid_t pid = kvbench::Spawn(args, outputPath.empty() ? "/dev/null" : outputPath, "/dev/null");
  if (pid == 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return kvbench::ExitStatus(status);
}

// Builds the project for the target with the headless builder; the executable's path, or
// empty with the builder's output shown.
std::string Build(const std::string& folder, const std::string& name, const char* target) {
  const std::string log = folder + "build.log";
  const int status = Run({kKvcli, "build", folder + name + ".kvproj", "--target", target, "--ide", kIde}, log);
  if (status != 0) {
    std::printf("the %s build of %s failed:\n%s\n", target, name.c_str(), ReadFile(log).c_str());
    return {};
  }
  return folder + name + ".exe";
}

// The path as the Windows side sees it through Wine's drive Z:.
std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

// Runs a program through wine-run with KV_CONSOLE naming consolePath; wall seconds, or -1.
double TimedWineRun(const std::vector<std::string>& program, const std::string& consolePath) {
  std::vector<std::string> args{kWineRun};
  args.insert(args.end(), program.begin(), program.end());
  setenv("KV_CONSOLE", WindowsPath(consolePath).c_str(), 1);
  const auto start = Clock::now();
  const int status = Run(args, "");
  const double seconds = Seconds(Clock::now() - start);
  unsetenv("KV_CONSOLE");
  return status < 0 ? -1 : seconds;
}

// The command interpreter of the target's word size, so that both programs start through the
// same loader.
bool BenchStart(const std::string& exe, const char* target, const char* interpreter, int runs,
                const std::string& folder) {
  const std::string console = folder + "hello-console.txt";
  const std::vector<std::string> hello{exe};
  const std::vector<std::string> cmd{interpreter, "/c", "exit"};
  // Uncounted: the first start of each brings up the prefix's server and services.
  TimedWineRun(cmd, console);
  fs::remove(console);
  TimedWineRun(hello, console);
  if (ReadFile(console).find("hello") == std::string::npos) {
    std::printf("the %s hello application did not write its line (console: \"%s\")\n", target,
                ReadFile(console).c_str());
    return false;
  }
  std::vector<double> helloTimes, cmdTimes;
  for (int i = 0; i < runs; ++i) {
    cmdTimes.push_back(TimedWineRun(cmd, console));
    helloTimes.push_back(TimedWineRun(hello, console));
  }
  const double helloMedian = kvbench::Median(helloTimes), cmdMedian = kvbench::Median(cmdTimes);
  std::printf("hello application %s: median %.3f s over %d runs; wine %s /c exit %.3f s\n", target, helloMedian,
              runs, interpreter, cmdMedian);
  std::printf("result: hello application %s, start to exit | %.3f s | wine cmd /c exit %.3f s | %.2f | <= %.1f\n",
              target, helloMedian, cmdMedian, helloMedian / cmdMedian, kStartTarget);
  return true;
}

// The milliseconds the workload reported on its console line; -1 when there is none.
double WorkloadMilliseconds(const std::string& line) {
  const std::size_t at = line.find("workload ");
  return at == std::string::npos ? -1 : std::atof(line.c_str() + at + 9);
}

// console.log for the native engine: the line is kept for the caller.
JSValue NativeLog(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  auto* line = static_cast<std::string*>(JS_GetContextOpaque(ctx));
  for (int i = 0; i < argc; ++i) {
    const char* text = JS_ToCString(ctx, argv[i]);
    if (text != nullptr) *line += text;
    JS_FreeCString(ctx, text);
  }
  return JS_UNDEFINED;
}

// The workload in QuickJS built for this machine, with a console like the runtime's.
double NativeWorkload() {
  JSRuntime* runtime = JS_NewRuntime();
  JSContext* ctx = JS_NewContext(runtime);
  std::string line;
  JS_SetContextOpaque(ctx, &line);
  JSValue global = JS_GetGlobalObject(ctx);
  JSValue console = JS_NewObject(ctx);
  JS_SetPropertyStr(ctx, console, "log", JS_NewCFunction(ctx, NativeLog, "log", 1));
  JS_SetPropertyStr(ctx, global, "console", console);
  JS_FreeValue(ctx, global);
  JSValue result = JS_Eval(ctx, kWorkload, sizeof kWorkload - 1, "main.js", JS_EVAL_TYPE_GLOBAL);
  const bool failed = JS_IsException(result);
  JS_FreeValue(ctx, result);
  JS_FreeContext(ctx);
  JS_FreeRuntime(runtime);
  return failed ? -1 : WorkloadMilliseconds(line);
}

bool BenchWorkload(const std::string& exe, const char* target, int runs, const std::string& folder) {
  const std::string console = folder + "workload-console.txt";
  std::vector<double> wine, native;
  for (int i = 0; i < runs; ++i) {
    fs::remove(console);
    TimedWineRun({exe}, console);
    const double ms = WorkloadMilliseconds(ReadFile(console));
    const double nativeMs = NativeWorkload();
    if (ms < 0 || nativeMs < 0) {
      std::printf("the workload did not report its time (%s console: \"%s\")\n", target, ReadFile(console).c_str());
      return false;
    }
    wine.push_back(ms);
    native.push_back(nativeMs);
  }
  const double wineMedian = kvbench::Median(wine), nativeMedian = kvbench::Median(native);
  std::printf("workload %s: median %.0f ms under Wine, %.0f ms native, over %d runs\n", target, wineMedian,
              nativeMedian, runs);
  std::printf("result: JSON 5 MB + sieve, %s under Wine | %.0f ms | native QuickJS %.0f ms | %.2f | <= %.1f\n", target,
              wineMedian, nativeMedian, wineMedian / nativeMedian, kWorkloadTarget);
  return true;
}

// The runtime's sizes: its XZ stream in the IDE's pack and the executable a build extracts.
bool BenchSize(const char* target, std::uint32_t entry, std::int32_t buildTarget, const std::string& folder) {
  KVExeFile image;
  std::ifstream ide(kIde, std::ios::binary);
  if (!image.Read(kIde) || !ide) return false;
  ide.seekg(static_cast<std::streamoff>(image.LastSectionOffset()) + 8 * entry + 4);
  unsigned char size[4] = {};
  ide.read(reinterpret_cast<char*>(size), 4);
  const std::uint32_t packed = size[0] | size[1] << 8 | size[2] << 16 | std::uint32_t{size[3]} << 24;
  const std::string extracted = folder + "extracted-" + target + ".exe";
  if (!ide || !kvbuild::ExtractRuntime(kIde, buildTarget, extracted)) return false;
  const auto bytes = static_cast<double>(fs::file_size(extracted));
  std::printf("result: runtime %s size, in the pack | %.0f KiB | extracted %.0f KiB | %.2f | -\n", target,
              packed / 1024.0, bytes / 1024.0, packed / bytes);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  kvbench::RunOptions options{10};
  if (!kvbench::ParseRunOptions(argc, argv, kUsage, options)) return 2;
  if (!IsFile(kKvcli) || !IsFile(kIde) || !kvbuild::HasRuntimePack(kIde)) {
    std::printf("skipped the runtime benchmark: it needs %s and %s with its runtime pack (./kelvox build)\n",
                kKvcli.c_str(), kIde.c_str());
    return 0;
  }
  char pattern[] = "/tmp/kv-bench-runtime-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string folder = std::string(pattern) + "/";
  bool ok = true;
  const struct {
    const char* name;
    const char* option;
    const char* interpreter;
    std::uint32_t packEntry;
    std::int32_t buildTarget;
  } targets[] = {{"x64", "win64", "cmd", 1, 1}, {"x86", "win32", "C:\\windows\\syswow64\\cmd.exe", 2, 3}};
  for (const auto& t : targets) {
    const std::string hello = folder + "hello-" + t.option + "/";
    const std::string work = folder + "workload-" + t.option + "/";
    if (!WriteProject(hello, "Hello", kHello) || !WriteProject(work, "Workload", kWorkload)) return 1;
    const std::string helloExe = Build(hello, "Hello", t.option);
    const std::string workExe = Build(work, "Workload", t.option);
    ok = !helloExe.empty() && BenchStart(helloExe, t.name, t.interpreter, options.runs, folder) && ok;
    ok = !workExe.empty() && BenchWorkload(workExe, t.name, (options.runs + 1) / 2, folder) && ok;
    ok = BenchSize(t.name, t.packEntry, t.buildTarget, folder) && ok;
  }
  if (options.keep) {
    std::printf("kept %s\n", folder.c_str());
  } else {
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
  }
  return ok ? 0 : 1;
}
