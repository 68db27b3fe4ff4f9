/*
 * Reads a whole file named by a UTF-8 script path into a byte string, and gives the system's
 * message text as the reason on failure. The path is checked for NULs, widened, and turned into
 * the extended-length form when long; only then is the file opened, sized and read in chunks.
 */
#include "runtime/win32/ScriptFile.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "common/Text.h"
#include "runtime/win32/SystemError.h"

namespace kvrt {

namespace {

// Closes without checking, so it is made only after the open is known to have succeeded.
struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() { CloseHandle(handle); }
};

// The extended-length form of a long path, which the file functions take past MAX_PATH
// without the process opting in to long paths.
std::wstring OpenablePath(const std::wstring& path) {
  if (path.size() < MAX_PATH - 12 || path.rfind(L"\\\\?\\", 0) == 0) return path;
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::vector<wchar_t> full(needed);
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  const std::wstring absolute(full.data(), length);
  // A share path \\server\share\f becomes \\?\UNC\server\share\f, because the extended form drops
  // the two leading backslashes.
  if (absolute.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + absolute.substr(2);
  return L"\\\\?\\" + absolute;
}

}  // namespace

bool ReadScriptFile(const std::string& path, std::string& bytes, std::string& reason) {
  bytes.clear();
  // A NUL would cut the path short in the wide string the system receives, so such a name fails as
  // invalid.
  if (path.find('\0') != std::string::npos) {
    reason = SystemMessage(ERROR_INVALID_NAME);
    return false;
  }
  const std::wstring wide = OpenablePath(kvtext::Utf8ToWide(path));
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = SystemMessage(GetLastError());
    return false;
  }
  const HandleCloser closer{file};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    reason = SystemMessage(GetLastError());
    return false;
  }
  // Files above half the range of size_t are refused as out of memory before any allocation.
  if (static_cast<unsigned long long>(size.QuadPart) > std::numeric_limits<std::size_t>::max() / 2) {
    reason = SystemMessage(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD read = 0;
    if (!ReadFile(file, bytes.data() + done, chunk, &read, nullptr)) {
      reason = SystemMessage(GetLastError());
      bytes.clear();
      return false;
    }
    if (read == 0) break;  // the file shrank while it was read
    done += read;
  }
  // Keeps only what was read, so a file that shrank gives its shorter content and still succeeds.
  bytes.resize(done);
  return true;
}

}  // namespace kvrt
