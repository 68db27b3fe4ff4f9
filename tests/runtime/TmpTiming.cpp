/*
 * Runs the script file named by TJS in a default harness and prints its console lines.
 */
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include "tests/runtime/ScriptHarness.h"
TEST(Tmp, Timing) {
  std::ifstream in(getenv("TJS")); std::stringstream ss; ss << in.rdbuf();
  kvtest::ScriptHarness s; ASSERT_TRUE(s.Run(ss.str())) << s.Error();
  for (auto& l : s.Lines()) printf("%s\n", l.c_str());
}
