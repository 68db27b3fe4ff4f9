#include "runtime/core/Console.h"

#include <string>

#include "runtime/core/Binding.h"
#include "runtime/core/ContextState.h"

namespace kvrt {

namespace {

// Objects other than errors are shown as JSON where they can be, since "[object Object]"
// tells nothing; anything else as String() shows it.
std::string Show(JSContext* ctx, JSValueConst value) {
  std::string text;
  if (JS_IsObject(value) && !JS_IsError(ctx, value) && !JS_IsFunction(ctx, value)) {
    JSValue json = JS_JSONStringify(ctx, value, JS_UNDEFINED, JS_UNDEFINED);
    const bool shown = JS_IsString(json) && ToUtf8(ctx, json, text);
    JS_FreeValue(ctx, json);
    if (shown) return text;
    JS_FreeValue(ctx, JS_GetException(ctx));
  }
  if (ToUtf8(ctx, value, text)) return text;
  JS_FreeValue(ctx, JS_GetException(ctx));
  if (JS_IsSymbol(value)) {
    JSValue description = JS_GetPropertyStr(ctx, value, "description");
    std::string name;
    if (JS_IsString(description)) ToUtf8(ctx, description, name);
    JS_FreeValue(ctx, description);
    return "Symbol(" + name + ")";
  }
  return "(a value that cannot be shown as text)";
}

JSValue Write(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) line += ' ';
    line += Show(ctx, argv[i]);
  }
  const ContextState& state = StateOf(ctx);
  if (state.console) state.console(line);
  return JS_UNDEFINED;
}

}  // namespace

void InstallConsole(JSContext* ctx) {
  JSValue global = JS_GetGlobalObject(ctx);
  JSValue console = NewNamespace(ctx, global, "console");
  for (const char* name : {"log", "warn", "error", "info"}) SetFunction(ctx, console, name, Write, 0);
  JS_FreeValue(ctx, console);
  JS_FreeValue(ctx, global);
}

}  // namespace kvrt
