/*
 * Checks the runtime's Windows path functions row by row against the shared case tables. Under
 * Windows, the same rows are also checked against std::filesystem::path, so the table and the
 * toolchain cannot disagree unnoticed. SCOPED_TRACE labels each failure with its path, and edit
 * failures also with their argument.
 */
#include "runtime/core/WindowsPath.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/runtime/WindowsPathCases.h"

#ifdef _WIN32
#include <filesystem>
#endif

namespace {

namespace wp = kvrt::winpath;

TEST(WindowsPath, QueriesSplitThePathAsWindowsDoes) {
  for (const kvtest::PathQueryCase& c : kvtest::kPathQueries) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(wp::RootName(c.path), c.rootName);
    EXPECT_EQ(wp::RootDirectory(c.path), c.rootDirectory);
    EXPECT_EQ(wp::RootPath(c.path), c.rootPath);
    EXPECT_EQ(wp::RelativePath(c.path), c.relativePath);
    EXPECT_EQ(wp::ParentPath(c.path), c.parentPath);
    EXPECT_EQ(wp::Filename(c.path), c.filename);
    EXPECT_EQ(wp::Stem(c.path), c.stem);
    EXPECT_EQ(wp::Extension(c.path), c.extension);
    EXPECT_EQ(wp::RemoveFilename(c.path), c.removeFilename);
  }
}

// Both edits run on the same path and argument, so each row pins the two results together. E.g.
// \\server with n gives \\server.n and \\server\n.
TEST(WindowsPath, EditsReplaceTheLastName) {
  for (const kvtest::PathEditCase& c : kvtest::kPathEdits) {
    SCOPED_TRACE(std::string(c.path) + " with " + c.argument);
    EXPECT_EQ(wp::ReplaceExtension(c.path, c.argument), c.replaceExtension);
    EXPECT_EQ(wp::ReplaceFilename(c.path, c.argument), c.replaceFilename);
  }
}

#ifdef _WIN32
// The table is the toolchain's own std::filesystem::path, so the two cannot drift apart.
std::string Utf8(const std::filesystem::path& p) { return p.u8string(); }

TEST(WindowsPath, TheTableIsWhatTheToolchainsFilesystemPathAnswers) {
  namespace fs = std::filesystem;
  for (const kvtest::PathQueryCase& c : kvtest::kPathQueries) {
    // These rows hold Windows answers for server and device roots, which this comparison leaves
    // out.
    if (c.networkRoot) continue;
    SCOPED_TRACE(c.path);
    // u8path reads the row as UTF-8 and Utf8 converts results back, so non-ASCII rows compare byte
    // for byte.
    const fs::path p = fs::u8path(c.path);
    EXPECT_EQ(Utf8(p.root_name()), c.rootName);
    EXPECT_EQ(Utf8(p.root_directory()), c.rootDirectory);
    EXPECT_EQ(Utf8(p.root_path()), c.rootPath);
    EXPECT_EQ(Utf8(p.relative_path()), c.relativePath);
    EXPECT_EQ(Utf8(p.parent_path()), c.parentPath);
    EXPECT_EQ(Utf8(p.filename()), c.filename);
    EXPECT_EQ(Utf8(p.stem()), c.stem);
    EXPECT_EQ(Utf8(p.extension()), c.extension);
    // p is const, so remove_filename, which edits in place, runs on a copy.
    fs::path removed = p;
    EXPECT_EQ(Utf8(removed.remove_filename()), c.removeFilename);
  }
  for (const kvtest::PathEditCase& c : kvtest::kPathEdits) {
    if (c.networkRoot) continue;
    SCOPED_TRACE(std::string(c.path) + " with " + c.argument);
    // Each edit changes its path in place and returns it, so each one gets its own copy. E.g.
    // c:\dir\file.txt with md becomes c:\dir\file.md and c:\dir\md.
    fs::path extension = fs::u8path(c.path);
    fs::path filename = fs::u8path(c.path);
    EXPECT_EQ(Utf8(extension.replace_extension(fs::u8path(c.argument))), c.replaceExtension);
    EXPECT_EQ(Utf8(filename.replace_filename(fs::u8path(c.argument))), c.replaceFilename);
  }
}
#endif

}  // namespace
