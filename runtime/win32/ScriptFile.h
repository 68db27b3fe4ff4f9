// Reads a whole file named by a script, for the kv functions that take a path: relative
// paths start at the current folder, and paths longer than MAX_PATH work.
#pragma once

#include <string>

namespace kvrt {

// False with the system's message in reason when the file cannot be opened or read.
bool ReadScriptFile(const std::string& path, std::string& bytes, std::string& reason);

}  // namespace kvrt
