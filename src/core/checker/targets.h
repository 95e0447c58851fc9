// What a bus address and a data port reach, and the stream-synchronisation
// granularity of a port: the helpers that the protocol checker's event checks
// share. None of them has side effects; each reads only its arguments.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace corvalis {

// Size of the checker's bus model.
inline constexpr int64_t kCheckerSlaves = 12;  // slave addresses 0 to 11
inline constexpr int64_t kCheckerPorts = 16;   // data ports 0 to 15
inline constexpr int64_t kCheckerBanks = 3;    // register banks 0 and 1, and a third slot 2
inline constexpr int64_t kCheckerGroupRows = 4;

// Rows of the slave table by slave address: row 0 the address is assigned,
// row 1 member of group 1 (bus address 12), row 2 member of group 2 (bus
// address 13), row 3 group id 3 (written, never read).
using SlaveTableRows = std::array<std::array<int64_t, kCheckerSlaves>, kCheckerGroupRows>;
// One value per slave and data port.
using SlavePortTable = std::array<std::array<int64_t, kCheckerPorts>, kCheckerSlaves>;

// Slaves that an event sent to bus `address` reaches, in ascending order:
// 0 to 11 that slave when row 0 marks it assigned; 12 and 13 the slaves 1 to
// 11 of group 1 or 2; 15 every assigned slave 1 to 11; any other address
// (14, 16 and above, negative) nobody.
std::vector<int64_t> BuildSlaveTargets(int64_t address, const SlaveTableRows& table);
// The same into `out` (emptied first), for callers that reuse one list.
void BuildSlaveTargets(int64_t address, const SlaveTableRows& table, std::vector<int64_t>& out);

// Ports of `slave` that an access to data port `port` reaches, in ascending
// order: port 15 stands for every port 0 to 15 whose `known` entry is 1 (an
// empty list for a slave outside 0 to 11); any other port stands for itself.
std::vector<int64_t> BuildPortTargets(int64_t slave, int64_t port, const SlavePortTable& known);
void BuildPortTargets(int64_t slave, int64_t port, const SlavePortTable& known, std::vector<int64_t>& out);

// Frames after which a pattern repeating every `interval` bit slots lines up
// with the start of a frame of frame-control value `frameCtrl` (row-control
// code x 8 + column-control code) again: interval / gcd(rows x columns,
// interval). Defined for an interval of 1 or more; 0 for any other.
int64_t GetPortSSP(int64_t interval, int64_t frameCtrl);

// Index of the last column of a frame-control value: 2 x (value AND 7) + 1.
int64_t LastColumnIndex(int64_t frameCtrl);

}  // namespace corvalis
