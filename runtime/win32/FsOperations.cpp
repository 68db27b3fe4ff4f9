/*
 * Carries out the winfs operations by turning UTF-8 paths into wide ones and calling Win32, always
 * returning a Win32 error code. Calls on a single path go through Checked, which refuses an
 * embedded NUL and uses SystemPath; SystemPath switches to the extended form only when the full
 * path reaches kLongPathThreshold. The tree operations first make the path full with FullPath and
 * then always use the extended form through Long. They list each folder with ListFolder before
 * changing anything in it, and recurse through Child. Every write first passes RefuseReadOnly.
 * FileHandle and FindHandle close their handles on every early return.
 */
#include "runtime/win32/FsOperations.h"

#include <algorithm>

#include "runtime/core/LongPath.h"
#include "runtime/core/Wildcard.h"
#include "runtime/win32/FsHandles.h"

namespace kvrt::winfs {
namespace {

using kvtext::WideString;

// One mebibyte: the read buffer, and the largest single WriteFile, which also keeps each count
// within a DWORD.
constexpr std::size_t kChunk = 1 << 20;
// ERROR_DIRECTORY_NOT_SUPPORTED, which mingw's headers lack.
constexpr DWORD kDirectoryNotSupported = 336;
// QuickJS strings stop short of 2^30 characters; a larger file cannot become one.
constexpr std::int64_t kLargestText = (1 << 30) - 1;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A NUL inside a script's string would end the path early and name another file.
DWORD Checked(std::string_view utf8, WideString& path) {
  if (utf8.find('\0') != std::string_view::npos) return ERROR_INVALID_NAME;
  path = SystemPath(utf8);
  return ERROR_SUCCESS;
}

// Windows refuses to write a read-only file; Wine does not when it runs as root, and some
// network file systems do not either. The runtime refuses it wherever it runs.
DWORD RefuseReadOnly(const WideString& path) {
  // A missing file gives INVALID_FILE_ATTRIBUTES and is not refused, so writes can still create
  // new files.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  const bool readOnlyFile = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
                            !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  return readOnlyFile ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

// The full, normal form of a path, without trailing separators beyond its root.
DWORD FullPath(std::string_view utf8, WideString& full) {
  if (utf8.find('\0') != std::string_view::npos) return ERROR_INVALID_NAME;
  // Uses Utf8ToWide rather than SystemPath, because SystemPath itself calls FullPath.
  const WideString wide = kvtext::Utf8ToWide(utf8);
  // Called with no buffer, GetFullPathNameW returns the size the path needs, counting its
  // terminator. A filled call returns the length without it, so a result of need or more means the
  // buffer did not fit.
  const DWORD need = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (need == 0) return GetLastError();
  full.assign(need, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), need, full.data(), nullptr);
  if (got == 0 || got >= need) return got == 0 ? GetLastError() : ERROR_BUFFER_OVERFLOW;
  // The loop below stops at 3 characters so that a drive root such as "C:\" stays whole, while
  // "C:\Data\" becomes "C:\Data".
  full.resize(got);
  while (full.size() > 3 && IsSeparator(full.back())) full.pop_back();
  return ERROR_SUCCESS;
}

// Full paths built inside a walk are normal already, so the extended form is always safe.
WideString Long(const WideString& full) { return ExtendedLengthPath(full); }

// Adds a backslash only when the folder lacks a trailing separator: "C:\" with "a" gives "C:\a",
// and "C:\x" with "a" gives "C:\x\a". The folder must not be empty, since back() is read.
WideString Child(const WideString& folder, const wchar_t* name) {
  WideString child = folder;
  if (!IsSeparator(child.back())) child += L'\\';
  return child + name;
}

bool IsDots(const wchar_t* name) {
  // True only for "." and "..": "..." and ".x" are kept.
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

struct Entry {
  WideString name;
  DWORD attributes;
};

// The folder's entries without "." and "..", read before anything is changed in it.
DWORD ListFolder(const WideString& folder, std::vector<Entry>& entries) {
  WIN32_FIND_DATAW data;
  // FindExInfoBasic skips the short 8.3 names, and FIND_FIRST_EX_LARGE_FETCH asks for bigger
  // batches per call.
  const FindHandle find(FindFirstFileExW(Long(Child(folder, L"*")).c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!find.Valid()) {
    const DWORD error = GetLastError();
    // A folder with nothing to match counts as an empty listing, not as a failure.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : error;
  }
  do {
    if (!IsDots(data.cFileName)) entries.push_back({data.cFileName, data.dwFileAttributes});
  } while (FindNextFileW(find.Get(), &data));
  // The loop ends when FindNextFileW fails, and only ERROR_NO_MORE_FILES means it reached the end;
  // the code is read before any other call can change it.
  const DWORD error = GetLastError();
  return error == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : error;
}

// Tries the folder, and on ERROR_PATH_NOT_FOUND creates the parent and tries again. For "C:\a\b\c"
// with only "C:\" present, it recurses to "C:\a\b" and then to "C:\a", which is created, and the
// calls return upward creating "b" and then "c".
DWORD CreateChain(const WideString& full) {
  if (CreateDirectoryW(Long(full).c_str(), nullptr)) return ERROR_SUCCESS;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
    // A drive's root refuses creation with "access denied"; what counts is what is there.
    const DWORD attributes = GetFileAttributesW(Long(full).c_str());
    // A file of the same name is not a folder, so the original ERROR_ALREADY_EXISTS is returned.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_SUCCESS;
    return error;
  }
  if (error != ERROR_PATH_NOT_FOUND) return error;
  const std::size_t cut = full.find_last_of(L"\\/");
  // A separator in the first two characters leaves no parent to try, so the original error stands.
  if (cut == WideString::npos || cut < 2) return error;
  const DWORD parent = CreateChain(full.substr(0, cut));
  if (parent != ERROR_SUCCESS) return parent;
  return CreateDirectoryW(Long(full).c_str(), nullptr) ? ERROR_SUCCESS : GetLastError();
}

DWORD CopyWalk(const WideString& source, const WideString& destination) {
  // The destination is created before the source is listed. Entries are copied in listing order,
  // stopping at the first error and keeping whatever was already copied.
  DWORD error = CreateChain(destination);
  if (error != ERROR_SUCCESS) return error;
  std::vector<Entry> entries;
  if ((error = ListFolder(source, entries)) != ERROR_SUCCESS) return error;
  for (const Entry& e : entries) {
    const WideString from = Child(source, e.name.c_str());
    const WideString to = Child(destination, e.name.c_str());
    if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      error = CopyWalk(from, to);
    } else if ((error = RefuseReadOnly(Long(to))) == ERROR_SUCCESS &&
               !CopyFileW(Long(from).c_str(), Long(to).c_str(), FALSE)) {
      error = GetLastError();
    }
    if (error != ERROR_SUCCESS) return error;
  }
  return ERROR_SUCCESS;
}

// Read-only entries are made writable first, as removing a tree removes them too.
DWORD RemoveEntry(const WideString& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    // The result of SetFileAttributesW is not checked; the removal's own error is what gets
    // returned.
    SetFileAttributesW(Long(path).c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  const bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
  const BOOL removed = folder ? RemoveDirectoryW(Long(path).c_str()) : DeleteFileW(Long(path).c_str());
  return removed ? ERROR_SUCCESS : GetLastError();
}

DWORD RemoveWalk(const WideString& folder, DWORD attributes, std::int64_t& removed) {
  // A linked folder is not listed: it is removed as a link, so its target's contents stay.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    std::vector<Entry> entries;
    DWORD error = ListFolder(folder, entries);
    if (error != ERROR_SUCCESS) return error;
    for (const Entry& e : entries) {
      const WideString path = Child(folder, e.name.c_str());
      const bool walk = (e.attributes & FILE_ATTRIBUTE_DIRECTORY) && !(e.attributes & FILE_ATTRIBUTE_REPARSE_POINT);
      error = walk ? RemoveWalk(path, e.attributes, removed) : RemoveEntry(path, e.attributes);
      if (error != ERROR_SUCCESS) return error;
      if (!walk) ++removed;
    }
  }
  const DWORD error = RemoveEntry(folder, attributes);
  if (error == ERROR_SUCCESS) ++removed;
  return error;
}

bool Inside(const WideString& path, const WideString& folder) {
  auto upper = [](WideString s) {
    // Both paths are upper-cased with the same call, so the test ignores case as the file system
    // does.
    if (!s.empty()) CharUpperBuffW(s.data(), static_cast<DWORD>(s.size()));
    return s;
  };
  const WideString p = upper(path);
  WideString f = upper(folder);
  if (p == f) return true;
  // The appended separator keeps "C:\Data2" from counting as inside "C:\Data"; an equal path
  // counts as inside.
  if (!IsSeparator(f.back())) f += L'\\';
  return p.compare(0, f.size(), f) == 0;
}

}  // namespace

kvtext::WideString SystemPath(std::string_view utf8) {
  WideString wide = kvtext::Utf8ToWide(utf8);
  // Short paths, relative ones included, come back as given. Only a path whose full form reaches
  // the threshold becomes full and extended, and a FullPath failure also leaves the path as given.
  if (wide.empty()) return wide;
  WideString full;
  if (FullPath(utf8, full) != ERROR_SUCCESS || full.size() < kLongPathThreshold) return wide;
  // Keep a trailing separator the caller wrote: it can matter to the call.
  if (IsSeparator(wide.back()) && !IsSeparator(full.back())) full += L'\\';
  return ExtendedLengthPath(full);
}

DWORD ReadWholeFile(std::string_view path, std::string& bytes) {
  bytes.clear();
  WideString wide;
  if (DWORD error = Checked(path, wide)) return error;
  // The sharing flags let other processes keep writing, renaming or deleting the file while it is
  // read.
  FileHandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return GetLastError();
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size)) return GetLastError();
  // Checked once against the size now and again while reading, since the file can grow between the
  // two.
  if (size.QuadPart > kLargestText) return ERROR_FILE_TOO_LARGE;
  bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  std::string chunk(kChunk, '\0');
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
      const DWORD error = GetLastError();
      bytes.clear();
      return error;
    }
    // A successful read of 0 bytes is the end of the file.
    if (got == 0) break;
    // The text grows by at most kChunk per read, so the total stays below kLargestText plus one
    // chunk before it is refused; bytes is cleared so a failure never hands back part of the file.
    if (static_cast<std::int64_t>(bytes.size() + got) > kLargestText) {
      bytes.clear();
      return ERROR_FILE_TOO_LARGE;
    }
    bytes.append(chunk.data(), got);
  }
  return ERROR_SUCCESS;
}

DWORD WriteWholeFile(std::string_view path, std::string_view bytes, bool append) {
  WideString wide;
  if (DWORD error = Checked(path, wide)) return error;
  if (DWORD error = RefuseReadOnly(wide)) return error;
  // FILE_APPEND_DATA alone makes every write land at the end. OPEN_ALWAYS creates a missing file,
  // and CREATE_ALWAYS empties an existing one.
  FileHandle file(CreateFileW(wide.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return GetLastError();
  while (!bytes.empty()) {
    const DWORD want = static_cast<DWORD>(std::min(bytes.size(), kChunk));
    DWORD written = 0;
    if (!WriteFile(file.Get(), bytes.data(), want, &written, nullptr)) return GetLastError();
    // A write that reports success but writes nothing would loop here forever, so it ends as
    // ERROR_WRITE_FAULT.
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(written);
  }
  // The close is checked because its last flush can still fail. An earlier return leaves whatever
  // was already written in the file, and the destructor closes the handle.
  return file.Close() ? ERROR_SUCCESS : GetLastError();
}

DWORD CopyOneFile(std::string_view source, std::string_view destination) {
  WideString from, to;
  if (DWORD error = Checked(source, from)) return error;
  if (DWORD error = Checked(destination, to)) return error;
  if (DWORD error = RefuseReadOnly(to)) return error;
  // FALSE lets an existing destination file be replaced.
  return CopyFileW(from.c_str(), to.c_str(), FALSE) ? ERROR_SUCCESS : GetLastError();
}

DWORD CopyTree(std::string_view source, std::string_view destination) {
  WideString from, to;
  if (DWORD error = FullPath(source, from)) return error;
  if (DWORD error = FullPath(destination, to)) return error;
  const DWORD attributes = GetFileAttributesW(Long(from).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
  // Checked on full paths: copying "C:\A" to "C:\A\B" is refused, and so is copying "C:\A" onto
  // itself.
  if (Inside(to, from)) return ERROR_INVALID_PARAMETER;
  return CopyWalk(from, to);
}

DWORD CreateFolders(std::string_view path) {
  WideString full;
  if (DWORD error = FullPath(path, full)) return error;
  return CreateChain(full);
}

DWORD DeleteTree(std::string_view path, std::int64_t& removed) {
  // Zeroed first, so every return path leaves a defined count.
  removed = 0;
  WideString full;
  if (DWORD error = FullPath(path, full)) return error;
  const DWORD attributes = GetFileAttributesW(Long(full).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // A path that is not there counts as already removed: success, with 0 removed.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ERROR_SUCCESS : error;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
  return RemoveWalk(full, attributes, removed);
}

DWORD DeleteOneFile(std::string_view path) {
  WideString wide;
  if (DWORD error = Checked(path, wide)) return error;
  return DeleteFileW(wide.c_str()) ? ERROR_SUCCESS : GetLastError();
}

DWORD Attributes(std::string_view path, DWORD& attributes) {
  WideString wide;
  if (DWORD error = Checked(path, wide)) return error;
  attributes = GetFileAttributesW(wide.c_str());
  // On failure, attributes holds INVALID_FILE_ATTRIBUTES.
  return attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
}

DWORD SizeOf(std::string_view path, std::int64_t& size) {
  WideString wide;
  if (DWORD error = Checked(path, wide)) return error;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return GetLastError();
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return kDirectoryNotSupported;
  // The two 32-bit halves are joined into one 64-bit size.
  size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return ERROR_SUCCESS;
}

DWORD ListMatches(std::string_view wildcardPath, std::vector<std::string>& names) {
  names.clear();
  if (wildcardPath.find('\0') != std::string_view::npos) return ERROR_INVALID_NAME;
  // The folder part keeps its trailing separator: "logs\*.txt" splits into "logs\" and "*.txt",
  // and a path with no separator lists "." with the whole text as the pattern.
  const std::size_t cut = wildcardPath.find_last_of("\\/");
  const std::string folderText =
      cut == std::string_view::npos ? "." : std::string(wildcardPath.substr(0, cut + 1));
  std::string pattern(wildcardPath.substr(cut == std::string_view::npos ? 0 : cut + 1));
  WideString folder;
  if (DWORD error = FullPath(folderText, folder)) return error;
  const DWORD attributes = GetFileAttributesW(Long(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
  std::vector<Entry> entries;
  if (DWORD error = ListFolder(folder, entries)) return error;

  // The pattern and each name are folded the same way before matching, but names are returned in
  // their own case and in the order ListFolder gave them.
  auto folded = [](WideString s) {
    if (!s.empty()) CharUpperBuffW(s.data(), static_cast<DWORD>(s.size()));
    return kvtext::WideToUtf8(s);
  };
  const std::string foldedPattern = folded(kvtext::Utf8ToWide(pattern));
  for (const Entry& e : entries) {
    if (WildcardMatches(foldedPattern, folded(e.name))) names.push_back(kvtext::WideToUtf8(e.name));
  }
  return ERROR_SUCCESS;
}

DWORD CurrentFolder(std::string& path) {
  // The same two calls as in FullPath: a size that counts the terminator, then a length that does
  // not.
  const DWORD need = GetCurrentDirectoryW(0, nullptr);
  if (need == 0) return GetLastError();
  WideString buffer(need, L'\0');
  const DWORD got = GetCurrentDirectoryW(need, buffer.data());
  if (got == 0 || got >= need) return got == 0 ? GetLastError() : ERROR_BUFFER_OVERFLOW;
  buffer.resize(got);
  path = kvtext::WideToUtf8(buffer);
  return ERROR_SUCCESS;
}

DWORD ChangeFolder(std::string_view path) {
  WideString wide;
  if (DWORD error = Checked(path, wide)) return error;
  return SetCurrentDirectoryW(wide.c_str()) ? ERROR_SUCCESS : GetLastError();
}

DWORD Rename(std::string_view from, std::string_view to) {
  WideString source, destination;
  if (DWORD error = Checked(from, source)) return error;
  if (DWORD error = Checked(to, destination)) return error;
  // MOVEFILE_COPY_ALLOWED lets a move to another volume go by copy and delete. Without
  // MOVEFILE_REPLACE_EXISTING, an existing destination makes the call fail.
  return MoveFileExW(source.c_str(), destination.c_str(), MOVEFILE_COPY_ALLOWED) ? ERROR_SUCCESS : GetLastError();
}

DWORD OpenStream(std::string_view path, OpenMode mode, std::FILE*& stream) {
  // Set to null first, so the caller gets null on every failure.
  stream = nullptr;
  WideString wide;
  if (DWORD error = Checked(path, wide)) return error;
  // Reading does not write, so only modes that write refuse a read-only file.
  if (mode != OpenMode::Read) {
    if (DWORD error = RefuseReadOnly(wide)) return error;
  }
  const std::string narrow = StdioMode(mode);
  // Copied one char to one wchar_t, which is enough for the ASCII letters of a stdio mode.
  const std::wstring wideMode(narrow.begin(), narrow.end());
  // Cleared so that a failure of _wfopen that sets no Win32 code ends as ERROR_OPEN_FAILED rather
  // than an older code.
  SetLastError(ERROR_SUCCESS);
  stream = _wfopen(wide.c_str(), wideMode.c_str());
  if (stream) return ERROR_SUCCESS;
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? error : ERROR_OPEN_FAILED;
}

}  // namespace kvrt::winfs
