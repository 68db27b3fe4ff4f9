/*
 * Checks a proposed file or folder name against Windows naming rules and words any refusal as a
 * sentence for the user. Refusal tries three checks in order: forbidden characters or "." and
 * "..", then a trailing dot or space, then a reserved device name.
 */
#include "project/FileNameRule.h"

#include <algorithm>

namespace kvnames {

std::string DeviceNameOf(const std::string& name) {
  // "com1 .txt" keeps "com1 ", loses its trailing space, is upper-cased to "COM1", and so counts
  // as a device.
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$") {
    return stem;
  }
  // Only the digits 1 to 9 count, so "COM0" and "LPT10" are not devices.
  const bool numbered = stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
                        stem[3] >= '1' && stem[3] <= '9';
  return numbered ? stem : std::string();
}

std::string Refusal(const std::string& name) {
  constexpr const char* kForbidden = "\\/:*?\"<>|";
  const std::string quoted = "The name \"" + name + "\" cannot be used: ";
  const std::string tail = ". Please try a different name.";
  const bool control = std::any_of(name.begin(), name.end(), [](char c) { return c >= 0 && c < ' '; });
  // Control characters are bytes below the space character.
  if (name == "." || name == ".." || name.find_first_of(kForbidden) != std::string::npos || control) {
    return quoted + "a name may not contain \\ / : * ? \" < > | or be \".\" or \"..\"" + tail;
  }
  if (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
    return quoted + "Windows removes a dot or a space at the end of a name" + tail;
  }
  if (const std::string device = DeviceNameOf(name); !device.empty()) {
    return quoted + "Windows reserves " + device + " for a device" + tail;
  }
  return {};
}

}  // namespace kvnames
