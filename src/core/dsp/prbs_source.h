// The source of the PRBS test pattern that the stream data files carry: an
// eight-stage Galois register for x^8 + x^6 + x^3 + x^2 + 1. From the
// all-ones start it runs through all 255 non-zero states and gives
// 1100 1000 1000 1101 ... ; PrbsChecker (pattern_checks.h) checks the same
// sequence in the same bit order.
#pragma once

#include <array>
#include <cstdint>

namespace corvalis {

// The register Q: stages Q(0) to Q(7), each 0 or 1.
using PrbsRegister = std::array<uint8_t, 8>;

// With reset 1: sets every stage to 1 and returns 0. With reset 0: returns the
// next bit (the old Q(7)) and advances the register one step, feeding that bit
// back into stages 0, 2, 3 and 6.
uint8_t GetPrbsBit(PrbsRegister& Q, uint8_t reset);

}  // namespace corvalis
