// The runtime's engine as scripts meet it: console lines, error reports with the project's
// file and line, kv.include, the engine's limits, the kv basics, and the binding helpers
// that every area of the API uses.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "packaging/PayloadReader.h"
#include "runtime/core/Binding.h"
#include "runtime/core/ErrorReport.h"
#include "runtime/core/Sources.h"
#include "tests/runtime/ScriptHarness.h"

using kvtest::ScriptHarness;
using Outcome = kvrt::Engine::Outcome;
using Lines = std::vector<std::string>;

namespace {

// Each console call yields one line: arguments joined by spaces, objects as JSON, errors as name
// and message, symbols and functions in their string form, and an object JSON cannot show, such as
// a cycle, as [object Object].
TEST(ConsoleTest, EachCallIsOneLineOfItsArgumentsAsText) {
  ScriptHarness script;
  ASSERT_TRUE(script.Run(R"(
    console.log("a", 1, true, null, undefined);
    console.warn({x: [1, "\u00e9"]});
    console.error(new TypeError("bad"));
    console.log();
    console.log(Symbol("s"), function f() {});
    const cyclic = {}; cyclic.self = cyclic;
    console.log(cyclic);
  )")) << script.Error();
  EXPECT_EQ(script.Lines(), (Lines{"a 1 true null undefined", "{\"x\":[1,\"\xC3\xA9\"]}", "TypeError: bad", "",
                                   "Symbol(s) function f() {}", "[object Object]"}));
}

// Run names its script test.js; a failure with a known place starts with file(line):, while a
// thrown non-Error value gives Uncaught exception: followed by its JSON, or a fixed phrase when
// both toJSON and toString throw.
TEST(ErrorReportTest, UncaughtErrorsNameTheFileAndLineFirst) {
  struct Case {
    const char* script;
    const char* firstLine;
  } cases[] = {
      {"let a = 1;\nfoo();", "test.js(2): ReferenceError: 'foo' is not defined"},
      {"function f() {\n  throw new Error('deep');\n}\nf();", "test.js(2): Error: deep"},
      {"let x = ;", "test.js(1): SyntaxError: unexpected token in expression: ';'"},
      {"throw 42;", "Uncaught exception: 42"},
      {"throw {code: 42};", "Uncaught exception: {\"code\":42}"},
      {"throw {toJSON() { throw 1; }, toString() { throw 2; }};", "Uncaught exception: (a value that cannot be shown as text)"},
      {"throw null;", "Uncaught exception: null"},
      {"[1].forEach(() => { null.x; });", "test.js(1): TypeError: cannot read property 'x' of null"},
      // A function on one line: the engine knows no line inside it, so its call's line counts.
      {"function f() { null.x; }\n\nf();", "test.js(3): TypeError: cannot read property 'x' of null"},
  };
  for (const Case& c : cases) {
    ScriptHarness script;
    EXPECT_FALSE(script.Run(c.script)) << c.script;
    // Only the first line is compared, since the stack follows it after a newline.
    EXPECT_EQ(script.Error().substr(0, script.Error().find('\n')), c.firstLine) << c.script;
  }
}

TEST(ErrorReportTest, TheStackFollowsWithEveryFrame) {
  ScriptHarness script;
  ASSERT_FALSE(script.Run("function inner() {\n  undefinedName;\n}\nfunction outer() {\n  inner();\n}\nouter();"));
  // Each frame reads at name (file:line), innermost first, with <eval> for the script's top level.
  EXPECT_EQ(script.Error(),
            "test.js(2): ReferenceError: 'undefinedName' is not defined\n"
            "    at inner (test.js:2)\n    at outer (test.js:5)\n    at <eval> (test.js:7)");
}

TEST(ErrorReportTest, ARejectedPromiseNobodyHandlesIsUncaught) {
  struct Case {
    const char* script;
    bool finishes;
    const char* firstLine;
  } cases[] = {
      {"async function f() {\n  throw new TypeError('late');\n}\nf();", false, "test.js(2): TypeError: late"},
      {"Promise.reject(7);", false, "Uncaught exception: 7"},
      {"Promise.reject(7).catch(() => console.log('handled'));", true, ""},
      {"const p = Promise.reject(1);\np.then(null, () => {});", true, ""},
      {"(async () => { await null; console.log('after await'); })();", true, ""},
  };
  // A rejection that no handler takes fails the run like an uncaught throw; a catch or a second
  // then argument attached in the same script is enough for it to finish.
  for (const Case& c : cases) {
    ScriptHarness script;
    EXPECT_EQ(script.Run(c.script), c.finishes) << c.script;
    EXPECT_EQ(script.Error().substr(0, script.Error().find('\n')), c.firstLine) << c.script;
  }
}

TEST(ErrorReportTest, FirstPlaceSkipsNativeFrames) {
  struct Case {
    const char* stack;
    bool found;
    const char* file;
    int line;
  } cases[] = {
      {"    at repeat (native)\n    at <eval> (main.js:12)\n", true, "main.js", 12},
      {"    at lib/a b.js:3\n", true, "lib/a b.js", 3},
      {"    at f (C:\\x\\main.js:7)", true, "C:\\x\\main.js", 7},
      {"    at f (native)\n", false, "", 0},
      {"", false, "", 0},
      {"    at f (main.js:)\n    at g (main.js:x1)", false, "", 0},
      {"    at f (main.js)\n    at <eval> (main.js:9)", true, "main.js", 9},
      {"    at <anonymous> (main.js)\n    at forEach (native)\n    at <eval> (main.js)", true, "main.js", 1},
  };
  for (const Case& c : cases) {
    std::string file;
    int line = 0;
    EXPECT_EQ(kvrt::FirstPlace(c.stack, file, line), c.found) << c.stack;
    if (c.found) {
      EXPECT_EQ(file, c.file);
      EXPECT_EQ(line, c.line);
    }
  }
}

TEST(IncludeTest, RunsEachSourceOnceInTheGlobalScope) {
  // kv.include returns true when the source has run, including when it ran before, and false when
  // the project has no such source; names match without regard to case, so LIB.JS does not run
  // lib.js again and counter stays 1. Its var declarations land in the global scope, where main.js
  // reads them.
  ScriptHarness script({{"main.js", "console.log(kv.include('lib.js'), kv.include('LIB.JS'), kv.include('none.js'));\n"
                                    "console.log(shared, counter);"},
                        {"lib.js", "var shared = 'from lib'; var counter = (typeof counter === 'number' ? counter : 0) + 1;"}});
  ASSERT_EQ(script.RunSource("main.js"), Outcome::Finished) << script.Error();
  EXPECT_EQ(script.Lines(), (Lines{"true true false", "from lib 1"}));
}

TEST(IncludeTest, CyclesRunEachFileOnce) {
  // main.js is already running when the cycle reaches it, so including it again returns true
  // without a second run, and b.js's include of a.js likewise does nothing.
  ScriptHarness script({{"main.js", "console.log('main'); kv.include('a.js'); console.log(kv.include('main.js'));"},
                        {"a.js", "console.log('a'); kv.include('b.js');"},
                        {"b.js", "console.log('b'); kv.include('a.js'); kv.include('main.js');"}});
  ASSERT_EQ(script.RunSource("main.js"), Outcome::Finished) << script.Error();
  EXPECT_EQ(script.Lines(), (Lines{"main", "a", "b", "true"}));
}

TEST(IncludeTest, AnIncludedFilesErrorsNameThatFileAndLine) {
  struct Case {
    const char* included;
    const char* firstLine;
  } cases[] = {
      {"var ok = 1;\n\nfunction (", "lib.js(3): SyntaxError: function name expected"},
      {"\n\nnotDefined();", "lib.js(3): ReferenceError: 'notDefined' is not defined"},
      {"var s = 'caf\xE9';", "lib.js(1): SyntaxError: the file is not valid UTF-8 (byte 13); save it as UTF-8"},
      {"// line 1\n\xC0\x80", "lib.js(2): SyntaxError: the file is not valid UTF-8 (byte 11); save it as UTF-8"},
      {"1;\r\n2;\r3;\n\xFF", "lib.js(4): SyntaxError: the file is not valid UTF-8 (byte 11); save it as UTF-8"},
  };
  for (const Case& c : cases) {
    ScriptHarness script(kvtest::Sources{{"main.js", "\nkv.include('lib.js');"}, {"lib.js", c.included}});
    ASSERT_EQ(script.RunSource("main.js"), Outcome::ScriptFailed) << c.included;
    EXPECT_EQ(script.Error().substr(0, script.Error().find('\n')), c.firstLine) << c.included;
    EXPECT_NE(script.Error().find("main.js:2"), std::string::npos) << script.Error();
  }
}

TEST(IncludeTest, AScriptCanCatchAnIncludedFilesError) {
  // A throwing included file can be caught, and it still counts as included: the second call
  // returns true without running it again.
  ScriptHarness script({{"main.js", "try { kv.include('bad.js'); } catch (e) { console.log(e.name); }\n"
                                    "console.log(kv.include('bad.js'));"},
                        {"bad.js", "throw new RangeError('x');"}});
  ASSERT_EQ(script.RunSource("main.js"), Outcome::Finished) << script.Error();
  EXPECT_EQ(script.Lines(), (Lines{"RangeError", "true"}));
}

TEST(IncludeTest, AMissingMainIsAPayloadFault) {
  ScriptHarness script(kvtest::Sources{{"other.js", ""}});
  // With no main.js the run fails as a damaged payload, not as a script error.
  EXPECT_EQ(script.RunSource("main.js"), Outcome::PayloadDamaged);
  EXPECT_EQ(script.Error(), "the project has no source 'main.js'");
}

TEST(IncludeTest, ADamagedSourceEndsTheRunAsADamagedPayloadEvenWhenCaught) {
  std::string payload = kvtest::BuildPayload(
      {{"main.js", "try { kv.include('lib.js'); } catch (e) { console.log('caught', e.message); }"},
       {"lib.js", "var fromLib = '" + std::string(2000, 'x') + "';"}});
  std::vector<kvpayload::PayloadEntry> entries;
  std::string error;
  ASSERT_TRUE(kvpayload::ReadPayloadTables(payload, entries, error));
  // The test relies on lib.js being the first table entry; the byte changed in the middle of its
  // packed data damages that stream.
  ASSERT_EQ(entries[0].name, "lib.js");
  payload[entries[0].dataOffset + entries[0].packedSize / 2] ^= 0x55;

  ScriptHarness script(kvtest::RawPayload{payload});
  // Even though main.js catches the include's error and prints it, a damaged stream still ends the
  // run as PayloadDamaged.
  EXPECT_EQ(script.RunSource("main.js"), Outcome::PayloadDamaged);
  EXPECT_EQ(script.Error().rfind("source 'lib.js': its stream is damaged", 0), 0u) << script.Error();
  ASSERT_EQ(script.Lines().size(), 1u);
  EXPECT_EQ(script.Lines()[0].rfind("caught kv.include: source 'lib.js'", 0), 0u) << script.Lines()[0];
}

TEST(LimitsTest, DeepRecursionIsARangeError) {
  ScriptHarness script;
  // Runaway recursion becomes a catchable RangeError with the message stack overflow; for 100000
  // nested brackets either RangeError or SyntaxError is accepted.
  ASSERT_TRUE(script.Run(R"(
    function down(n) { return down(n + 1) + 1; }
    try { down(0); } catch (e) { console.log(e instanceof RangeError, e.message); }
    const nested = "[".repeat(100000);
    try { JSON.parse(nested); } catch (e) { console.log(e instanceof RangeError || e instanceof SyntaxError); }
  )")) << script.Error();
  EXPECT_EQ(script.Lines(), (Lines{"true stack overflow", "true"}));
}

TEST(LimitsTest, UncaughtRecursionEndsTheScriptNotTheProcess) {
  ScriptHarness script;
  // Left uncaught, the same overflow is reported as an ordinary script failure at the recursive
  // call's line, and the test process carries on.
  EXPECT_FALSE(script.Run("function f() {\n  f();\n}\nf();"));
  EXPECT_EQ(script.Error().substr(0, script.Error().find('\n')), "test.js(2): InternalError: stack overflow");
}

TEST(LimitsTest, AllocationPastTheLimitIsOutOfMemory) {
  // 64u << 20 is 67,108,864 and 1u << 20 is 1,048,576; under these limits one string of 16 << 20 =
  // 16,777,216 characters fits, but sixteen more concatenated copies of it must run out of memory
  // and be catchable.
  ScriptHarness script(kvtest::Sources{}, kvrt::EngineLimits{64u << 20, 1u << 20});
  ASSERT_TRUE(script.Run(R"(
    const big = "x".repeat(16 << 20);
    console.log(big.length);
    try { const parts = []; for (let i = 0; i < 16; ++i) parts.push(big + i); console.log("no limit"); }
    catch (e) { console.log(e.message); }
  )")) << script.Error();
  EXPECT_EQ(script.Lines(), (Lines{"16777216", "out of memory"}));
}

TEST(KvObjectTest, FactsAndArguments) {
  ScriptHarness script;
  // Index 0 is the program path; the third argument checks that UTF-8 passes through unchanged.
  script.State().arguments = {"C:\\App.exe", "--flag", "\xC3\xA9t\xC3\xA9"};
  ASSERT_TRUE(script.Run(R"(
    console.log(kv.argCount(), kv.arg(0), kv.arg(1), kv.arg(2), JSON.stringify(kv.arg(3)), JSON.stringify(kv.arg(-1)));
    console.log(kv.is32Bit() !== kv.is64Bit(), kv.isMacOS(), kv.jsVersion(), /^\d+\.\d+\.\d+$/.test(kv.version()));
    console.log(JSON.stringify(kv.lastError()));
  )")) << script.Error();
  // kv.arg outside 0 to argCount − 1 (3 and -1 here) yields an empty string rather than an error,
  // and lastError starts empty.
  EXPECT_EQ(script.Lines(), (Lines{"3 C:\\App.exe --flag \xC3\xA9t\xC3\xA9 \"\" \"\"", "true false QuickJS 2021-03-27 true",
                                   "\"\""}));
  // is64Bit must agree with this build's pointer size.
  EXPECT_EQ(script.Run("console.log(kv.is64Bit())") && script.Lines().back() == "true", sizeof(void*) == 8);
}

TEST(KvObjectTest, LaterNamesThrowWithTheirName) {
  struct Case {
    const char* use;
    const char* message;
  } cases[] = {
      {"kv.Window('main')", "kv.Window is not available in this runtime yet"},
      {"new kv.Window('main')", "kv.Window is not available in this runtime yet"},
      {"kv.Http()", "kv.Http is not available in this runtime yet"},
      {"kv.sqlite3.open('x.db', new ArrayBuffer(8))", "kv.sqlite3 is not available in this runtime yet"},
      {"kv.lib.MessageBeep(0)", "kv.lib is not available in this runtime yet"},
      {"kv.arg('1')", "kv.arg: argument 1 (index) must be a number"},
      {"kv.arg(1.5)", "kv.arg: argument 1 (index) must be a whole number"},
      {"kv.arg()", "kv.arg: expects 1 argument, got 0"},
      {"kv.include(7)", "kv.include: argument 1 (name) must be a string"},
      {"kv.version(1)", "kv.version: expects 0 arguments, got 1"},
  };
  // Names kept for later areas throw whether called or constructed, and argument checks name the
  // function, the argument's position counted from 1 and its name.
  for (const Case& c : cases) {
    ScriptHarness script;
    ASSERT_TRUE(script.Run(std::string("try { ") + c.use + "; console.log('no error'); } catch (e) { console.log(e.message); }"))
        << script.Error();
    EXPECT_EQ(script.Lines(), Lines{c.message}) << c.use;
  }
}

// A class as an area registers one: a counter whose native object must be destroyed when
// the engine collects it.
struct Counter {
  // alive counts live Counter objects through the shared int, so the test can see whether the
  // engine deleted every one.
  explicit Counter(int* alive) : alive(alive) { ++*alive; }
  ~Counter() { --*alive; }
  int* alive;
  int count = 0;
};

// The class id and the counter pointer are static so these plain callback functions can reach
// them.
struct CounterArea {
  static int* alive;
  static JSClassID id;
  static JSValue Construct(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
    kvrt::Args args(ctx, "kv.Counter", argc, argv);
    std::int64_t start = 0;
    // Count(0, 1) accepts zero or one argument, and OptionalInteger leaves start at 0 when none is
    // given, so a fresh counter's first next() is 1.
    if (!args.Count(0, 1) || !args.OptionalInteger(0, "start", start)) return JS_EXCEPTION;
    auto* counter = new Counter(alive);
    counter->count = static_cast<int>(start);
    // NewInstance ties the native object to the class id so that NativeOf can retrieve it and the
    // class's deleter can free it.
    return kvrt::NewInstance(ctx, id, counter);
  }
  static JSValue Next(JSContext* ctx, JSValueConst self, int, JSValueConst*) {
    // NativeOf returns null, with a TypeError already raised, when self is not an instance of this
    // class, as a.next.call({}) shows below.
    Counter* counter = kvrt::NativeOf<Counter>(ctx, self, id, "kv.Counter.next");
    if (!counter) return JS_EXCEPTION;
    return JS_NewInt32(ctx, ++counter->count);
  }
};
int* CounterArea::alive = nullptr;
JSClassID CounterArea::id = 0;

TEST(BindingTest, ClassesWorkWithAndWithoutNewAndFreeTheirNativeObjects) {
  int alive = 0;
  CounterArea::alive = &alive;
  {
    ScriptHarness script;
    static const JSCFunctionListEntry methods[] = {JS_CFUNC_DEF("next", 0, kvrt::Guard<CounterArea::Next>)};
    JSContext* ctx = script.Context();
    JSValue global = JS_GetGlobalObject(ctx);
    JSValue kv = JS_GetPropertyStr(ctx, global, "kv");
    // Installs kv.Counter with the name used in its messages, the guarded constructor, the
    // one-entry method table and DeleteNative<Counter> to free each native object.
    CounterArea::id = kvrt::InstallClass(
        ctx, kv, {"Counter", "kv.Counter", kvrt::Guard<CounterArea::Construct>, 1, methods, 1, kvrt::DeleteNative<Counter>});
    JS_FreeValue(ctx, kv);
    JS_FreeValue(ctx, global);
    ASSERT_NE(CounterArea::id, 0u);
    EXPECT_EQ(kvrt::ClassId(ctx, "kv.Counter"), CounterArea::id);

    ASSERT_TRUE(script.Run(R"(
      const a = kv.Counter(), b = new kv.Counter(10);
      console.log(a.next(), a.next(), b.next(), a instanceof kv.Counter, b instanceof kv.Counter);
      try { a.next.call({}); } catch (e) { console.log(e.message); }
      try { kv.Counter("x"); } catch (e) { console.log(e.message); }
      for (let i = 0; i < 100; ++i) kv.Counter();
    )")) << script.Error();
    EXPECT_EQ(script.Lines(), (Lines{"1 2 11 true true", "kv.Counter.next: called on an object that is not a kv.Counter",
                                     "kv.Counter: argument 1 (start) must be a number"}));
  }
  // Outside the block the harness and its engine are gone; all 102 counters made (a, b and the 100
  // in the loop) must have been deleted, while kv.Counter('x') failed before allocating.
  EXPECT_EQ(alive, 0);
}

JSValue ThrowsBadAlloc(JSContext*, JSValueConst, int, JSValueConst*) { throw std::bad_alloc(); }
JSValue ThrowsLogicError(JSContext*, JSValueConst, int, JSValueConst*) { throw std::logic_error("broken rule"); }
JSValue ThrowsInt(JSContext*, JSValueConst, int, JSValueConst*) { throw 7; }

TEST(BindingTest, GuardTurnsCppExceptionsIntoScriptErrors) {
  ScriptHarness script;
  JSContext* ctx = script.Context();
  JSValue global = JS_GetGlobalObject(ctx);
  kvrt::SetFunction(ctx, global, "badAlloc", kvrt::Guard<ThrowsBadAlloc>, 0);
  kvrt::SetFunction(ctx, global, "logicError", kvrt::Guard<ThrowsLogicError>, 0);
  kvrt::SetFunction(ctx, global, "throwsInt", kvrt::Guard<ThrowsInt>, 0);
  JS_FreeValue(ctx, global);
  ASSERT_TRUE(script.Run(R"(
    for (const f of [badAlloc, logicError, throwsInt]) {
      try { f(); } catch (e) { console.log(e.name + ": " + e.message); }
    }
  )")) << script.Error();
  // Guard turns std::bad_alloc into out of memory, another std::exception into its what() text and
  // anything else into a fixed phrase, each as an InternalError.
  EXPECT_EQ(script.Lines(), (Lines{"InternalError: out of memory", "InternalError: broken rule",
                                   "InternalError: an internal failure of the runtime"}));
}

TEST(BindingTest, ArgsAcceptEveryKindOfBinaryData) {
  struct Case {
    const char* value;
    std::size_t size;
    int first;
  } cases[] = {
      {"new Uint8Array([7, 8, 9]).buffer", 3, 7},
      {"new Uint8Array([7, 8, 9])", 3, 7},
      {"new Uint8Array([7, 8, 9]).subarray(1)", 2, 8},
      {"new DataView(new Uint8Array([7, 8, 9]).buffer, 2)", 1, 9},
      {"new Uint16Array([0x0201])", 2, 1},
  };
  // Bytes honours views: subarray(1) starts at 8 with 2 bytes, the DataView at offset 2 leaves 1
  // byte, and Uint16Array([0x0201]) gives 2 bytes whose first is 0x01 on a little-endian machine.
  for (const Case& c : cases) {
    ScriptHarness script;
    JSContext* ctx = script.Context();
    JSValue value = JS_Eval(ctx, c.value, std::strlen(c.value), "value.js", JS_EVAL_TYPE_GLOBAL);
    kvrt::Args args(ctx, "kv.test", 1, &value);
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(args.Bytes(0, "data", data, size)) << c.value;
    EXPECT_EQ(size, c.size) << c.value;
    EXPECT_EQ(data[0], c.first) << c.value;
    JS_FreeValue(ctx, value);
  }
  ScriptHarness script;
  JSContext* ctx = script.Context();
  JSValue notBytes = JS_NewObject(ctx);
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
  EXPECT_FALSE(kvrt::Args(ctx, "kv.test", 1, &notBytes).Bytes(0, "data", data, size));
  // A failed Bytes leaves its TypeError pending in the context, where JS_GetException takes it.
  JSValue thrown = JS_GetException(ctx);
  std::string message;
  kvrt::ToUtf8(ctx, thrown, message);
  EXPECT_EQ(message, "TypeError: kv.test: argument 1 (data) must be an ArrayBuffer, a typed array or a DataView");
  JS_FreeValue(ctx, thrown);
  JS_FreeValue(ctx, notBytes);
}

TEST(SourcesTest, InvalidUtf8IsFoundAtItsFirstByte) {
  struct Case {
    std::string text;
    std::size_t at;
  } cases[] = {
      {"plain", std::string::npos},
      {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", std::string::npos},
      {"ab\x80", 2},
      {"\xC0\xAF", 0},          // overlong
      {"x\xED\xA0\x80", 1},     // a surrogate
      {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xE2\x82", 0},          // cut short
      {"\xEF\xBB\xBFok", std::string::npos},
  };
  // InvalidUtf8At gives the offset of the first byte of the bad sequence, or npos when there is
  // none; a leading byte-order mark counts as valid text.
  for (const Case& c : cases) EXPECT_EQ(kvrt::InvalidUtf8At(c.text), c.at) << c.text;
}

}  // namespace
