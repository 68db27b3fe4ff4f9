/*
 * Turns build steps and their reports into message text; a failure message joins the step's short
 * name, the file and, when there is one, the reason, so the IDE and the command line show the same
 * words.
 */
#include "packaging/BuildReport.h"

namespace kvbuild {

const char* StepName(BuildStep step) {
  switch (step) {
    case BuildStep::VersionInfo: return "version info";
    case BuildStep::Bundle: return "bundle";
    // Not "runtime": "failed at runtime" reads as if the built application had failed.
    case BuildStep::Runtime: return "extraction";
    case BuildStep::VersionResource: return "version resource";
    case BuildStep::Icon: return "icon";
    case BuildStep::Bitmaps: return "bitmaps";
    case BuildStep::Payload: return "payload";
    case BuildStep::Snapshot: return "snapshot";
  }
  // Reached only for a value outside the enumeration, such as one cast from an integer.
  return "step";
}

std::string FailureText(const std::string& stepName, const std::string& path, const std::string& detail) {
  // The reason is appended only when present: step "icon", path "a.ico" and no detail give "Build
  // failed at icon: a.ico", and a detail "bad size" adds ": bad size".
  return "Build failed at " + stepName + ": " + path + (detail.empty() ? "" : ": " + detail);
}

std::string FailureText(const StepReport& report) {
  return FailureText(StepName(report.step), report.path, report.detail);
}

}  // namespace kvbuild
