/*
 * Turns a full Windows path into its extended-length form by adding a prefix. A drive path gets
 * "\\?\", and a UNC path gets "\\?\UNC\" in place of its two leading separators. Every other path
 * comes back unchanged.
 */
#include "runtime/core/LongPath.h"

namespace kvrt {
namespace {

kvtext::WideString Prefixed(const char* prefix, const kvtext::WideString& rest) {
  kvtext::WideString out(prefix, prefix + std::char_traits<char>::length(prefix));
  return out + rest;
}

}  // namespace

kvtext::WideString ExtendedLengthPath(kvtext::WideStringView fullPath) {
  using Char = kvtext::WideChar;
  auto isSeparator = [](Char c) { return c == Char('\\') || c == Char('/'); };
  const kvtext::WideString path(fullPath);
  // "\\server\share" drops its first two characters and becomes "\\?\UNC\server\share"; a third
  // character of '?' or '.' marks a device or extended path.
  if (path.size() >= 3 && isSeparator(path[0]) && isSeparator(path[1])) {
    // Already a device or extended path.
    if (path[2] == Char('?') || path[2] == Char('.')) return path;
    return Prefixed("\\\\?\\UNC\\", path.substr(2));
  }
  // A letter, a colon and a separator are all required: "C:a" is relative to that drive's current
  // directory and stays as it is.
  const bool driveLetter = path.size() >= 3 &&
                           ((path[0] >= Char('A') && path[0] <= Char('Z')) ||
                            (path[0] >= Char('a') && path[0] <= Char('z'))) &&
                           path[1] == Char(':') && isSeparator(path[2]);
  return driveLetter ? Prefixed("\\\\?\\", path) : path;
}

}  // namespace kvrt
