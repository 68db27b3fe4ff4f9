// The query and edit operations of std::filesystem::path on Windows paths, on UTF-8 text, so
// that a script gets the same answers whichever system runs it. Both '\' and '/' separate.
//
// The rules are those of the Windows std::filesystem::path of the toolchain the runtime is built
// with, with one exception: a path that starts with two separators and a name ("\\server\share",
// "\\?\C:\x") has that prefix as its root name, as Windows reads it. Without it the root of a
// network path would come back as "\" and its server as part of the relative path.
#pragma once

#include <string>
#include <string_view>

namespace kvrt::winpath {

std::string RootName(std::string_view path);
std::string RootDirectory(std::string_view path);
std::string RootPath(std::string_view path);
std::string RelativePath(std::string_view path);
std::string ParentPath(std::string_view path);
std::string Filename(std::string_view path);
std::string Stem(std::string_view path);
std::string Extension(std::string_view path);
std::string RemoveFilename(std::string_view path);
// A replacement that does not start with "." gets one; an empty one just removes the extension.
std::string ReplaceExtension(std::string_view path, std::string_view extension);
// The new name is appended as operator/= appends: one with a root of its own replaces the path.
std::string ReplaceFilename(std::string_view path, std::string_view filename);

}  // namespace kvrt::winpath
