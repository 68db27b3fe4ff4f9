/*
 * Collects a build's step reports as it runs: each report becomes one line of the log text, and
 * the first failed report is kept for the failure messages.
 */
#include "app/frame/BuildLog.h"

namespace kvframe {

namespace {

std::string Described(const kvbuild::StepReport& report) {
  return report.path + (report.detail.empty() ? "" : ": " + report.detail);
}

}  // namespace

void BuildLog::OnStep(const kvbuild::StepReport& report) {
  // Succeeded steps get no word, so a line reads "STEP: path" or "STEP: FAILED path: detail".
  const char* outcome = report.outcome == kvbuild::StepOutcome::Failed    ? "FAILED "
                        : report.outcome == kvbuild::StepOutcome::Skipped ? "skipped "
                                                                          : "";
  text += std::string(kvbuild::StepName(report.step)) + ": " + outcome + Described(report) + "\r\n";
  // Later failures are logged as lines but do not replace the one kept.
  if (report.outcome == kvbuild::StepOutcome::Failed && !failedAt) failedAt = report;
}

std::string BuildLog::failureText() const {
  return failedAt ? kvbuild::FailureText(*failedAt) : std::string();
}

std::string BuildLog::failureHeadline() const {
  return failedAt ? std::string("Build failed at ") + kvbuild::StepName(failedAt->step) + "." : std::string();
}

}  // namespace kvframe
