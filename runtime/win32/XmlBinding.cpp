/*
 * Exposes KVXmlObject to scripts as the class kv.XML, with a constructor that takes no arguments
 * and the methods load, countXPath and readXPath. Each method gets the native object from `this`,
 * checks its arguments, calls the matching KVXmlObject operation and then Report. After every
 * call, kv.lastError() therefore reflects only that call's Failure().
 */
#include "runtime/win32/XmlBinding.h"

#include "runtime/core/Binding.h"
#include "runtime/core/XmlObject.h"
#include "runtime/win32/ScriptFile.h"

namespace kvrt {

namespace {

constexpr char kClassName[] = "kv.XML";

KVXmlObject* Self(JSContext* ctx, JSValueConst self, const char* method) {
  return NativeOf<KVXmlObject>(ctx, self, ClassId(ctx, kClassName), method);
}

// Failures of a query or a load are kv.lastError()'s, like the system's.
void Report(JSContext* ctx, const KVXmlObject& xml) {
  // An empty Failure() clears the last error, so a successful call does not leave an earlier
  // call's message in place.
  if (xml.Failure().empty()) {
    ClearLastError(ctx);
  } else {
    SetLastError(ctx, xml.Failure());
  }
}

JSValue Construct(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  Args args(ctx, kClassName, argc, argv);
  // Any argument makes Count(0) fail, and the constructor then returns JS_EXCEPTION.
  if (!args.Count(0)) return JS_EXCEPTION;
  return NewInstance(ctx, ClassId(ctx, kClassName), new KVXmlObject);
}

JSValue Load(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) {
  static constexpr char kName[] = "kv.XML.load";
  Args args(ctx, kName, argc, argv);
  std::string source;
  KVXmlObject* xml = Self(ctx, self, kName);
  // Self is checked first, so a call on a `this` that is not a kv.XML object fails before its
  // arguments are looked at.
  if (xml == nullptr || !args.Count(1) || !args.String(0, "source", source)) return JS_EXCEPTION;
  const bool loaded = xml->Load(source, ReadScriptFile);
  Report(ctx, *xml);
  // A failed load gives false, not an exception; the reason is read through kv.lastError().
  return JS_NewBool(ctx, loaded);
}

JSValue CountXPath(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) {
  static constexpr char kName[] = "kv.XML.countXPath";
  Args args(ctx, kName, argc, argv);
  std::string xpath;
  KVXmlObject* xml = Self(ctx, self, kName);
  if (xml == nullptr || !args.Count(1) || !args.String(0, "xpath", xpath)) return JS_EXCEPTION;
  const std::int64_t count = xml->Count(xpath);
  Report(ctx, *xml);
  return JS_NewInt64(ctx, count);
}

JSValue ReadXPath(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) {
  static constexpr char kName[] = "kv.XML.readXPath";
  Args args(ctx, kName, argc, argv);
  std::string xpath;
  // When the second argument is absent, occurrence stays 1; the double is handed to Read
  // unchanged.
  double occurrence = 1;
  KVXmlObject* xml = Self(ctx, self, kName);
  if (xml == nullptr || !args.Count(1, 2) || !args.String(0, "xpath", xpath) ||
      !args.OptionalNumber(1, "occurrence", occurrence)) {
    return JS_EXCEPTION;
  }
  std::string value;
  // Read's own result is not used: the script gets whatever Read left in value, which is an empty
  // string if Read wrote nothing.
  xml->Read(xpath, occurrence, value);
  Report(ctx, *xml);
  return NewString(ctx, value);
}

// The lengths given here only declare the arity; readXPath still accepts a second argument,
// because Args checks Count(1, 2).
const JSCFunctionListEntry kMethods[] = {
    JS_CFUNC_DEF("load", 1, Load),
    JS_CFUNC_DEF("countXPath", 1, CountXPath),
    JS_CFUNC_DEF("readXPath", 1, ReadXPath),
};

}  // namespace

void InstallXml(JSContext* ctx, JSValueConst kv) {
  // Kept static so the description outlives this call; the method count is taken from the array
  // size.
  static const ClassDescription description{"XML", kClassName, Construct, 0, kMethods,
                                            static_cast<int>(sizeof kMethods / sizeof kMethods[0]),
                                            DeleteNative<KVXmlObject>};
  InstallClass(ctx, kv, description);
}

}  // namespace kvrt
