// kv.system's work: the command run by the command interpreter, as the C library's system()
// does, waited for to its end.
#pragma once

#include <cstdint>
#include <string>

namespace kvrt {

struct CommandOutcome {
  bool ran = false;
  std::uint32_t exitCode = 0;
  std::string failure;  // why it could not be started or waited for
};

CommandOutcome RunCommand(const std::string& command);

}  // namespace kvrt
