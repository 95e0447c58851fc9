/*
 * Turns a bus address or port number into the list of slaves or ports it reaches, and works out
 * port timing from a packed frame shape. The checks loop over these lists, so an empty one means
 * the event touches nothing. The forms returning a vector wrap those that fill `out`.
 */
#include "core/checker/targets.h"

#include "core/model/module1.h"

namespace corvalis {

void BuildSlaveTargets(int64_t address, const SlaveTableRows& table, std::vector<int64_t>& out) {
  out.clear();
  if (address < 0) return;
  if (address < kCheckerSlaves) {
    if (table[0][static_cast<size_t>(address)] == 1) out.push_back(address);
    return;
  }
  size_t row = 0;
  if (address == 15) {
    row = 0;
  } else if (address == 12) {
    row = 1;
  } else if (address == 13) {
    row = 2;
  } else {
    return;
  }
  // Slave 0 never belongs to a group or to the broadcast.
  for (size_t slave = 1; slave < static_cast<size_t>(kCheckerSlaves); ++slave) {
    if (table[row][slave] == 1) out.push_back(static_cast<int64_t>(slave));
  }
}

std::vector<int64_t> BuildSlaveTargets(int64_t address, const SlaveTableRows& table) {
  std::vector<int64_t> out;
  BuildSlaveTargets(address, table, out);
  return out;
}

// A port other than 15 is returned without looking at `known` or its range, so callers that index
// tables with it check the range first.
void BuildPortTargets(int64_t slave, int64_t port, const SlavePortTable& known, std::vector<int64_t>& out) {
  out.clear();
  if (port != 15) {
    out.push_back(port);
    return;
  }
  if (slave < 0 || slave >= kCheckerSlaves) return;
  const auto& row = known[static_cast<size_t>(slave)];
  for (size_t p = 0; p < static_cast<size_t>(kCheckerPorts); ++p) {
    if (row[p] == 1) out.push_back(static_cast<int64_t>(p));
  }
}

std::vector<int64_t> BuildPortTargets(int64_t slave, int64_t port, const SlavePortTable& known) {
  std::vector<int64_t> out;
  BuildPortTargets(slave, port, known, out);
  return out;
}

// With 96 bit slots per frame and an interval of 64, the gcd is 32 and the result 64 / 32 = 2: the
// pattern realigns after 192 slots.
int64_t GetPortSSP(int64_t interval, int64_t frameCtrl) {
  if (interval < 1) return 0;
  const int64_t rows = Module1Module::GetRows(frameCtrl / 8);
  const int64_t columns = Module1Module::GetColumns(frameCtrl & 7);
  const int64_t divisor = Module1Module::PGCD(rows * columns, interval);
  if (divisor <= 0) return 0;
  return interval / divisor;
}

int64_t LastColumnIndex(int64_t frameCtrl) {
  return 2 * (frameCtrl & 7) + 1;
}

}  // namespace corvalis
