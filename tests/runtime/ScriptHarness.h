// Runs JavaScript in the runtime's engine natively, with the kv object and every portable
// area installed, and keeps what the script wrote to the console. For tests of bindings:
//
//   kvtest::ScriptHarness script;
//   EXPECT_TRUE(script.Run("console.log(kv.fs.exists('x'))")) << script.Error();
//   EXPECT_EQ(script.Lines(), std::vector<std::string>{"false"});
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Engine.h"
#include "runtime/core/Sources.h"

namespace kvtest {

using Sources = std::map<std::string, std::string>;

// A payload of these sources, laid out as a build lays it out.
std::string BuildPayload(const Sources& sources);

// Payload bytes as they are, for tests that damage them.
struct RawPayload {
  std::string bytes;
};

class ScriptHarness {
public:
  // sources: name -> text, put into a payload as a build would, for kv.include.
  explicit ScriptHarness(const Sources& sources = {},
                         kvrt::EngineLimits limits = kvrt::DefaultLimits());
  explicit ScriptHarness(RawPayload payload);

  // Evaluates text as the global script "test.js"; false on an uncaught exception.
  bool Run(const std::string& text);
  // Runs a source of the payload as the program runs main.js.
  kvrt::Engine::Outcome RunSource(const std::string& name);

  const std::vector<std::string>& Lines() const { return lines; }
  const std::string& Error() const { return error; }
  JSContext* Context() const { return engine->Context(); }
  kvrt::ContextState& State() { return engine->State(); }

private:
  ScriptHarness(RawPayload payload, kvrt::EngineLimits limits);

  std::string payload;
  kvrt::Sources sources;
  std::unique_ptr<kvrt::Engine> engine;
  std::vector<std::string> lines;
  std::string error;
};

}  // namespace kvtest
