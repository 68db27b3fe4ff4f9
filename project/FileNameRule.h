// The names Windows will not give a file or folder of a project. A name it would change
// silently (a dot or a space at the end is dropped) or take for a device (CON, NUL, COM1 ...)
// would leave the project file naming a file that is not there, so such names are refused
// with the reason, like those that hold a character Windows forbids.
#pragma once

#include <string>

namespace kvnames {

// The device a name stands for on Windows ("CON", "COM1", ...), or empty: the part before the
// first dot, trailing spaces dropped, in any letter case, so "con.js" and "Nul " are devices.
std::string DeviceNameOf(const std::string& name);

// Why the name cannot be used for a new or renamed project, folder or file, as a sentence for
// the user, or empty when it can.
std::string Refusal(const std::string& name);

}  // namespace kvnames
