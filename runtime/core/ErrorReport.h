// The text an uncaught exception is reported with: its place in the project's file first,
// as "main.js(12): ReferenceError: foo is not defined", then the engine's stack.
#pragma once

#include <quickjs/quickjs.h>

#include <string>
#include <string_view>

namespace kvrt {

// Takes the pending exception from the context and describes it. A thrown value that is not
// an Error has no place: "Uncaught exception: 42", the value as console.log shows it.
std::string TakeExceptionReport(JSContext* ctx);

// The first place "name:line" in a QuickJS stack ("    at f (main.js:12)", "    at main.js:3"),
// skipping frames of native functions and frames without a line (the engine leaves the line
// out when a function's code stands on one line; for the script's top level "<eval>" that
// line is 1); false when there is none.
bool FirstPlace(std::string_view stack, std::string& file, int& line);

}  // namespace kvrt
