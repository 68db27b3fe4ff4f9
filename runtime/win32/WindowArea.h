// kv.Window: the project's dialog windows as objects, each control a property named by its
// control name, handlers named in the file called with `this` bound to the window object.
#pragma once

#include <quickjs/quickjs.h>

namespace kvrt {

void InstallWindow(JSContext* ctx, JSValueConst kv);

}  // namespace kvrt
