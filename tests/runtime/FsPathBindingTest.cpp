// kv.fs.path as scripts call it: each name reaches its operation, and wrong arguments throw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/Binding.h"
#include "runtime/core/FsPath.h"
#include "tests/runtime/ScriptHarness.h"

namespace {

using Lines = std::vector<std::string>;

// The harness's kv object gets an fs namespace holding only path.
void InstallPathOnly(kvtest::ScriptHarness& script) {
  // JS_GetGlobalObject, JS_GetPropertyStr and NewNamespace each return a value that this function
  // releases. That is why the three JS_FreeValue calls come after InstallFsPath has filled fs.
  JSContext* ctx = script.Context();
  JSValue global = JS_GetGlobalObject(ctx);
  JSValue kv = JS_GetPropertyStr(ctx, global, "kv");
  JSValue fs = kvrt::NewNamespace(ctx, kv, "fs");
  kvrt::InstallFsPath(ctx, fs);
  JS_FreeValue(ctx, fs);
  JS_FreeValue(ctx, kv);
  JS_FreeValue(ctx, global);
}

TEST(FsPathBinding, EveryNameReachesItsOperation) {
  kvtest::ScriptHarness script;
  InstallPathOnly(script);
  // The path uses backslashes and has two dots. The extension starts at the last dot, so the stem
  // keeps ".2024". The last line checks that exactly eleven functions exist and their declared
  // arities: 2 for replaceExtension and 1 for stem.
  ASSERT_TRUE(script.Run(R"(
    const p = kv.fs.path, f = "C:\\Daten\\bericht.2024.txt";
    console.log(p.rootName(f), p.rootDirectory(f), p.rootPath(f), p.relativePath(f));
    console.log(p.parentPath(f), p.filename(f), p.stem(f), p.extension(f), p.removeFilename(f));
    console.log(p.replaceExtension(f, "md"), p.replaceFilename(f, "ü.js"));
    console.log(Object.keys(p).length, p.replaceExtension.length, p.stem.length);
  )")) << script.Error();
  EXPECT_EQ(script.Lines(), (Lines{"C: \\ C:\\ Daten\\bericht.2024.txt",
                                   "C:\\Daten bericht.2024.txt bericht.2024 .txt C:\\Daten\\",
                                   "C:\\Daten\\bericht.2024.md C:\\Daten\\\xC3\xBC.js", "11 2 1"}));
}

TEST(FsPathBinding, WrongArgumentsThrowATypeErrorNamingTheFunction) {
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {"kv.fs.path.stem()", "kv.fs.path.stem: expects 1 argument, got 0"},
      {"kv.fs.path.stem(1)", "kv.fs.path.stem: argument 1 (path) must be a string"},
      {"kv.fs.path.filename('a', 'b')", "kv.fs.path.filename: expects 1 argument, got 2"},
      {"kv.fs.path.replaceExtension('a')", "kv.fs.path.replaceExtension: expects 2 arguments, got 1"},
      {"kv.fs.path.replaceFilename('a', null)", "kv.fs.path.replaceFilename: argument 2 (newFilename) must be a string"},
  };
  // Each call gets a fresh harness, so its output holds only this case's result; "no error" would
  // show that the call did not throw.
  for (const auto& c : cases) {
    kvtest::ScriptHarness script;
    InstallPathOnly(script);
    // The messages name the function and then either the expected argument count against the count
    // received, or the argument's position and parameter name.
    ASSERT_TRUE(script.Run(std::string("try { ") + c.call + "; console.log('no error'); } catch (e) {"
                           " console.log(e instanceof TypeError, e.message); }"))
        << script.Error();
    EXPECT_EQ(script.Lines(), Lines{std::string("true ") + c.message}) << c.call;
  }
}

}  // namespace
