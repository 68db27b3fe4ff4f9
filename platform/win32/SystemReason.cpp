/*
 * Turns a Win32 error code into readable text. FormatMessageW allocates the wide text, which is
 * converted to UTF-8 over its exact length, freed with LocalFree and trimmed at the end.
 */
#include "platform/win32/SystemReason.h"

#include "common/Text.h"

namespace kvplatform {

std::string SystemReason(DWORD code) {
  // ERROR_SUCCESS gives an empty string before any system call, so callers can test the result for
  // emptiness.
  if (code == ERROR_SUCCESS) return {};
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason;
  if (length != 0 && text != nullptr) reason = kvtext::WideToUtf8(kvtext::WideStringView(text, length));
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) reason.pop_back();
  if (reason.empty()) reason = "Error " + std::to_string(code);
  return reason;
}

}  // namespace kvplatform
