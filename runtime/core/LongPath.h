// The extended-length form of a full Windows path, which lifts the 260-character limit of the
// file functions. That form is taken literally by the system (no "..", no '/' folding), so it
// is only made from a path the system has already made full and normal.
#pragma once

#include <string>
#include <string_view>

#include "common/Text.h"

namespace kvrt {

// Paths at least this long need the extended form (CreateDirectoryW stops 12 short of 260).
constexpr std::size_t kLongPathThreshold = 248;

// "C:\a" -> "\\?\C:\a", "\\server\share\a" -> "\\?\UNC\server\share\a"; a path already in a
// device or extended form, or one that is not full, comes back as it is.
kvtext::WideString ExtendedLengthPath(kvtext::WideStringView fullPath);

}  // namespace kvrt
