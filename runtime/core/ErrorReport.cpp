#include "runtime/core/ErrorReport.h"

#include <cctype>

#include "runtime/core/Binding.h"

namespace kvrt {

namespace {

// A property as text; empty when missing or not convertible (whatever the getter threw is
// dropped, so that a hostile error object cannot hide the report).
std::string TextProperty(JSContext* ctx, JSValueConst object, const char* name) {
  JSValue value = JS_GetPropertyStr(ctx, object, name);
  std::string text;
  if (JS_IsException(value) || JS_IsUndefined(value) || !ToUtf8(ctx, value, text)) {
    JS_FreeValue(ctx, JS_GetException(ctx));
    text.clear();
  }
  JS_FreeValue(ctx, value);
  return text;
}

}  // namespace

bool FirstPlace(std::string_view stack, std::string& file, int& line) {
  while (!stack.empty()) {
    const std::size_t end = stack.find('\n');
    std::string_view frame = stack.substr(0, end);
    stack = end == std::string_view::npos ? std::string_view() : stack.substr(end + 1);

    const std::size_t at = frame.find("at ");
    if (at == std::string_view::npos) continue;
    frame.remove_prefix(at + 3);
    bool script = false;
    if (!frame.empty() && frame.back() == ')') {
      const std::size_t open = frame.rfind('(');
      if (open == std::string_view::npos) continue;
      script = frame.substr(0, open) == "<eval> ";
      frame = frame.substr(open + 1, frame.size() - open - 2);
    }
    // The engine leaves out the line of a function whose code all stands on the line where
    // it starts; for a script's top level that is line 1. Other such frames give way to the
    // next one, their call.
    if (script && frame != "native" && frame.find(':') == std::string_view::npos) {
      file.assign(frame);
      line = 1;
      return true;
    }
    const std::size_t colon = frame.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == frame.size()) continue;
    int number = 0;
    bool digits = true;
    for (char c : frame.substr(colon + 1)) {
      if (!std::isdigit(static_cast<unsigned char>(c)) || number > 100000000) {
        digits = false;
        break;
      }
      number = number * 10 + (c - '0');
    }
    if (!digits) continue;
    file.assign(frame.substr(0, colon));
    line = number;
    return true;
  }
  return false;
}

std::string TakeExceptionReport(JSContext* ctx) {
  JSValue exception = JS_GetException(ctx);
  std::string report;
  if (JS_IsError(ctx, exception)) {
    const std::string name = TextProperty(ctx, exception, "name");
    const std::string message = TextProperty(ctx, exception, "message");
    std::string stack = TextProperty(ctx, exception, "stack");
    while (!stack.empty() && (stack.back() == '\n' || stack.back() == '\r')) stack.pop_back();
    std::string file;
    int line = 0;
    if (FirstPlace(stack, file, line)) report = file + "(" + std::to_string(line) + "): ";
    report += name.empty() ? "Error" : name;
    if (!message.empty()) report += ": " + message;
    if (!stack.empty()) report += "\n" + stack;
  } else {
    report = "Uncaught exception: " + ShowValue(ctx, exception);
  }
  JS_FreeValue(ctx, exception);
  return report;
}

}  // namespace kvrt
