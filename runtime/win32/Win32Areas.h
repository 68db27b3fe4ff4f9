// The areas of the kv API that need Windows itself (message boxes, file dialogs, windows):
// each adds its functions to the kv object.
#pragma once

#include <quickjs/quickjs.h>

namespace kvrt {

void InstallWin32Areas(JSContext* ctx, JSValueConst kv);

}  // namespace kvrt
