/*
 * Links QuickJS script values to native code. Args checks a native function's arguments and, on a
 * mismatch, throws a TypeError naming the function, the argument and what it must be. The
 * conversion helpers move strings between UTF-8 and script values. The class helpers register
 * native classes in the context's state, which the shared finalizer, NewInstance, Native and
 * ClassId search by id or full name; the same state also holds the last error text. A failing
 * check returns false or null with the exception already pending, so a caller only has to return
 * JS_EXCEPTION.
 */
#include "runtime/core/Binding.h"

#include <cmath>
#include <utility>

#include "runtime/core/ContextState.h"

namespace kvrt {

bool Args::Count(int min, int max) {
  // A max of -2 means exactly min; any other negative max leaves the count unbounded above.
  // Example: Count(1, 3) with argc 0 throws "expects 1 to 3 arguments, got 0".
  if (max == -2) max = min;
  if (argc >= min && (max < 0 || argc <= max)) return true;
  std::string expected;
  if (max == min) {
    expected = std::to_string(min) + (min == 1 ? " argument" : " arguments");
  } else if (max < 0) {
    expected = "at least " + std::to_string(min) + (min == 1 ? " argument" : " arguments");
  } else {
    expected = std::to_string(min) + " to " + std::to_string(max) + " arguments";
  }
  JS_ThrowTypeError(ctx, "%s: expects %s, got %d", function, expected.c_str(), argc);
  return false;
}

bool Args::Fail(int index, const char* name, const char* what) {
  JS_ThrowTypeError(ctx, "%s: argument %d (%s) %s", function, index + 1, name, what);
  return false;
}

bool Args::TypeFail(int index, const char* name, const char* type) {
  const std::string what = std::string("must be ") + type;
  return Fail(index, name, what.c_str());
}

bool Args::String(int index, const char* name, std::string& out) {
  if (index >= argc || !JS_IsString(argv[index])) return TypeFail(index, name, "a string");
  // When the conversion fails, the engine's own exception is left pending.
  return ToUtf8(ctx, argv[index], out);
}

bool Args::Number(int index, const char* name, double& out) {
  if (index >= argc || !JS_IsNumber(argv[index])) return TypeFail(index, name, "a number");
  return JS_ToFloat64(ctx, &out, argv[index]) == 0;
}

bool Args::Integer(int index, const char* name, std::int64_t& out) {
  double value = 0;
  if (!Number(index, name, value)) return false;
  // 2^63 is exactly representable; anything at or above it does not fit.
  if (!std::isfinite(value) || value != std::trunc(value) || value < -9223372036854775808.0 ||
      value >= 9223372036854775808.0) {
    return TypeFail(index, name, "a whole number");
  }
  // NaN, the infinities and fractions such as 1.5 are refused above, so this cast cannot overflow.
  out = static_cast<std::int64_t>(value);
  return true;
}

bool Args::Boolean(int index, const char* name, bool& out) {
  if (index >= argc || !JS_IsBool(argv[index])) return TypeFail(index, name, "a boolean");
  out = JS_ToBool(ctx, argv[index]) != 0;
  return true;
}

namespace {

// A whole number held by property `name` of object, or -1.
double LengthProperty(JSContext* ctx, JSValueConst object, const char* name) {
  JSValue value = JS_GetPropertyStr(ctx, object, name);
  double number = -1;
  if (JS_IsNumber(value)) JS_ToFloat64(ctx, &number, value);
  JS_FreeValue(ctx, value);
  // A missing, non-number, negative or fractional property gives -1, which Bytes treats as no
  // window.
  return number >= 0 && number == std::trunc(number) ? number : -1;
}

}  // namespace

bool Args::Bytes(int index, const char* name, std::uint8_t*& data, std::size_t& size) {
  if (index < argc && JS_IsObject(argv[index])) {
    std::size_t length = 0;
    // A plain ArrayBuffer is used whole, and data points into the engine's buffer, not a copy.
    if (std::uint8_t* buffer = JS_GetArrayBuffer(ctx, &length, argv[index])) {
      data = buffer;
      size = length;
      return true;
    }
    // JS_GetArrayBuffer throws for any other object; that exception is dropped so that the
    // typed-array path can be tried.
    JS_FreeValue(ctx, JS_GetException(ctx));
    // Typed arrays and DataViews both show a window (byteOffset, byteLength) on a buffer.
    const double offset = LengthProperty(ctx, argv[index], "byteOffset");
    const double bytes = LengthProperty(ctx, argv[index], "byteLength");
    JSValue buffer = JS_GetPropertyStr(ctx, argv[index], "buffer");
    std::uint8_t* start = offset >= 0 && bytes >= 0 ? JS_GetArrayBuffer(ctx, &length, buffer) : nullptr;
    JS_FreeValue(ctx, buffer);
    // The window must fit in the buffer. With a 16-byte buffer, offset 8 and byteLength 8 pass,
    // but byteLength 9 fails.
    if (start && offset <= static_cast<double>(length) && bytes <= static_cast<double>(length) - offset) {
      data = start + static_cast<std::size_t>(offset);
      size = static_cast<std::size_t>(bytes);
      return true;
    }
    // Drops any exception from the second JS_GetArrayBuffer, so that only the TypeError below is
    // pending.
    JS_FreeValue(ctx, JS_GetException(ctx));
  }
  return TypeFail(index, name, "an ArrayBuffer, a typed array or a DataView");
}

bool Args::OptionalString(int index, const char* name, std::string& out) {
  // When the argument is absent, out keeps its value and the check passes.
  return !Has(index) || String(index, name, out);
}

bool Args::OptionalNumber(int index, const char* name, double& out) {
  return !Has(index) || Number(index, name, out);
}

bool Args::OptionalInteger(int index, const char* name, std::int64_t& out) {
  return !Has(index) || Integer(index, name, out);
}

bool Args::OptionalBoolean(int index, const char* name, bool& out) {
  return !Has(index) || Boolean(index, name, out);
}

JSValue NewString(JSContext* ctx, std::string_view utf8) {
  return JS_NewStringLen(ctx, utf8.data(), utf8.size());
}

bool ToUtf8(JSContext* ctx, JSValueConst value, std::string& out) {
  std::size_t length = 0;
  const char* text = JS_ToCStringLen(ctx, &length, value);
  if (!text) return false;
  out.assign(text, length);
  JS_FreeCString(ctx, text);
  return true;
}

std::string ShowValue(JSContext* ctx, JSValueConst value) {
  std::string text;
  // Objects other than errors and functions as JSON where they can be, since
  // "[object Object]" tells nothing.
  if (JS_IsObject(value) && !JS_IsError(ctx, value) && !JS_IsFunction(ctx, value)) {
    JSValue json = JS_JSONStringify(ctx, value, JS_UNDEFINED, JS_UNDEFINED);
    // Stringifying can give a non-string or throw, for example on a cyclic object; both cases fall
    // through to plain string conversion.
    const bool shown = JS_IsString(json) && ToUtf8(ctx, json, text);
    JS_FreeValue(ctx, json);
    if (shown) return text;
    JS_FreeValue(ctx, JS_GetException(ctx));
  }
  if (ToUtf8(ctx, value, text)) return text;
  JS_FreeValue(ctx, JS_GetException(ctx));
  // Converting a symbol to a string throws, so a symbol is shown by its description, or as
  // "Symbol()" when it has none.
  if (JS_IsSymbol(value)) {
    JSValue description = JS_GetPropertyStr(ctx, value, "description");
    std::string name;
    if (JS_IsString(description) && !ToUtf8(ctx, description, name)) name.clear();
    JS_FreeValue(ctx, description);
    return "Symbol(" + name + ")";
  }
  return "(a value that cannot be shown as text)";
}

void SetFunction(JSContext* ctx, JSValueConst target, const char* name, JSCFunction* function, int length) {
  // JS_SetPropertyStr takes over the new function, so nothing is freed here.
  JS_SetPropertyStr(ctx, target, name, JS_NewCFunction(ctx, function, name, length));
}

JSValue NewNamespace(JSContext* ctx, JSValueConst target, const char* name) {
  JSValue object = JS_NewObject(ctx);
  // The target gets its own reference; the returned one belongs to the caller, who must free it.
  JS_SetPropertyStr(ctx, target, name, JS_DupValue(ctx, object));
  return object;
}

JSValue ThrowError(JSContext* ctx, std::string_view text) {
  // Through the Error constructor, so that the error carries a stack like a script's own.
  JSValue global = JS_GetGlobalObject(ctx);
  JSValue constructor = JS_GetPropertyStr(ctx, global, "Error");
  JS_FreeValue(ctx, global);
  JSValue message = NewString(ctx, text);
  JSValue error = JS_CallConstructor(ctx, constructor, 1, &message);
  JS_FreeValue(ctx, message);
  JS_FreeValue(ctx, constructor);
  // If the constructor itself threw, that exception is already pending and is returned as it is.
  // Otherwise JS_Throw makes the new error pending and returns the exception marker.
  return JS_IsException(error) ? error : JS_Throw(ctx, error);
}

JSValue ThrowNotAvailable(JSContext* ctx, std::string_view name) {
  return ThrowError(ctx, std::string(name) + " is not available in this runtime yet");
}

namespace {

// One finalizer for every class of ours: the engine's finalizer has no slot for the class,
// so it asks each registered class whether the object is one of its own.
void Finalize(JSRuntime* rt, JSValue value) {
  for (const RegisteredClass& entry : StateOf(rt).classes) {
    // JS_GetOpaque gives null unless the object belongs to that class id, so at most one entry's
    // destroy runs.
    if (void* native = JS_GetOpaque(value, entry.id)) {
      entry.destroy(native);
      return;
    }
  }
}

const RegisteredClass* Find(JSContext* ctx, JSClassID id) {
  for (const RegisteredClass& entry : StateOf(ctx).classes) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

}  // namespace

JSClassID InstallClass(JSContext* ctx, JSValueConst target, const ClassDescription& description) {
  JSRuntime* rt = JS_GetRuntime(ctx);
  JSClassID id = 0;
  JS_NewClassID(&id);
  JSClassDef definition{};
  definition.class_name = description.name;
  definition.finalizer = Finalize;
  if (JS_NewClass(rt, id, &definition) != 0) {
    JS_ThrowInternalError(ctx, "%s: the class cannot be registered", description.fullName);
    return 0;
  }
  // The class is recorded before its prototype is built. A failure at JS_NewClass returns 0, the
  // same value ClassId gives for an unknown name.
  StateOf(ctx).classes.push_back({id, description.fullName, description.destroy});

  JSValue prototype = JS_NewObject(ctx);
  if (description.methodCount > 0) JS_SetPropertyFunctionList(ctx, prototype, description.methods, description.methodCount);
  JSValue constructor =
      JS_NewCFunction2(ctx, description.construct, description.name, description.constructLength, JS_CFUNC_constructor_or_func, 0);
  JS_SetConstructor(ctx, constructor, prototype);
  // JS_SetClassProto takes over the prototype reference and JS_SetPropertyStr takes over the
  // constructor, so neither is freed here.
  JS_SetClassProto(ctx, id, prototype);
  JS_SetPropertyStr(ctx, target, description.name, constructor);
  return id;
}

JSValue NewInstance(JSContext* ctx, JSClassID id, void* native) {
  JSValue object = JS_NewObjectClass(ctx, static_cast<int>(id));
  if (JS_IsException(object)) {
    // When the object cannot be made, native is destroyed here, so a caller must not free it again
    // after this call.
    if (const RegisteredClass* entry = Find(ctx, id)) entry->destroy(native);
    return object;
  }
  JS_SetOpaque(object, native);
  return object;
}

void* Native(JSContext* ctx, JSValueConst self, JSClassID id, const char* method) {
  // The native pointer is returned only for an object of exactly this class; anything else throws
  // a TypeError naming the method and the class's full name.
  if (void* native = JS_GetOpaque(self, id)) return native;
  const RegisteredClass* entry = Find(ctx, id);
  JS_ThrowTypeError(ctx, "%s: called on an object that is not a %s", method,
                    entry ? entry->fullName.c_str() : "native object");
  return nullptr;
}

JSClassID ClassId(JSContext* ctx, std::string_view fullName) {
  for (const RegisteredClass& entry : StateOf(ctx).classes) {
    if (entry.fullName == fullName) return entry.id;
  }
  return 0;
}

// The last error text is kept per context and lasts until it is cleared or replaced.
void SetLastError(JSContext* ctx, std::string message) { StateOf(ctx).lastError = std::move(message); }

void ClearLastError(JSContext* ctx) { StateOf(ctx).lastError.clear(); }

const std::string& LastError(JSContext* ctx) { return StateOf(ctx).lastError; }

}  // namespace kvrt
