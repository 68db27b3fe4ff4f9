// Every area of the kv API that needs no window: each adds its functions to the kv object.
// The program and the native tests install the same list.
#pragma once

#include <quickjs/quickjs.h>

namespace kvrt {

void InstallAreas(JSContext* ctx, JSValueConst kv);

}  // namespace kvrt
