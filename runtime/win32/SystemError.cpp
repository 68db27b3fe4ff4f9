/*
 * Turns a Win32 error code into the system's UTF-8 message text with the code appended, and makes
 * that text the script's last error.
 */
#include "runtime/win32/SystemError.h"

#include "common/Text.h"
#include "runtime/core/Binding.h"

namespace kvrt {

std::string SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length != 0 && buffer) {
    text = kvtext::WideToUtf8(kvtext::WideStringView(buffer, length));
    LocalFree(buffer);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = "System error";
  return text + " (" + std::to_string(code) + ")";
}

void SetLastSystemError(JSContext* ctx, DWORD code) { SetLastError(ctx, SystemMessage(code)); }

}  // namespace kvrt
