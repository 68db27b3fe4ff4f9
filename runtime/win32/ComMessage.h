// The text kv.lastError() gives for a failed COM call.
#pragma once

#include <windows.h>

#include <string>

namespace kvrt {

// A Win32 error inside an HRESULT reads as that error ("... (1223)"); anything else keeps its
// HRESULT in hexadecimal ("... (0x80004005)").
std::string ComMessage(HRESULT result);

}  // namespace kvrt
