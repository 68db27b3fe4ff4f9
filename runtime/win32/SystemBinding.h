// kv.system: runs a command and waits for it.
#pragma once

#include <quickjs/quickjs.h>

namespace kvrt {

void InstallSystem(JSContext* ctx, JSValueConst kv);

}  // namespace kvrt
