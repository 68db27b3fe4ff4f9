/*
 * Builds the global kv object: command-line access through the context's state, fixed facts about
 * the build, kv.include, kv.lastError, and placeholder names that throw. Functions that share one
 * body, the facts and the placeholders, are registered with JS_NewCFunctionMagic. Their magic
 * number is their index in their table, and it picks both the case and the name used in messages.
 * Each native function is registered through Guard or GuardMagic. The build must define
 * KV_RUNTIME_VERSION, or compilation stops.
 */
#include "runtime/core/KvObject.h"

#include <string>

#include "runtime/core/Binding.h"
#include "runtime/core/ContextState.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Sources.h"

#ifndef KV_RUNTIME_VERSION
#error "KV_RUNTIME_VERSION must be defined by the build"
#endif

namespace kvrt {

namespace {

constexpr const char* kEngineVersion = "QuickJS 2021-03-27";

JSValue Arg(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  Args args(ctx, "kv.arg", argc, argv);
  std::int64_t index = 0;
  if (!args.Count(1) || !args.Integer(0, "index", index)) return JS_EXCEPTION;
  const std::vector<std::string>& arguments = StateOf(ctx).arguments;
  // An index out of range, negative or past the end, gives "" instead of an error: kv.arg(5) with
  // two arguments returns "".
  if (index < 0 || static_cast<std::uint64_t>(index) >= arguments.size()) return NewString(ctx, "");
  return NewString(ctx, arguments[static_cast<std::size_t>(index)]);
}

JSValue ArgCount(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  if (!Args(ctx, "kv.argCount", argc, argv).Count(0)) return JS_EXCEPTION;
  return JS_NewInt64(ctx, static_cast<std::int64_t>(StateOf(ctx).arguments.size()));
}

// The answers that need no state, one function each, told apart by their magic number.
enum Fact { kIs32Bit, kIs64Bit, kIsWinOS, kIsMacOS, kJsVersion, kVersion };

struct FactEntry {
  const char* name;
  const char* fullName;
};
// The order must match the Fact enum, since the same magic number indexes this table and selects
// the case in FactValue.
constexpr FactEntry kFacts[] = {
    {"is32Bit", "kv.is32Bit"},     {"is64Bit", "kv.is64Bit"}, {"isWinOS", "kv.isWinOS"},
    {"isMacOS", "kv.isMacOS"},     {"jsVersion", "kv.jsVersion"}, {"version", "kv.version"},
};

JSValue FactValue(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv, int magic) {
  if (!Args(ctx, kFacts[magic].fullName, argc, argv).Count(0)) return JS_EXCEPTION;
  switch (magic) {
    // Both answers come from the pointer size fixed at compile time.
    case kIs32Bit: return JS_NewBool(ctx, sizeof(void*) == 4);
    case kIs64Bit: return JS_NewBool(ctx, sizeof(void*) == 8);
#ifdef _WIN32
    case kIsWinOS: return JS_TRUE;
#else
    case kIsWinOS: return JS_FALSE;
#endif
#ifdef __APPLE__
    case kIsMacOS: return JS_TRUE;
#else
    case kIsMacOS: return JS_FALSE;
#endif
    case kJsVersion: return NewString(ctx, kEngineVersion);
    case kVersion: return NewString(ctx, KV_RUNTIME_VERSION);
  }
  return JS_UNDEFINED;
}

// Returns false when there are no sources or the name is unknown. Returns true when the file ran
// now or was included before. An exception thrown by the included code is passed on.
JSValue Include(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  Args args(ctx, "kv.include", argc, argv);
  std::string name;
  if (!args.Count(1) || !args.String(0, "name", name)) return JS_EXCEPTION;
  ContextState& state = StateOf(ctx);
  if (!state.sources || !state.sources->Has(name)) return JS_FALSE;
  // The check uses IncludeKey of the name as given, while the mark below uses the canonical name
  // that Read returns.
  if (state.included.count(IncludeKey(name)) != 0) return JS_TRUE;

  std::string canonical, text, error;
  if (!state.sources->Read(name, canonical, text, error)) {
    // A read failure is kept in the state as payloadDamage and also thrown as an InternalError.
    state.payloadDamage = error;
    return JS_ThrowInternalError(ctx, "kv.include: %s", error.c_str());
  }
  // Marked before it runs, so that a file including its includer does not start it again.
  state.included.insert(IncludeKey(canonical));
  JSValue result = EvaluateSource(ctx, canonical, text);
  if (JS_IsException(result)) return result;
  // The included script's completion value is discarded; the caller only learns true.
  JS_FreeValue(ctx, result);
  return JS_TRUE;
}

JSValue LastErrorText(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  if (!Args(ctx, "kv.lastError", argc, argv).Count(0)) return JS_EXCEPTION;
  return NewString(ctx, LastError(ctx));
}

// Names of the API that later versions of the runtime fill in. Constructors and functions
// throw when called (with or without new); namespaces throw when they are reached.
constexpr const char* kLaterFunctions[] = {"kv.Window", "kv.Http"};
constexpr const char* kLaterNamespaces[] = {"kv.sqlite3", "kv.lib"};

JSValue LaterFunction(JSContext* ctx, JSValueConst, int, JSValueConst*, int magic) {
  return ThrowNotAvailable(ctx, kLaterFunctions[magic]);
}

JSValue LaterNamespace(JSContext* ctx, JSValueConst, int, JSValueConst*, int magic) {
  return ThrowNotAvailable(ctx, kLaterNamespaces[magic]);
}

// "kv.Window" -> "Window".
const char* ShortName(const char* fullName) { return fullName + 3; }

// The functions are registered as constructor-or-function, so both a call and new reach the throw.
void InstallLaterNames(JSContext* ctx, JSValueConst kv) {
  int magic = 0;
  for (const char* name : kLaterFunctions) {
    JS_SetPropertyStr(ctx, kv, ShortName(name),
                      JS_NewCFunctionMagic(ctx, GuardMagic<LaterFunction>, ShortName(name), 0,
                                           JS_CFUNC_constructor_or_func_magic, magic++));
  }
  magic = 0;
  for (const char* name : kLaterNamespaces) {
    // Each namespace is an accessor with only a getter, so reading kv.sqlite3 throws. It is
    // configurable, so a script can still redefine it.
    JSAtom atom = JS_NewAtom(ctx, ShortName(name));
    JS_DefinePropertyGetSet(ctx, kv, atom, JS_NewCFunctionMagic(ctx, GuardMagic<LaterNamespace>, ShortName(name), 0,
                                                                JS_CFUNC_generic_magic, magic++),
                            JS_UNDEFINED, JS_PROP_CONFIGURABLE | JS_PROP_ENUMERABLE);
    JS_FreeAtom(ctx, atom);
  }
}

}  // namespace

JSValue InstallKv(JSContext* ctx) {
  JSValue global = JS_GetGlobalObject(ctx);
  JSValue kv = NewNamespace(ctx, global, "kv");
  JS_FreeValue(ctx, global);

  // The declared lengths match the argument counts each function checks with Args.
  SetFunction(ctx, kv, "arg", Guard<Arg>, 1);
  SetFunction(ctx, kv, "argCount", Guard<ArgCount>, 0);
  SetFunction(ctx, kv, "include", Guard<Include>, 1);
  SetFunction(ctx, kv, "lastError", Guard<LastErrorText>, 0);
  int magic = 0;
  for (const FactEntry& fact : kFacts) {
    JS_SetPropertyStr(ctx, kv, fact.name, JS_NewCFunctionMagic(ctx, GuardMagic<FactValue>, fact.name, 0, JS_CFUNC_generic_magic, magic++));
  }
  InstallLaterNames(ctx, kv);
  return kv;
}

}  // namespace kvrt
