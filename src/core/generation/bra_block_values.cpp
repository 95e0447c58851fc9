/*
 * Turns one BRA block into the texts of a panel and writes test edits back into it.
 * RefreshBRAValue only reads the block and decodes its header bytes; the three edit functions find
 * their block through page.iBlockID and change one byte of it through Store. Both BlockAt
 * overloads give null for an index outside the list, and each caller checks for that before it
 * touches the block. An edit does not touch the panel, so RefreshBRAValue has to run again to show
 * the new value.
 */
#include "core/generation/bra_block_values.h"

#include <memory>

#include "core/bra/bra_blocks.h"
#include "core/model/bra_records.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

BRABlock* BlockAt(Module1Module& module1, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(module1.BRABlocks.size())) return nullptr;
  return module1.BRABlocks[static_cast<size_t>(index)].get();
}

const BRABlock* BlockAt(const Module1Module& module1, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(module1.BRABlocks.size())) return nullptr;
  return module1.BRABlocks[static_cast<size_t>(index)].get();
}

// Stores `value` into `target`; true (and the page marked as edited) when
// the block changed.
bool Store(BraBlockPage& page, uint8_t& target, uint8_t value) {
  if (target == value) return false;
  target = value;
  page.flgBlocksWereEdited = 1;
  return true;
}

}  // namespace

std::string ByteText(uint8_t value) {
  return "0x" + Module1Module::CHex(value);
}

std::string ByteErrorText(uint8_t value) {
  return "(Err)" + ByteText(value);
}

std::string AddressText(uint32_t address) {
  return "0x" + HexDigits(address);
}

void RefreshBRAValue(BraValuePanel& panel, const Module1Module& module1, int64_t index) {
  panel.dataRows.clear();
  const BRABlock* block = BlockAt(module1, index);
  if (block == nullptr) return;
  const auto& h = block->Header;
  // The top two bits of the first header byte are the type. With h[0] = 0xC7 and h[1] = 0x04 the
  // type is 3, the device 1, the opcode Write and the byte count 256 + 4 = 260.
  const int type = h[0] >> 6;
  panel.headerType = type != 0 ? "Active" : "Idle";
  if (type != 3) {
    panel.targetDevice = panel.opcode = panel.nbrOfBytes = panel.startAddress = "n/a";
    panel.headerCRC = panel.dataCRC = "n/a";
    return;
  }
  panel.targetDevice = std::to_string((h[0] >> 2) & 0x0F);
  const bool write = (h[0] & 2) != 0;
  panel.opcode = write ? "Write" : "Read";
  panel.footerEnabled = !write;
  panel.corruptDataEnabled = write;
  // Lasts only when the stored response lies beyond the popup's rows; otherwise the end of the
  // function overwrites it. A read with such a response keeps the row shown before.
  if (write) panel.footerRow = 0;
  panel.nbrOfBytes = std::to_string((h[0] & 1) * 256 + h[1]);
  const uint32_t address = (uint32_t{h[2]} << 24) | (uint32_t{h[3]} << 16) | (uint32_t{h[4]} << 8) | h[5];
  panel.startAddress = AddressText(address);
  panel.headerCRC =
      block->HeaderCRC == GetCRC(h) ? ByteText(block->HeaderCRC) : ByteErrorText(block->HeaderCRC);
  // A read never shows a data CRC error, whatever CRC it stores.
  const bool dataError = write && block->DataCRC != GetCRC(block->DataBytes);
  panel.dataCRC = dataError ? ByteErrorText(block->DataCRC) : ByteText(block->DataCRC);

  const size_t count = block->DataBytes.size();
  // Ten bytes take one row and eleven take two. No bytes give one empty row, and the test for 0
  // keeps count - 1 from wrapping.
  panel.dataRows.resize(count == 0 ? 1 : (count - 1) / 10 + 1);
  for (size_t i = 0; i < count; ++i) panel.dataRows[i / 10][i % 10] = ByteText(block->DataBytes[i]);
  const int64_t footer = block->FooterResponse / 8;
  if (footer < static_cast<int64_t>(kFooterResponseRows.size())) panel.footerRow = footer;
}

bool CorruptHeaderCRC(BraBlockPage& page, Module1Module& module1, bool checked) {
  BRABlock* block = BlockAt(module1, page.iBlockID);
  if (block == nullptr) return false;
  // Inverting works on the stored byte (0x3A becomes 0xC5), so it changes the block each time and
  // sets the edited flag; computing again sets the flag only when the CRC differs.
  Store(page, block->HeaderCRC,
        checked ? static_cast<uint8_t>(block->HeaderCRC ^ 0xFF) : GetCRC(block->Header));
  return true;
}

bool CorruptDataCRC(BraBlockPage& page, Module1Module& module1, bool checked) {
  BRABlock* block = BlockAt(module1, page.iBlockID);
  if (block == nullptr) return false;
  Store(page, block->DataCRC,
        checked ? static_cast<uint8_t>(block->DataCRC ^ 0xFF) : GetCRC(block->DataBytes));
  return true;
}

bool SetFooterResponse(BraBlockPage& page, Module1Module& module1, int64_t row) {
  BRABlock* block = BlockAt(module1, page.iBlockID);
  if (block == nullptr || row < 0 || row >= static_cast<int64_t>(kFooterResponseRows.size())) return false;
  Store(page, block->FooterResponse, static_cast<uint8_t>(row * 8));
  return true;
}

}  // namespace corvalis
