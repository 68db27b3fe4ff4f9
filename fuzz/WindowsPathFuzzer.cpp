// The runtime's path operations and wildcard matching on arbitrary text. The operations must
// fit together as std::filesystem::path's do: a path is its parent part and its name, a name
// is its stem and extension, the root path is root name and root directory, and replacing
// the extension with the one the path has gives the path back.
//
// Input: the path, then a NUL and a second text used as replacement and as wildcard pattern.
// Run: kv_fuzz_winpath -max_total_time=60 <work folder> fuzz/corpus/winpath
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/core/Wildcard.h"
#include "runtime/core/WindowsPath.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\0');
  const std::string_view path = input.substr(0, cut);
  const std::string_view other = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  namespace wp = kvrt::winpath;

  const std::string filename = wp::Filename(path);
  Check(wp::Stem(path) + wp::Extension(path) == filename);
  Check(wp::RemoveFilename(path) + filename == path);
  Check(wp::ReplaceExtension(path, wp::Extension(path)) == path);
  Check(wp::RootPath(path) == wp::RootName(path) + wp::RootDirectory(path) ||
        wp::RootPath(path) == "\\");  // a path of separators alone has "\" as its root
  Check(StartsWith(path, wp::RootName(path)));
  Check(StartsWith(path, wp::ParentPath(path)));
  Check(EndsWith(path, wp::RelativePath(path)));
  // The new name's root name may be dropped (the same drive), its names never.
  Check(EndsWith(wp::ReplaceFilename(path, other), wp::RelativePath(other)));

  Check(kvrt::WildcardMatches("*", other));
  if (other.find_first_of("*?") == std::string_view::npos) Check(kvrt::WildcardMatches(other, other));
  kvrt::WildcardMatches(other, path);
  return 0;
}
