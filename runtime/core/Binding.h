// What every area of the kv API needs to put its functions into JavaScript: argument checks
// that throw a TypeError naming the function and the argument, string conversion, classes
// whose objects come from calling the constructor with or without `new`, the last-error
// store behind kv.lastError(), and the stand-in for names this runtime does not have yet.
//
// An area is one pair of files with one entry point, for example
//   void InstallFs(JSContext* ctx, JSValueConst kv);
// which defines properties on the kv object (or on a namespace object it creates there).
#pragma once

#include <quickjs/quickjs.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace kvrt {

// The arguments of one call, with the function's full name for messages. Each check returns
// false after throwing a TypeError; the caller then returns JS_EXCEPTION:
//
//   kvrt::Args args(ctx, "kv.fs.readFile", argc, argv);
//   std::string path;
//   if (!args.Count(1) || !args.String(0, "path", path)) return JS_EXCEPTION;
//
// Messages: "kv.fs.readFile: argument 1 (path) must be a string",
//           "kv.fs.readFile: expects 1 argument, got 0".
class Args {
public:
  Args(JSContext* ctx, const char* function, int argc, JSValueConst* argv)
      : ctx(ctx), function(function), argc(argc), argv(argv) {}

  // Between min and max arguments (max -1: no upper bound; max defaults to min).
  bool Count(int min, int max = -2);
  bool Has(int index) const { return index < argc && !JS_IsUndefined(argv[index]); }

  // Each takes argument `index` (0-based) and fails unless it has the type named.
  bool String(int index, const char* name, std::string& out);
  bool Number(int index, const char* name, double& out);
  // A finite number without fraction in the range of int64_t.
  bool Integer(int index, const char* name, std::int64_t& out);
  bool Boolean(int index, const char* name, bool& out);
  // An ArrayBuffer, a typed array or a DataView: the bytes it shows.
  bool Bytes(int index, const char* name, std::uint8_t*& data, std::size_t& size);

  // The same for optional arguments: a missing or undefined argument keeps `out` as it is.
  bool OptionalString(int index, const char* name, std::string& out);
  bool OptionalNumber(int index, const char* name, double& out);
  bool OptionalInteger(int index, const char* name, std::int64_t& out);
  bool OptionalBoolean(int index, const char* name, bool& out);

  JSValueConst operator[](int index) const { return index < argc ? argv[index] : JS_UNDEFINED; }
  int Size() const { return argc; }
  // Throws "<function>: argument N (name) <what>" and returns false.
  bool Fail(int index, const char* name, const char* what);

private:
  bool TypeFail(int index, const char* name, const char* type);

  JSContext* ctx;
  const char* function;
  int argc;
  JSValueConst* argv;
};

// No C++ exception may cross the engine's C frames. Every binding is installed through Guard
// (or GuardMagic for JS_CFUNC_generic_magic functions): std::bad_alloc becomes the engine's
// "out of memory" error, any other exception an InternalError with its message.
//   kvrt::SetFunction(ctx, fs, "readFile", kvrt::Guard<ReadFile>, 1);
//   JS_CFUNC_DEF("open", 2, kvrt::Guard<Open>)
template <JSCFunction* F>
JSValue Guard(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) noexcept {
  try {
    return F(ctx, self, argc, argv);
  } catch (const std::bad_alloc&) {
    return JS_ThrowOutOfMemory(ctx);
  } catch (const std::exception& failure) {
    return JS_ThrowInternalError(ctx, "%s", failure.what());
  } catch (...) {
    return JS_ThrowInternalError(ctx, "an internal failure of the runtime");
  }
}

template <JSCFunctionMagic* F>
JSValue GuardMagic(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv, int magic) noexcept {
  try {
    return F(ctx, self, argc, argv, magic);
  } catch (const std::bad_alloc&) {
    return JS_ThrowOutOfMemory(ctx);
  } catch (const std::exception& failure) {
    return JS_ThrowInternalError(ctx, "%s", failure.what());
  } catch (...) {
    return JS_ThrowInternalError(ctx, "an internal failure of the runtime");
  }
}

// JavaScript string <-> UTF-8. A string with unpaired surrogates converts them to the
// three-byte forms QuickJS uses; common/Text.h turns those into U+FFFD on the way to UTF-16.
JSValue NewString(JSContext* ctx, std::string_view utf8);
// False (with the engine's exception pending) only when the value cannot become a string.
bool ToUtf8(JSContext* ctx, JSValueConst value, std::string& out);

// A value as console.log shows it: strings as they are, plain objects and arrays as JSON,
// everything else as String() gives it; never fails.
std::string ShowValue(JSContext* ctx, JSValueConst value);

// Defines a function property: the function's name shown in stacks is `name`.
void SetFunction(JSContext* ctx, JSValueConst target, const char* name, JSCFunction* function, int length);

// A plain object as property `name` of target, returned with a reference for the caller.
JSValue NewNamespace(JSContext* ctx, JSValueConst target, const char* name);

// Throws a plain Error with the message and returns JS_EXCEPTION.
JSValue ThrowError(JSContext* ctx, std::string_view message);

// Throws an Error "<name> is not available in this runtime yet" and returns JS_EXCEPTION.
JSValue ThrowNotAvailable(JSContext* ctx, std::string_view name);

// Classes. `construct` is called both for `File()` and for `new File()` (new.target is
// ignored); it usually parses its arguments and returns NewInstance(ctx, id, new T(...)).
// The instance's native object is destroyed by `destroy` when the engine collects it.
struct ClassDescription {
  const char* name;       // the property on the target, e.g. "File"
  const char* fullName;   // for messages, e.g. "kv.fs.File"
  JSCFunction* construct;  // pass kvrt::Guard<Construct>, as for every binding
  int constructLength;    // the constructor's declared argument count
  const JSCFunctionListEntry* methods;  // the prototype's members (JS_CFUNC_DEF, JS_CGETSET_DEF, ...)
  int methodCount;
  void (*destroy)(void* native);
};

// Registers the class in the engine, puts its constructor on target and returns its id.
// Returns 0 (with an exception pending) when the engine refuses.
JSClassID InstallClass(JSContext* ctx, JSValueConst target, const ClassDescription& description);

// A new object of the class with the class's prototype, owning native (destroyed with
// ClassDescription::destroy, also when this fails).
JSValue NewInstance(JSContext* ctx, JSClassID id, void* native);

// The native object of `self` when it is an instance of the class; otherwise throws
// "<method>: called on an object that is not a <fullName>" and returns null.
void* Native(JSContext* ctx, JSValueConst self, JSClassID id, const char* method);

template <class T>
T* NativeOf(JSContext* ctx, JSValueConst self, JSClassID id, const char* method) {
  return static_cast<T*>(Native(ctx, self, id, method));
}

// ClassDescription::destroy for a native object made with `new T`.
template <class T>
void DeleteNative(void* native) {
  delete static_cast<T*>(native);
}

// The class id registered under fullName in this context, 0 when none: lets one area's
// functions recognise another area's objects.
JSClassID ClassId(JSContext* ctx, std::string_view fullName);

// kv.lastError(): functions that can fail set the system's message on failure and clear it
// on success. Messages read like "The system cannot find the file specified. (2)".
void SetLastError(JSContext* ctx, std::string message);
void ClearLastError(JSContext* ctx);
const std::string& LastError(JSContext* ctx);

}  // namespace kvrt
