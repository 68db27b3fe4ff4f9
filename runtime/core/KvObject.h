// The global `kv` object with what every runtime has: the command line, what the runtime
// is built for, its versions, kv.include and kv.lastError, and the names of the API that
// this runtime does not have yet, which throw when used.
#pragma once

#include <quickjs/quickjs.h>

namespace kvrt {

// Creates `kv` on the global object and returns it (the caller frees the reference).
JSValue InstallKv(JSContext* ctx);

}  // namespace kvrt
