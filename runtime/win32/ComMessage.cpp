/*
 * Turns an HRESULT into kv.lastError() text. For example, 0x80070005 has FACILITY_WIN32 and reads
 * as Win32 error 5.
 */
#include "runtime/win32/ComMessage.h"

#include <cstdio>

#include "platform/win32/SystemReason.h"
#include "runtime/win32/SystemError.h"

namespace kvrt {

std::string ComMessage(HRESULT result) {
  if (HRESULT_FACILITY(result) == FACILITY_WIN32) return SystemMessage(HRESULT_CODE(result));
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(result));
  return kvplatform::SystemReason(static_cast<DWORD>(result)) + " (" + hex + ")";
}

}  // namespace kvrt
