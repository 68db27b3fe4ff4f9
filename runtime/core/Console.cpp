/*
 * Installs a global console whose log, warn, error and info all run Write, which joins its
 * arguments as ShowValue shows them, one blank apart, into one line for the context's console
 * sink.
 */
#include "runtime/core/Console.h"

#include <string>

#include "runtime/core/Binding.h"
#include "runtime/core/ContextState.h"

namespace kvrt {

namespace {

JSValue Write(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) line += ' ';
    line += ShowValue(ctx, argv[i]);
  }
  const ContextState& state = StateOf(ctx);
  // Without a sink set, the line is built and then dropped.
  if (state.console) state.console(line);
  return JS_UNDEFINED;
}

}  // namespace

void InstallConsole(JSContext* ctx) {
  JSValue global = JS_GetGlobalObject(ctx);
  JSValue console = NewNamespace(ctx, global, "console");
  for (const char* name : {"log", "warn", "error", "info"}) SetFunction(ctx, console, name, Guard<Write>, 0);
  JS_FreeValue(ctx, console);
  JS_FreeValue(ctx, global);
}

}  // namespace kvrt
