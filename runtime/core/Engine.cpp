/*
 * Builds one QuickJS runtime and context over EngineMemory, with both pointing at the engine's
 * ContextState. Evaluate and RunSource evaluate a script, then RunJobs drains pending jobs and
 * reports the first rejection TrackRejection still holds as uncaught. Failures become text through
 * TakeExceptionReport, and EvaluateSource refuses text that is not UTF-8 with a SyntaxError placed
 * like a parse error.
 */
#include "runtime/core/Engine.h"

#include <algorithm>

#include "common/Text.h"
#include "runtime/core/Binding.h"
#include "runtime/core/EngineMemory.h"
#include "runtime/core/ErrorReport.h"
#include "runtime/core/Sources.h"

namespace kvrt {

// Valid only for a context or runtime made by Engine, whose constructor stores its state in both
// opaque slots.
ContextState& StateOf(JSContext* ctx) { return *static_cast<ContextState*>(JS_GetContextOpaque(ctx)); }

ContextState& StateOf(JSRuntime* rt) { return *static_cast<ContextState*>(JS_GetRuntimeOpaque(rt)); }

EngineLimits DefaultLimits() {
  // A 32-bit process has 2 GiB of address space for everything, the engine included.
  constexpr std::size_t kMiB = 1024 * 1024;
  if constexpr (sizeof(void*) == 4) {
    return {1024 * kMiB, 1 * kMiB};
  } else {
    return {2048 * kMiB, 1 * kMiB};
  }
}

namespace {

// QuickJS reports exhausted stack as an InternalError; scripts written for other engines
// catch it as a RangeError, so InternalError objects are RangeErrors too.
void MakeInternalErrorsRangeErrors(JSContext* ctx) {
  JSValue global = JS_GetGlobalObject(ctx);
  JSValue internal = JS_GetPropertyStr(ctx, global, "InternalError");
  JSValue range = JS_GetPropertyStr(ctx, global, "RangeError");
  JSValue internalPrototype = JS_GetPropertyStr(ctx, internal, "prototype");
  JSValue rangePrototype = JS_GetPropertyStr(ctx, range, "prototype");
  // Only the prototype chain changes: an InternalError now passes instanceof RangeError, while its
  // prototype keeps its own name.
  JS_SetPrototype(ctx, internalPrototype, rangePrototype);
  for (JSValue value : {global, internal, range, internalPrototype, rangePrototype}) JS_FreeValue(ctx, value);
}

std::string LowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

}  // namespace

Engine::Engine(const EngineLimits& limits) {
  // memory is the allocator's opaque pointer; the destructor frees the runtime before that member
  // goes, so the blocks it holds outlive the runtime.
  runtime = JS_NewRuntime2(&EngineMemory::Functions(), &memory);
  if (!runtime) return;
  JS_SetRuntimeOpaque(runtime, &state);
  JS_SetMemoryLimit(runtime, limits.memoryBytes);
  JS_SetMaxStackSize(runtime, limits.stackBytes);
  context = JS_NewContext(runtime);
  if (!context) return;
  JS_SetContextOpaque(context, &state);
  JS_SetHostPromiseRejectionTracker(runtime, TrackRejection, this);
  MakeInternalErrorsRangeErrors(context);
}

Engine::~Engine() {
  // These references belong to the context, so they are released before the context and runtime
  // are freed.
  for (auto& [promise, reason] : rejections) {
    JS_FreeValue(context, promise);
    JS_FreeValue(context, reason);
  }
  if (context) JS_FreeContext(context);
  if (runtime) JS_FreeRuntime(runtime);
}

void Engine::TrackRejection(JSContext* ctx, JSValueConst promise, JSValueConst reason, int handled, void* opaque) {
  auto& pending = static_cast<Engine*>(opaque)->rejections;
  if (!handled) {
    pending.emplace_back(JS_DupValue(ctx, promise), JS_DupValue(ctx, reason));
    return;
  }
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    // Promises are matched by object identity; a handled notice for a promise not in the list
    // changes nothing.
    if (JS_VALUE_GET_PTR(it->first) == JS_VALUE_GET_PTR(promise)) {
      JS_FreeValue(ctx, it->first);
      JS_FreeValue(ctx, it->second);
      pending.erase(it);
      return;
    }
  }
}

bool Engine::RunJobs(std::string& error) {
  for (;;) {
    JSContext* jobContext = nullptr;
    // A positive result ran one job, 0 means the queue is empty, and a negative result means that
    // job threw.
    const int result = JS_ExecutePendingJob(runtime, &jobContext);
    if (result < 0) {
      error = TakeExceptionReport(jobContext ? jobContext : context);
      return false;
    }
    if (result == 0) break;
  }
  if (rejections.empty()) return true;
  // The first rejection nobody handled is reported as an uncaught exception.
  auto [promise, reason] = rejections.front();
  rejections.erase(rejections.begin());
  JS_FreeValue(context, promise);
  JS_Throw(context, reason);
  error = TakeExceptionReport(context);
  return false;
}

bool Engine::Evaluate(std::string_view name, const std::string& text, std::string& error) {
  const std::string file(name);
  JSValue result = JS_Eval(context, text.c_str(), text.size(), file.c_str(), JS_EVAL_TYPE_GLOBAL);
  if (JS_IsException(result)) {
    error = TakeExceptionReport(context);
    return false;
  }
  JS_FreeValue(context, result);
  return RunJobs(error);
}

Engine::Outcome Engine::RunSource(std::string_view name, std::string& error) {
  std::string canonical, text;
  if (!state.sources || !state.sources->Read(name, canonical, text, error)) return Outcome::PayloadDamaged;
  // Marked before evaluation, so that an include of this source from inside itself or through a
  // cycle finds it already included.
  state.included.insert(IncludeKey(canonical));
  JSValue result = EvaluateSource(context, canonical, text);
  bool finished = !JS_IsException(result);
  if (finished) {
    JS_FreeValue(context, result);
    finished = RunJobs(error);
  } else {
    error = TakeExceptionReport(context);
  }
  // Damage found in an included source overrides both outcomes, even when the script caught the
  // exception.
  if (!state.payloadDamage.empty()) {
    error = state.payloadDamage;
    return Outcome::PayloadDamaged;
  }
  return finished ? Outcome::Finished : Outcome::ScriptFailed;
}

JSValue EvaluateSource(JSContext* ctx, const std::string& name, const std::string& text) {
  const std::size_t bad = InvalidUtf8At(text);
  if (bad != std::string::npos) {
    // Lines end as the engine ends them: LF, CR LF or a lone CR.
    long line = 1;
    for (std::size_t i = 0; i < bad; ++i) {
      if (text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n')) ++line;
    }
    JS_ThrowSyntaxError(ctx, "the file is not valid UTF-8 (byte %lu); save it as UTF-8",
                        static_cast<unsigned long>(bad + 1));
    // The place goes first in the stack, where a parse error has it.
    JSValue exception = JS_GetException(ctx);
    std::string stack;
    JSValue old = JS_GetPropertyStr(ctx, exception, "stack");
    if (!JS_IsString(old) || !ToUtf8(ctx, old, stack)) stack.clear();
    JS_FreeValue(ctx, old);
    // With "    at name:line" first, FirstPlace takes this file and line for the report's
    // "name(line): " prefix.
    JS_SetPropertyStr(ctx, exception, "stack",
                      NewString(ctx, "    at " + name + ":" + std::to_string(line) + "\n" + stack));
    return JS_Throw(ctx, exception);
  }
  return JS_Eval(ctx, text.c_str(), text.size(), name.c_str(), JS_EVAL_TYPE_GLOBAL);
}

// "Main.js" and "main.JS" both become "main.js", because only ASCII A to Z are lowered, so either
// spelling is one source for the cycle check.
std::string IncludeKey(std::string_view name) { return LowerAscii(std::string(name)); }

}  // namespace kvrt
