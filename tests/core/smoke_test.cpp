#include <gtest/gtest.h>
#include "core/action.h"
TEST(Smoke, Core) { CAction a(CUtf8String("X"), CUtf8String("")); EXPECT_EQ(a.BuildUrl().GetLength(), 1); }
