// One JavaScript engine: a QuickJS runtime and context with the limits set, the runtime's
// per-context state installed, and scripts evaluated under the names of their project files,
// so that errors and stacks read "main.js(12)" and "main.js:12".
#pragma once

#include <quickjs/quickjs.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/ContextState.h"
#include "runtime/core/EngineMemory.h"

namespace kvrt {

struct EngineLimits {
  // Allocation past this fails with "out of memory" inside the script.
  std::size_t memoryBytes;
  // Native stack the engine may use; deeper recursion is a RangeError. Must stay well below
  // the thread's own stack.
  std::size_t stackBytes;
};

// The limits of the runtime built for this process's word size.
EngineLimits DefaultLimits();

class Engine {
public:
  explicit Engine(const EngineLimits& limits);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // False when the engine could not be created (out of memory at start).
  bool Ready() const { return context != nullptr; }
  JSContext* Context() const { return context; }
  ContextState& State() { return state; }

  // Evaluates text as a global script named name. On an uncaught exception returns false
  // with the report in error (see ErrorReport.h). Pending promise jobs run afterwards; a
  // promise still rejected without a handler when they are done counts as uncaught.
  bool Evaluate(std::string_view name, const std::string& text, std::string& error);

  enum class Outcome { Finished, ScriptFailed, PayloadDamaged };
  // Runs the payload source of that name (state.sources must be set) as a global script,
  // marking it included so that kv.include of it later does nothing. PayloadDamaged when the
  // source is missing or its data damaged, here or in a source it included.
  Outcome RunSource(std::string_view name, std::string& error);

private:
  bool RunJobs(std::string& error);
  static void TrackRejection(JSContext* ctx, JSValueConst promise, JSValueConst reason, int handled, void* engine);

  ContextState state;
  // Promises rejected with no handler yet, with their reasons; both held until settled.
  std::vector<std::pair<JSValue, JSValue>> rejections;
  EngineMemory memory;  // outlives the runtime, whose blocks it holds
  JSRuntime* runtime = nullptr;
  JSContext* context = nullptr;
};

// Evaluates a payload source for kv.include and for the main script: checks its UTF-8,
// evaluates it under its payload name. Returns the engine's value or JS_EXCEPTION.
JSValue EvaluateSource(JSContext* ctx, const std::string& name, const std::string& text);

// The key of ContextState::included for a source name.
std::string IncludeKey(std::string_view name);

}  // namespace kvrt
