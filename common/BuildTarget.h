// The build targets, one row each: everything the program decides by target is read from
// here, so that a new target is a new row (and its runtime in the pack).
#pragma once

#include <cstdint>
#include <string>

// The project file's Engine element. Other values may come from edited files; they are kept
// as they are.
enum class BuildTarget : std::int32_t {
  Windows64 = 1,
  MacOS = 2,
  Windows32 = 3,
};

// What a build of the target leaves in the project folder.
enum class TargetOutput {
  WindowsExecutable,  // ExeName, with resources stamped and the payload as a section; Run starts it
  Bundle,             // name.app, with the payload beside the runtime
};

struct BuildTargetRow {
  BuildTarget target;       // its Engine number
  const char* displayName;  // in the target selector and the build's messages
  const char* commandLineName;
  std::uint32_t packEntry;  // the runtime's entry in the IDE's runtime pack
  bool pointerSizedCode;    // .ext pointer-sized words compile to their own code, not a 32-bit one
  TargetOutput output;
};

// The targets in the order the target selector lists them.
inline constexpr BuildTargetRow kBuildTargets[] = {
    {BuildTarget::Windows32, "Windows 32", "win32", 2, false, TargetOutput::WindowsExecutable},
    {BuildTarget::Windows64, "Windows 64", "win64", 1, true, TargetOutput::WindowsExecutable},
    {BuildTarget::MacOS, "macOS", "macos", 3, false, TargetOutput::Bundle},
};

// The row of an Engine value; null for a value no target has.
const BuildTargetRow* FindBuildTarget(std::int32_t code);

// The target whose runtime a build for code takes from the pack: its own, and the last
// entry's for values no target has, as the pack has always been read.
const BuildTargetRow& RuntimeTargetFor(std::int32_t code);

bool IsKnownBuildTarget(std::int32_t code);

// How a target is named: to the user ("Windows 64") and on the command line ("win64"). Empty
// for codes that name no target.
std::string TargetDisplayName(std::int32_t code);
std::string TargetCommandLineName(std::int32_t code);
// The target a command-line name stands for; 0 for an unknown name.
std::int32_t TargetFromCommandLineName(const std::string& name);
