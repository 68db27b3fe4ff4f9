// console.log, console.warn and console.error: each call writes one line, its arguments
// as text separated by blanks, to ContextState::console.
#pragma once

#include <quickjs/quickjs.h>

namespace kvrt {

void InstallConsole(JSContext* ctx);

}  // namespace kvrt
