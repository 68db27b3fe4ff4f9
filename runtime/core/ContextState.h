// The runtime's state for one JavaScript context, reached from the context itself, so that no
// binding keeps globals: the last error, the classes registered by the areas, the payload's
// sources with the names already included, and the command line.
#pragma once

#include <quickjs/quickjs.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kvrt {

class Sources;

struct RegisteredClass {
  JSClassID id = 0;
  std::string fullName;
  void (*destroy)(void*) = nullptr;
};

struct ContextState {
  std::string lastError;
  std::vector<RegisteredClass> classes;
  // Null when the context runs without a payload (tests that evaluate text directly).
  const Sources* sources = nullptr;
  // Lower-cased names of sources that ran or are running, so that cycles run each file once.
  std::set<std::string> included;
  // Set when an included source's data turned out damaged: the run ends as for a damaged
  // payload, whatever the script made of the exception.
  std::string payloadDamage;
  std::vector<std::string> arguments;
  // One line of console output, without its line break.
  std::function<void(std::string_view)> console;
  // Reports an error the program goes on after (one thrown by an event handler), as an
  // uncaught error is reported; unset, such errors go to the console.
  std::function<void(const std::string&)> reportError;
};

// The state installed by KVEngine; never null inside a binding called by the engine.
ContextState& StateOf(JSContext* ctx);
ContextState& StateOf(JSRuntime* rt);

}  // namespace kvrt
