// The system's own text for a Win32 error code, as kv.lastError() shows it:
// "The system cannot find the file specified. (2)".
#pragma once

#include <windows.h>

#include <quickjs/quickjs.h>

#include <string>

namespace kvrt {

std::string SystemMessage(DWORD code);

// kv.lastError() becomes the message of code (GetLastError() by default).
void SetLastSystemError(JSContext* ctx, DWORD code = GetLastError());

}  // namespace kvrt
