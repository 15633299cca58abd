/*
 * Checks that RecordFailure keeps a code over 0 and that a later code replaces it. PendingCode is
 * then reset for other tests.
 */
#include "textio/pending_code.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordFailure, LaterFailureReplacesEarlierAndZeroKeeps) {
  PendingCode = 0;
  RecordFailure(5);
  RecordFailure(0);
  EXPECT_EQ(PendingCode, 5);
  RecordFailure(112);
  EXPECT_EQ(PendingCode, 112);
  PendingCode = 0;
}

}  // namespace
