#include "project/FileNameRule.h"

#include <gtest/gtest.h>

// Names Windows would take for a device or change by dropping their last character are
// refused with the reason; names that merely look like them are not.
TEST(FileNameRule, DevicesAndTrailingDotsOrSpacesAreRefusedWithTheReason) {
  const std::string device = "for a device. Please try a different name.";
  const std::string trailing = "Windows removes a dot or a space at the end of a name. Please try a different name.";
  const struct {
    const char* name;
    std::string reasonEnd;  // empty when the name is accepted
  } cases[] = {
      {"CON", "Windows reserves CON " + device},
      {"nul", "Windows reserves NUL " + device},
      {"Com1.js", "Windows reserves COM1 " + device},
      {"lpt9.win", "Windows reserves LPT9 " + device},
      {"aux .js", "Windows reserves AUX " + device},
      {"prn.tar.gz", "Windows reserves PRN " + device},
      {"conin$", "Windows reserves CONIN$ " + device},
      {"Demo.", trailing},
      {"Demo ", trailing},
      {"util.js.", trailing},
      {"COM0", ""},
      {"COM10", ""},
      {"console.js", ""},
      {"nul_x.js", ""},
      {"LPT", ""},
      {"a..js", ""},
      {" leading", ""},
  };
  for (const auto& c : cases) {
    const std::string refusal = kvnames::Refusal(c.name);
    if (c.reasonEnd.empty()) {
      EXPECT_EQ(refusal, "") << c.name;
    } else {
      EXPECT_EQ(refusal, "The name \"" + std::string(c.name) + "\" cannot be used: " + c.reasonEnd) << c.name;
    }
  }
}
