#include "project/DocumentKinds.h"

#include <gtest/gtest.h>

// A row out of the codes' order would give one kind another's folder, editor and build role.
TEST(DocumentKinds, EveryStoredCodeFindsItsOwnRowAndNoOtherCodeFindsOne) {
  int rows = 0;
  for (const DocumentKind* kind = KindsBegin(); kind != KindsEnd(); ++kind, ++rows) {
    const DocumentKind* byCode = KindOfCode(rows);
    ASSERT_NE(byCode, nullptr) << rows;
    EXPECT_EQ(static_cast<int>(byCode->type), rows);
    EXPECT_EQ(&KindOf(byCode->type), byCode);
  }
  EXPECT_EQ(KindOfCode(-1), nullptr);
  EXPECT_EQ(KindOfCode(rows), nullptr);
}
