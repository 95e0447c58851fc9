#pragma once

namespace corvalis {

// One BRA block built from a packet file or found in a capture. The fields come
// with the BRA engine and the capture analysis; until then the record only lets
// streams hold arrays of blocks.
struct BRABlock {};

// One BRA transaction of a packet. The fields come with the BRA engine.
struct BRA {};

// One captured register access of a bus device. The fields come with the
// capture analysis; until then the record only lets devices hold arrays of
// accesses.
struct ZELRegister {};

}  // namespace corvalis
