// kv.fs.File: a file opened by a script, read and written as UTF-8 text or as bytes. The
// object closes its file when the engine collects it.
#pragma once

#include <quickjs/quickjs.h>

namespace kvrt {

// Puts the constructor File on the kv.fs object.
void InstallFsFile(JSContext* ctx, JSValueConst fs);

}  // namespace kvrt
