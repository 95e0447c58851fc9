/*
 * Checks the bit generator on its own and against PrbsChecker, which must accept its output from
 * the first bit on.
 */
#include "core/dsp/prbs_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/dsp/pattern_checks.h"

namespace corvalis {
namespace {

std::vector<uint8_t> Draw(PrbsRegister& Q, size_t count) {
  std::vector<uint8_t> bits;
  // An argument of 0 steps the register and returns the next bit; 1 resets it and returns a 0 that
  // is not part of the sequence.
  for (size_t i = 0; i < count; ++i) bits.push_back(GetPrbsBit(Q, 0));
  return bits;
}

TEST(PrbsSource, ResetSetsEveryStageAndTheSequenceBeginsAsDocumented) {
  PrbsRegister Q = {0, 1, 0, 1, 0, 0, 1, 0};
  EXPECT_EQ(GetPrbsBit(Q, 1), 0);
  EXPECT_EQ(Q, (PrbsRegister{1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(Draw(Q, 16), (std::vector<uint8_t>{1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1}));
}

TEST(PrbsSource, RunsThroughAll255NonZeroStatesWith128Ones) {
  PrbsRegister Q{};
  GetPrbsBit(Q, 1);
  const PrbsRegister start = Q;
  std::vector<PrbsRegister> seen;
  int ones = 0;
  for (int i = 0; i < 255; ++i) {
    seen.push_back(Q);
    ones += GetPrbsBit(Q, 0);
    // The 255th step has to return to the start, so it is left out here and checked after the
    // loop.
    if (i < 254) {
      EXPECT_NE(Q, start) << "back at the start after " << i + 1 << " steps";
    }
  }
  EXPECT_EQ(Q, start);
  EXPECT_EQ(ones, 128);
  // std::unique finds only neighbouring duplicates, so the states are sorted first.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

TEST(PrbsSource, TheViewersCheckerFindsNoErrorInItsOutput) {
  PrbsRegister Q{};
  GetPrbsBit(Q, 1);
  PrbsChecker checker;
  for (uint8_t bit : Draw(Q, 3 * 255)) EXPECT_FALSE(checker.Feed(bit));
}

}  // namespace
}  // namespace corvalis
