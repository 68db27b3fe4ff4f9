// Windows paths and what each std::filesystem::path operation answers for them. The rows are
// checked against the runtime's own path code everywhere, and under Windows also against the
// toolchain's std::filesystem::path, except the rows marked as network roots: that library
// does not take "\\server" or "\\?\" as a root name, which Windows does (see WindowsPath.h).
#pragma once

namespace kvtest {

struct PathQueryCase {
  const char* path;
  const char* rootName;
  const char* rootDirectory;
  const char* rootPath;
  const char* relativePath;
  const char* parentPath;
  const char* filename;
  const char* stem;
  const char* extension;
  const char* removeFilename;
  bool networkRoot = false;
};

inline const PathQueryCase kPathQueries[] = {
    {"", "", "", "", "", "", "", "", "", ""},
    {".", "", "", "", ".", "", ".", ".", "", ""},
    {"..", "", "", "", "..", "", "..", "..", "", ""},
    {"...", "", "", "", "...", "", "...", "..", ".", ""},
    {"/", "", "\\", "\\", "", "/", "", "", "", "/"},
    {"\\", "", "\\", "\\", "", "\\", "", "", "", "\\"},
    {"/\\", "", "\\", "\\", "", "/\\", "", "", "", "/\\"},
    {"C:", "C:", "", "C:", "", "C:", "", "", "", "C:"},
    {"C:\\", "C:", "\\", "C:\\", "", "C:\\", "", "", "", "C:\\"},
    {"C:/", "C:", "/", "C:/", "", "C:/", "", "", "", "C:/"},
    {"C:foo", "C:", "", "C:", "foo", "C:", "foo", "foo", "", "C:"},
    {"C:\\foo", "C:", "\\", "C:\\", "foo", "C:\\", "foo", "foo", "", "C:\\"},
    {"C:\\foo\\", "C:", "\\", "C:\\", "foo\\", "C:\\foo", "", "", "", "C:\\foo\\"},
    {"C:\\\\foo\\\\bar", "C:", "\\", "C:\\", "foo\\\\bar", "C:\\\\foo", "bar", "bar", "", "C:\\\\foo\\\\"},
    {"c:\\dir\\file.txt", "c:", "\\", "c:\\", "dir\\file.txt", "c:\\dir", "file.txt", "file", ".txt", "c:\\dir\\"},
    {"c:\\dir\\file.tar.gz", "c:", "\\", "c:\\", "dir\\file.tar.gz", "c:\\dir", "file.tar.gz", "file.tar", ".gz", "c:\\dir\\"},
    {"foo", "", "", "", "foo", "", "foo", "foo", "", ""},
    {"foo.txt", "", "", "", "foo.txt", "", "foo.txt", "foo", ".txt", ""},
    {".profile", "", "", "", ".profile", "", ".profile", ".profile", "", ""},
    {"..bak", "", "", "", "..bak", "", "..bak", ".", ".bak", ""},
    {"foo.", "", "", "", "foo.", "", "foo.", "foo", ".", ""},
    {"foo/", "", "", "", "foo/", "foo", "", "", "", "foo/"},
    {"foo/bar/", "", "", "", "foo/bar/", "foo/bar", "", "", "", "foo/bar/"},
    {"foo//bar", "", "", "", "foo//bar", "foo", "bar", "bar", "", "foo//"},
    {"/foo/bar", "", "/", "/", "foo/bar", "/foo", "bar", "bar", "", "/foo/"},
    {"a/b/c.d/", "", "", "", "a/b/c.d/", "a/b/c.d", "", "", "", "a/b/c.d/"},
    {"é\\ü.txt", "", "", "", "é\\ü.txt", "é", "ü.txt", "ü", ".txt", "é\\"},
    {"1:x", "1:", "", "1:", "x", "1:", "x", "x", "", "1:"},
    {":x", "", "", "", ":x", "", ":x", ":x", "", ""},
    {"x:", "x:", "", "x:", "", "x:", "", "", "", "x:"},
    {"C:\\dir\\a.b\\c", "C:", "\\", "C:\\", "dir\\a.b\\c", "C:\\dir\\a.b", "c", "c", "", "C:\\dir\\a.b\\"},
    {"\\\\", "", "\\", "\\", "", "\\\\", "", "", "", "\\\\"},
    // Names that are not ASCII are split on their separators only.
    {"C:\\Данные\\отчёт.2024.txt", "C:", "\\", "C:\\", "Данные\\отчёт.2024.txt", "C:\\Данные",
     "отчёт.2024.txt", "отчёт.2024", ".txt", "C:\\Данные\\"},
    {"\\\\server\\share\\a.txt", "\\\\server", "\\", "\\\\server\\", "share\\a.txt",
     "\\\\server\\share", "a.txt", "a", ".txt", "\\\\server\\share\\", true},
    {"//server/share", "//server", "/", "//server/", "share", "//server/", "share", "share", "",
     "//server/", true},
    {"//server", "//server", "", "//server", "", "//server", "", "", "", "//server", true},
    {"\\/server\\x", "\\/server", "\\", "\\/server\\", "x", "\\/server\\", "x", "x", "",
     "\\/server\\", true},
    {"\\\\?\\C:\\x\\y.txt", "\\\\?", "\\", "\\\\?\\", "C:\\x\\y.txt", "\\\\?\\C:\\x", "y.txt", "y",
     ".txt", "\\\\?\\C:\\x\\", true},
    {"\\\\.\\pipe\\p", "\\\\.", "\\", "\\\\.\\", "pipe\\p", "\\\\.\\pipe", "p", "p", "",
     "\\\\.\\pipe\\", true},
};

struct PathEditCase {
  const char* path;
  const char* argument;
  const char* replaceExtension;
  const char* replaceFilename;
  bool networkRoot = false;
};

inline const PathEditCase kPathEdits[] = {
    {"c:\\dir\\file.txt", "md", "c:\\dir\\file.md", "c:\\dir\\md"},
    {"c:\\dir\\file.txt", ".md", "c:\\dir\\file.md", "c:\\dir\\.md"},
    {"c:\\dir\\file.txt", "", "c:\\dir\\file", "c:\\dir\\"},
    {"c:\\dir\\file.txt", ".", "c:\\dir\\file.", "c:\\dir\\."},
    {"c:\\dir\\file.txt", "n.x", "c:\\dir\\file.n.x", "c:\\dir\\n.x"},
    {"c:\\dir\\file.txt", "D:\\y", "c:\\dir\\file.D:\\y", "D:\\y"},
    {"c:\\dir\\file.txt", "\\y", "c:\\dir\\file.\\y", "c:\\y"},
    {"c:\\dir\\file.txt", "C:y", "c:\\dir\\file.C:y", "C:y"},
    {"c:\\dir\\file.txt", "D:y", "c:\\dir\\file.D:y", "D:y"},
    {"c:\\dir\\file.txt", "sub\\n", "c:\\dir\\file.sub\\n", "c:\\dir\\sub\\n"},
    {"dir/", "txt", "dir/.txt", "dir/txt"},
    {".profile", "txt", ".profile.txt", "txt"},
    {"..", "txt", "...txt", "txt"},
    {"C:", "n", "C:.n", "C:n"},
    {"C:\\", "n", "C:\\.n", "C:\\n"},
    {"foo", "", "foo", ""},
    {"", "n", ".n", "n"},
    {"a.b/c", "x", "a.b/c.x", "a.b/x"},
    {"\\\\server\\share\\a.txt", "b.md", "\\\\server\\share\\a.b.md", "\\\\server\\share\\b.md",
     true},
    // A server alone gets a separator before the new name, never "\\servername".
    {"\\\\server", "n", "\\\\server.n", "\\\\server\\n", true},
};

}  // namespace kvtest
