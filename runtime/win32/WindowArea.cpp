/*
 * Gives scripts dialog windows described by files. kv.Window(name) reads a description from the
 * context's sources, parses it into a model and returns an object holding a shared DesignedWindow,
 * with one control object per named control as a property. The window's caption and size act on
 * the live window while it is open and on the model otherwise; control members work only while it
 * is open. open() hands the window a ScriptEvents that calls the global functions the model names,
 * with the window object as this, and every accessor and method is wrapped so that a C++ exception
 * becomes an engine exception.
 */
#include "runtime/win32/WindowArea.h"

#include <windows.h>

#include <cstdint>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>

#include "common/Text.h"
#include "runtime/core/Binding.h"
#include "runtime/core/ContextState.h"
#include "runtime/core/ErrorReport.h"
#include "runtime/core/Sources.h"
#include "runtime/win32/DesignedWindow.h"

namespace kvrt {

namespace {

// These are the names both classes are registered under by InstallWindow and found by through
// ClassId.
constexpr const char* kWindowClass = "kv.Window";
constexpr const char* kControlClass = "kv.Window control";

struct WindowObject {
  std::shared_ptr<DesignedWindow> window;
  std::string name;
  // Handler names already reported as missing: each is reported once.
  std::set<std::string> reportedMissing;
};

// A control's native state: index selects its record in the model and its platform window, and
// sharing the window keeps it alive even after the window object is gone.
struct ControlObject {
  std::shared_ptr<DesignedWindow> window;
  std::string windowName;
  std::size_t index = 0;
};

// Getters and setters stop C++ exceptions at the engine's C frames, as Guard does for calls.
JSValue ThrowInternal(JSContext* ctx) {
  // Only valid inside a catch handler: the bare throw rethrows the active exception so it can be
  // mapped by type, bad_alloc to out of memory and other standard exceptions to an internal error
  // with their message.
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return JS_ThrowOutOfMemory(ctx);
  } catch (const std::exception& failure) {
    return JS_ThrowInternalError(ctx, "%s", failure.what());
  } catch (...) {
    return JS_ThrowInternalError(ctx, "an internal failure of the runtime");
  }
}

// Each wrapper has the exact signature an engine getter or setter slot takes and is noexcept, with
// F fixed at compile time, so there is one instantiation per accessor.
template <JSValue (*F)(JSContext*, JSValueConst)>
JSValue GuardGet(JSContext* ctx, JSValueConst self) noexcept {
  try {
    return F(ctx, self);
  } catch (...) {
    return ThrowInternal(ctx);
  }
}

template <JSValue (*F)(JSContext*, JSValueConst, JSValueConst)>
JSValue GuardSet(JSContext* ctx, JSValueConst self, JSValueConst value) noexcept {
  try {
    return F(ctx, self, value);
  } catch (...) {
    return ThrowInternal(ctx);
  }
}

// The magic variants pass the entry's number through, so one function serves both width and
// height.
template <JSValue (*F)(JSContext*, JSValueConst, int)>
JSValue GuardGetMagic(JSContext* ctx, JSValueConst self, int magic) noexcept {
  try {
    return F(ctx, self, magic);
  } catch (...) {
    return ThrowInternal(ctx);
  }
}

template <JSValue (*F)(JSContext*, JSValueConst, JSValueConst, int)>
JSValue GuardSetMagic(JSContext* ctx, JSValueConst self, JSValueConst value, int magic) noexcept {
  try {
    return F(ctx, self, value, magic);
  } catch (...) {
    return ThrowInternal(ctx);
  }
}

// Goes to the context's error reporter, else to its console, else nowhere.
void Report(JSContext* ctx, const std::string& text) {
  ContextState& state = StateOf(ctx);
  if (state.reportError) {
    state.reportError(text);
  } else if (state.console) {
    state.console(text);
  }
}

// Calls the global function `name` with `this` bound to the window object. A name without a
// function is reported once; an exception is reported as an uncaught one and the window goes
// on. False when there was no function to call.
bool CallHandler(JSContext* ctx, JSValueConst self, WindowObject& object, const std::string& name) {
  // No name in the model counts as no function, so SysClose then closes the window.
  if (name.empty()) return false;
  JSValue global = JS_GetGlobalObject(ctx);
  JSValue function = JS_GetPropertyStr(ctx, global, name.c_str());
  JS_FreeValue(ctx, global);
  // A lookup that throws is reported and counted as no function.
  if (JS_IsException(function)) {
    Report(ctx, TakeExceptionReport(ctx));
    return false;
  }
  if (!JS_IsFunction(ctx, function)) {
    JS_FreeValue(ctx, function);
    // insert succeeds only the first time a name is seen, so an event firing again with the same
    // missing handler stays silent.
    if (object.reportedMissing.insert(name).second) {
      Report(ctx, "The handler '" + name + "' that dialog window '" + object.name + "' names is not a function");
    }
    return false;
  }
  JSValue result = JS_Call(ctx, function, self, 0, nullptr);
  JS_FreeValue(ctx, function);
  if (JS_IsException(result)) {
    Report(ctx, TakeExceptionReport(ctx));
  } else {
    JS_FreeValue(ctx, result);
  }
  // Returns true even when the handler threw, so a close handler that throws still keeps the
  // window open.
  return true;
}

// Forwards the window's events to script handlers. It holds its own reference to the window
// object, freed in the destructor, so this stays valid during calls; copying is deleted so that
// reference is freed only once.
class ScriptEvents : public DesignedWindowEvents {
public:
  ScriptEvents(JSContext* ctx, JSValueConst self, WindowObject& object)
      : ctx(ctx), self(JS_DupValue(ctx, self)), object(object), window(object.window) {}
  ~ScriptEvents() override { JS_FreeValue(ctx, self); }
  ScriptEvents(const ScriptEvents&) = delete;
  ScriptEvents& operator=(const ScriptEvents&) = delete;

  void Init() override { CallHandler(ctx, self, object, window->Model().window.initHandler); }
  void SysClose() override {
    // Without a handler to decide, the window closes.
    if (!CallHandler(ctx, self, object, window->Model().window.closeHandler)) window->Close();
  }
  void Click(std::size_t control) override {
    // control is used as an index into the model's controls.
    CallHandler(ctx, self, object, window->Model().controls[control].handler);
  }

private:
  JSContext* ctx;
  JSValue self;
  WindowObject& object;
  // Kept alive while the window runs, whatever the script does with its objects.
  std::shared_ptr<DesignedWindow> window;
};

// Null when self is not a window object; callers then return JS_EXCEPTION.
WindowObject* WindowOf(JSContext* ctx, JSValueConst self, const char* member) {
  return NativeOf<WindowObject>(ctx, self, ClassId(ctx, kWindowClass), member);
}

// The control's platform window; throws when its window is not open.
HWND ControlWindow(JSContext* ctx, JSValueConst self, const char* member, ControlObject*& control) {
  // control is an output so that callers can read its record afterwards, as GetId does.
  control = NativeOf<ControlObject>(ctx, self, ClassId(ctx, kControlClass), member);
  if (!control) return nullptr;
  HWND handle = control->window->ControlHandle(control->index);
  // A null handle means the window is closed: the thrown error names member, the control and its
  // dialog, and null is returned.
  if (!handle) {
    const std::string& name = control->window->Model().controls[control->index].name;
    ThrowError(ctx, std::string(member) + ": the control '" + name + "' of dialog window '" + control->windowName +
                        "' does not exist: its window is not open");
  }
  return handle;
}

std::string WindowText(HWND handle) {
  const int length = GetWindowTextLengthW(handle);
  // One more than the length leaves room for the terminator GetWindowTextW writes; the text is
  // then cut to the count it copied.
  kvtext::WideString text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(handle, text.data(), length + 1)));
  return kvtext::WideToUtf8(text);
}

bool SetText(JSContext* ctx, HWND handle, JSValueConst value) {
  std::string text;
  if (!ToUtf8(ctx, value, text)) return false;
  SetWindowTextW(handle, kvtext::Utf8ToWide(text).c_str());
  return true;
}

// The handle reaches script as its pointer-sized integer value.
JSValue HandleValue(JSContext* ctx, HWND handle) {
  return JS_NewInt64(ctx, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(handle)));
}

// --- kv.Window ---

JSValue Construct(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  Args args(ctx, "kv.Window", argc, argv);
  std::string name;
  if (!args.Count(1) || !args.String(0, "dialogWindow", name)) return JS_EXCEPTION;
  const Sources* sources = StateOf(ctx).sources;
  std::string text, error;
  // An empty error means the name is unknown rather than unreadable, and a context without sources
  // knows no name.
  if (!sources || !sources->ReadWindow(name, text, error)) {
    if (!error.empty()) return ThrowError(ctx, "Dialog window '" + name + "' cannot be read: " + error);
    return ThrowError(ctx, "No dialog window named '" + name + "'");
  }
  KVWinFile model;
  const KVWinResult read = model.Read(text);
  if (!read) return ThrowError(ctx, "Dialog window '" + name + "' cannot be read: " + read.Describe());

  // The model moves into the window and is read through Model() from here on.
  auto window = std::make_shared<DesignedWindow>(std::move(model));
  JSValue self = NewInstance(ctx, ClassId(ctx, kWindowClass), new WindowObject{window, name, {}});
  if (JS_IsException(self)) return self;
  const JSClassID controlClass = ClassId(ctx, kControlClass);
  const auto& records = window->Model().controls;
  for (std::size_t i = 0; i < records.size(); ++i) {
    JSAtom atom = JS_NewAtom(ctx, records[i].name.c_str());
    // A control named like a member of the window (open, caption, ...) would hide it.
    const int taken = JS_HasProperty(ctx, self, atom);
    // Only 0 defines the control. A name already present or a failed lookup (-1) is skipped, so of
    // two controls with one name only the first becomes a property, and a control named "open"
    // leaves the method in place.
    if (taken == 0) {
      JSValue control = NewInstance(ctx, controlClass, new ControlObject{window, name, i});
      if (JS_IsException(control) || JS_DefinePropertyValue(ctx, self, atom, control, JS_PROP_ENUMERABLE) < 0) {
        JS_FreeAtom(ctx, atom);
        JS_FreeValue(ctx, self);
        return JS_EXCEPTION;
      }
    }
    JS_FreeAtom(ctx, atom);
  }
  return self;
}

JSValue Open(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) {
  WindowObject* object = WindowOf(ctx, self, "kv.Window.open");
  if (!object || !Args(ctx, "kv.Window.open", argc, argv).Count(0)) return JS_EXCEPTION;
  // A window that is already open is refused with an error rather than reopened.
  if (object->window->IsOpen()) return ThrowError(ctx, "kv.Window.open: dialog window '" + object->name + "' is open already");
  // The events object lives only for this call.
  ScriptEvents events(ctx, self, *object);
  return JS_NewBool(ctx, object->window->Open(events));
}

JSValue Close(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) {
  WindowObject* object = WindowOf(ctx, self, "kv.Window.close");
  if (!object || !Args(ctx, "kv.Window.close", argc, argv).Count(0)) return JS_EXCEPTION;
  object->window->Close();
  return JS_UNDEFINED;
}

JSValue GetCaption(JSContext* ctx, JSValueConst self) {
  WindowObject* object = WindowOf(ctx, self, "kv.Window.caption");
  if (!object) return JS_EXCEPTION;
  DesignedWindow& window = *object->window;
  // An open window shows its live title, which a setter may have changed; a closed one shows the
  // model's caption.
  return NewString(ctx, window.IsOpen() ? WindowText(window.Handle()) : window.Model().window.caption);
}

JSValue SetCaption(JSContext* ctx, JSValueConst self, JSValueConst value) {
  WindowObject* object = WindowOf(ctx, self, "kv.Window.caption");
  if (!object) return JS_EXCEPTION;
  DesignedWindow& window = *object->window;
  // When the window is open only the live title changes, so once it is closed the getter gives the
  // model's caption again.
  if (window.IsOpen()) return SetText(ctx, window.Handle(), value) ? JS_UNDEFINED : JS_EXCEPTION;
  return ToUtf8(ctx, value, window.Model().window.caption) ? JS_UNDEFINED : JS_EXCEPTION;
}

// magic 0: width, 1: height; the client area, as the file stores it.
JSValue GetSize(JSContext* ctx, JSValueConst self, int magic) {
  WindowObject* object = WindowOf(ctx, self, magic ? "kv.Window.height" : "kv.Window.width");
  if (!object) return JS_EXCEPTION;
  DesignedWindow& window = *object->window;
  int width = window.Model().window.width, height = window.Model().window.height;
  // ClientSize takes both sizes by reference and may replace the model's values.
  window.ClientSize(width, height);
  return JS_NewInt32(ctx, magic ? height : width);
}

JSValue SetSize(JSContext* ctx, JSValueConst self, JSValueConst value, int magic) {
  const char* member = magic ? "kv.Window.height" : "kv.Window.width";
  WindowObject* object = WindowOf(ctx, self, member);
  if (!object) return JS_EXCEPTION;
  std::int64_t size = 0;
  JSValueConst argv[] = {value};
  if (!Args(ctx, member, 1, argv).Integer(0, "value", size)) return JS_EXCEPTION;
  // A value of 40000 or -1 gives a RangeError naming member and the number.
  if (size < 0 || size > 32767) return JS_ThrowRangeError(ctx, "%s: %lld is not a size from 0 to 32767", member,
                                                         static_cast<long long>(size));
  DesignedWindow& window = *object->window;
  KVControlRecord& record = window.Model().window;
  // Both sizes are read first so that setting one keeps the other: with 300 by 200, setting height
  // to 150 gives 300 by 150.
  int width = record.width, height = record.height;
  window.ClientSize(width, height);
  (magic ? height : width) = static_cast<int>(size);
  // An open window is resized live and the model is left alone; a closed one stores both sizes in
  // the model.
  if (window.IsOpen()) {
    window.SetClientSize(width, height);
  } else {
    record.width = width;
    record.height = height;
  }
  return JS_UNDEFINED;
}

JSValue GetHwnd(JSContext* ctx, JSValueConst self) {
  WindowObject* object = WindowOf(ctx, self, "kv.Window.hwnd");
  if (!object) return JS_EXCEPTION;
  return HandleValue(ctx, object->window->Handle());
}

// --- the controls ---

JSValue GetControlText(JSContext* ctx, JSValueConst self, int magic) {
  ControlObject* control = nullptr;
  HWND handle = ControlWindow(ctx, self, magic ? "text" : "caption", control);
  return handle ? NewString(ctx, WindowText(handle)) : JS_EXCEPTION;
}

JSValue SetControlText(JSContext* ctx, JSValueConst self, JSValueConst value, int magic) {
  ControlObject* control = nullptr;
  HWND handle = ControlWindow(ctx, self, magic ? "text" : "caption", control);
  return handle && SetText(ctx, handle, value) ? JS_UNDEFINED : JS_EXCEPTION;
}

JSValue GetChecked(JSContext* ctx, JSValueConst self) {
  ControlObject* control = nullptr;
  HWND handle = ControlWindow(ctx, self, "checked", control);
  if (!handle) return JS_EXCEPTION;
  // An indeterminate check box reads as false, since only BST_CHECKED counts.
  return JS_NewBool(ctx, SendMessageW(handle, BM_GETCHECK, 0, 0) == BST_CHECKED);
}

JSValue SetChecked(JSContext* ctx, JSValueConst self, JSValueConst value) {
  ControlObject* control = nullptr;
  HWND handle = ControlWindow(ctx, self, "checked", control);
  if (!handle) return JS_EXCEPTION;
  const int checked = JS_ToBool(ctx, value);
  // A negative result means converting value threw.
  if (checked < 0) return JS_EXCEPTION;
  SendMessageW(handle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  return JS_UNDEFINED;
}

JSValue GetControlHwnd(JSContext* ctx, JSValueConst self) {
  ControlObject* control = nullptr;
  HWND handle = ControlWindow(ctx, self, "hwnd", control);
  return handle ? HandleValue(ctx, handle) : JS_EXCEPTION;
}

JSValue GetId(JSContext* ctx, JSValueConst self) {
  ControlObject* control = nullptr;
  HWND handle = ControlWindow(ctx, self, "id", control);
  // The id comes from the model, yet ControlWindow makes reading it throw while the window is
  // closed.
  return handle ? JS_NewInt32(ctx, control->window->Model().controls[control->index].id) : JS_EXCEPTION;
}

// enable(bool): enables or disables the control; returns whether it was enabled before.
JSValue Enable(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) {
  ControlObject* control = nullptr;
  HWND handle = ControlWindow(ctx, self, "enable", control);
  if (!handle) return JS_EXCEPTION;
  // The argument is checked after the window, so a closed window throws before a missing argument
  // is reported.
  Args args(ctx, "enable", argc, argv);
  bool enable = true;
  if (!args.Count(1) || !args.Boolean(0, "enable", enable)) return JS_EXCEPTION;
  const bool wasEnabled = IsWindowEnabled(handle) != FALSE;
  EnableWindow(handle, enable ? TRUE : FALSE);
  return JS_NewBool(ctx, wasEnabled);
}

// Entries with a null setter, such as hwnd, are read-only from script.
const JSCFunctionListEntry kWindowMembers[] = {
    JS_CFUNC_DEF("open", 0, Guard<Open>),
    JS_CFUNC_DEF("close", 0, Guard<Close>),
    JS_CGETSET_DEF("caption", GuardGet<GetCaption>, GuardSet<SetCaption>),
    JS_CGETSET_MAGIC_DEF("width", GuardGetMagic<GetSize>, GuardSetMagic<SetSize>, 0),
    JS_CGETSET_MAGIC_DEF("height", GuardGetMagic<GetSize>, GuardSetMagic<SetSize>, 1),
    JS_CGETSET_DEF("hwnd", GuardGet<GetHwnd>, nullptr),
};

const JSCFunctionListEntry kControlMembers[] = {
    JS_CFUNC_DEF("enable", 1, Guard<Enable>),
    JS_CGETSET_MAGIC_DEF("caption", GuardGetMagic<GetControlText>, GuardSetMagic<SetControlText>, 0),
    JS_CGETSET_MAGIC_DEF("text", GuardGetMagic<GetControlText>, GuardSetMagic<SetControlText>, 1),
    JS_CGETSET_DEF("checked", GuardGet<GetChecked>, GuardSet<SetChecked>),
    JS_CGETSET_DEF("hwnd", GuardGet<GetControlHwnd>, nullptr),
    JS_CGETSET_DEF("id", GuardGet<GetId>, nullptr),
};

// Calling the control class throws, because control objects come only from Construct.
JSValue NoConstruct(JSContext* ctx, JSValueConst, int, JSValueConst*) {
  return JS_ThrowTypeError(ctx, "a control is made by kv.Window, not called");
}

}  // namespace

void InstallWindow(JSContext* ctx, JSValueConst kv) {
  // The controls' class lives apart from kv, so that kv lists only what a script calls.
  JSValue hidden = JS_NewObject(ctx);
  InstallClass(ctx, hidden,
               {"Control", kControlClass, Guard<NoConstruct>, 0, kControlMembers,
                static_cast<int>(std::size(kControlMembers)), DeleteNative<ControlObject>});
  JS_FreeValue(ctx, hidden);
  // Replaces the stand-in the portable kv object carries.
  JSAtom stand = JS_NewAtom(ctx, "Window");
  // Deleting the old property first lets InstallClass define Window afresh.
  JS_DeleteProperty(ctx, kv, stand, 0);
  JS_FreeAtom(ctx, stand);
  InstallClass(ctx, kv,
               {"Window", kWindowClass, Guard<Construct>, 1, kWindowMembers, static_cast<int>(std::size(kWindowMembers)),
                DeleteNative<WindowObject>});
}

}  // namespace kvrt
