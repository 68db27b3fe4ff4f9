// kv.fs: files and folders, with kv.fs.path and kv.fs.File.
#pragma once

#include <quickjs/quickjs.h>

namespace kvrt {

void InstallFs(JSContext* ctx, JSValueConst kv);

}  // namespace kvrt
