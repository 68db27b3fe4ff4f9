// kv.fs.path: the operations of std::filesystem::path on Windows paths (core/WindowsPath.h).
#pragma once

#include <quickjs/quickjs.h>

namespace kvrt {

// Creates the namespace "path" on the kv.fs object.
void InstallFsPath(JSContext* ctx, JSValueConst fs);

}  // namespace kvrt
