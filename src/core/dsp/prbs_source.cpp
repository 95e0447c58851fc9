#include "core/dsp/prbs_source.h"

namespace corvalis {

uint8_t GetPrbsBit(PrbsRegister& Q, uint8_t reset) {
  if (reset != 0) {
    Q.fill(1);
    return 0;
  }
  const uint8_t out = Q[7] & 1;
  // The new state is formed whole before it replaces the old one.
  const PrbsRegister next = {out,  Q[0], static_cast<uint8_t>(Q[1] ^ out), static_cast<uint8_t>(Q[2] ^ out),
                             Q[3], Q[4], static_cast<uint8_t>(Q[5] ^ out), Q[6]};
  Q = next;
  return out;
}

}  // namespace corvalis
