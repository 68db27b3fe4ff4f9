// The file system as kv.fs reaches it: wide-character Win32 calls on UTF-8 paths, with paths of
// 260 characters and more taken in their extended-length form. Each operation returns the
// Win32 error code of its failure, ERROR_SUCCESS when it worked.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/Text.h"
#include "runtime/core/FileStream.h"

namespace kvrt::winfs {

// The path as the wide functions take it: as given, or made full and extended when long.
kvtext::WideString SystemPath(std::string_view utf8);

DWORD ReadWholeFile(std::string_view path, std::string& bytes);
// Creates or truncates, or with `append` adds at the end of the file (creating it if needed).
DWORD WriteWholeFile(std::string_view path, std::string_view bytes, bool append);
// Replaces an existing destination file.
DWORD CopyOneFile(std::string_view source, std::string_view destination);
// Copies the folder's tree into destination (created with its parents if missing), replacing
// files of the same names. A destination inside the source is refused: the copy would never end.
DWORD CopyTree(std::string_view source, std::string_view destination);
// Creates the folder and any missing parents; an existing folder is success.
DWORD CreateFolders(std::string_view path);
// Removes the folder with everything in it, read-only files too, and counts what it removed.
// Linked folders (junctions, symbolic links) are removed as links, never followed. A missing
// path removes nothing; a file is refused (ERROR_DIRECTORY).
DWORD DeleteTree(std::string_view path, std::int64_t& removed);
DWORD DeleteOneFile(std::string_view path);
DWORD Attributes(std::string_view path, DWORD& attributes);
// A folder has no size: ERROR_DIRECTORY_NOT_SUPPORTED.
DWORD SizeOf(std::string_view path, std::int64_t& size);
// The names in the folder of wildcardPath that match its last part, without "." and "..",
// sorted as the system listed them. Case does not count, as in the file system.
DWORD ListMatches(std::string_view wildcardPath, std::vector<std::string>& names);
DWORD CurrentFolder(std::string& path);
DWORD ChangeFolder(std::string_view path);
// Moves a file or folder, across volumes too; an existing destination is refused.
DWORD Rename(std::string_view from, std::string_view to);
// A C stream for the File object, opened shared for reading and writing.
DWORD OpenStream(std::string_view path, OpenMode mode, std::FILE*& stream);

}  // namespace kvrt::winfs
