// The system's own words for a Win32 error code, for the messages that say why something failed.
#pragma once

#include <windows.h>

#include <string>

namespace kvplatform {

// FormatMessageW's text without its line break; "Error N" when the system has no text for
// the code, and empty for no error at all.
std::string SystemReason(DWORD code);

}  // namespace kvplatform
