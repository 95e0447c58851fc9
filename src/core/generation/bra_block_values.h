// The value panel of the BRA Blocks page: the fields of one block as texts
// (header labels, data bytes ten to a row, the footer-response popup and
// what is enabled), and the test edits that change a block so that its bit
// image carries a wrong CRC or a chosen footer response.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/generation/bra_block_page.h"

namespace corvalis {

struct BRABlock;
struct Module1Module;

// Rows of the footer-response popup; the block stores row x 8.
inline constexpr std::array<const char*, 4> kFooterResponseRows{"None", "ACK", "NAK", "ACK+NAK"};

// What the panel shows. A new panel has shown no block: its labels are empty,
// so that nothing looks like a block before one is shown.
struct BraValuePanel {
  std::string headerType;    // L_HeaderType
  std::string targetDevice;  // L_TargetDevice
  std::string opcode;        // L_BRA_Opcode
  std::string nbrOfBytes;    // L_NbrOfBytes
  std::string startAddress;  // L_StartAddress
  std::string headerCRC;     // L_HeaderCRC
  std::string dataCRC;       // L_DataCRC
  // ListboxData: ten cells a row, empty cells "".
  std::vector<std::array<std::string, 10>> dataRows;
  int64_t footerRow = 0;  // selected row of PopFooterResponse
  bool footerEnabled = false;
  bool corruptDataEnabled = true;  // CB_CorruptDataCRC
};

// "0x" and two upper-case hexadecimal digits; "(Err)0x" and the digits.
std::string ByteText(uint8_t value);
std::string ByteErrorText(uint8_t value);
// "0x" and the address in upper-case hexadecimal without leading zeros.
std::string AddressText(uint32_t address);

// Fills the panel from block `index` of the blocks. An idle or partly typed
// header (type not 3) shows "Idle" or "Active" and "n/a" in the six other
// labels, no data rows, and leaves the popup and the data-CRC box as they
// were. An index outside the blocks (or an empty block list) only empties the
// data rows: the labels, the popup and the data-CRC box keep what they show,
// the texts of the block shown before or none when no block was shown.
void RefreshBRAValue(BraValuePanel& panel, const Module1Module& module1, int64_t index);

// The test edits on block iBlockID. Each returns whether it acted (an index
// outside the blocks changes nothing); a change of the block sets the page's
// edited flag.
// Checked: the header CRC with every bit inverted; cleared: computed again.
bool CorruptHeaderCRC(BraBlockPage& page, Module1Module& module1, bool checked);
// The same on the data CRC and the data bytes.
bool CorruptDataCRC(BraBlockPage& page, Module1Module& module1, bool checked);
// Footer response := popup row x 8 (rows 0 to 3).
bool SetFooterResponse(BraBlockPage& page, Module1Module& module1, int64_t row);

}  // namespace corvalis
