/*
 * A single check that an RValue takes up 16 bytes.
 */
#include <gtest/gtest.h>

#include "runner/core/value.h"

TEST(Value, Placeholder) { EXPECT_EQ(sizeof(RValue), 16u); }
