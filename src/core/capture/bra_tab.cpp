/*
 * Turns captured BRA blocks into label and cell texts and turns row texts back into indices. A row
 * text from DP0ListRows goes through ParseDP0Row and ResolveDP0Row to a selection, which
 * BraSelectedStream checks against the capture before a stream is used. Category rows make the
 * same round trip: BRAStatsRows writes them, BraCategoryOfRow reads the code back, and
 * BraCategoryBlock maps a position in that category to a block index. ScrollBarBlockCntStep joins
 * both paths and ends in Decode, which the two ShowBRABlock overloads share. No state is kept
 * between calls.
 */
#include "core/capture/bra_tab.h"

#include <algorithm>
#include <span>

#include "core/bra/bra_blocks.h"
#include "core/capture/command_lookup.h"
#include "core/capture/zel_capture.h"
#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

// Index 127 is the last an int8_t can hold; 128 would turn into -128, which BraSelectedStream
// takes as no selection.
constexpr size_t kMaxIndex = 128;  // indices are signed 8-bit

std::string Decimal(uint64_t value) { return Fmt("%llu", static_cast<unsigned long long>(value)); }

std::string Hex2(uint8_t value) { return Module1Module::CHex(value); }

// The stored byte is always shown, the computed one only when they differ: stored 0x12 against
// computed 0x34 reads "0x12 (Error: should be 0x34)" after the caption.
std::string CrcText(const std::string& caption, uint8_t stored, uint8_t computed) {
  std::string text = caption + "0x" + Hex2(stored);
  if (computed != stored) text += " (Error: should be 0x" + Hex2(computed) + ")";
  return text;
}

// Null for kBraAll as well as for unknown codes, because "all blocks" has no list of its own.
// Callers deal with kBraAll before they come here.
const std::vector<uint32_t>* CategoryList(const Stream& stream, uint8_t code) {
  switch (code) {
    case kBraIdle:
      return &stream.BRAIdle;
    case kBraWrite:
      return &stream.BRAWrite;
    case kBraRead:
      return &stream.BRARead;
    case kBraWriteBad:
      return &stream.BRAWriteBad;
    case kBraReadBad:
      return &stream.BRAReadBad;
    default:
      return nullptr;
  }
}

// Both CRCs are computed again from the header and data bytes given, so a mismatch shows up in the
// text without relying on any mark set earlier.
BraBlockTexts Decode(const std::array<uint8_t, 6>& header, uint8_t headerCRC, uint8_t headerResponse,
                     std::span<const uint8_t> data, uint8_t dataCRC, uint8_t footerResponse, uint64_t frame,
                     uint32_t blockIndex) {
  BraBlockTexts texts;
  // The index is widened before 1 is added, so 0xFFFFFFFF gives block 4294967296 instead of
  // wrapping to 0.
  texts.L_FrameID = "Block " + Decimal(uint64_t{blockIndex} + 1) + " in frame " + Decimal(frame);
  // The type is the top two bits of the first byte. Only type 3 is decoded: types 1 and 2 are
  // labelled Active but get the "n/a" fields and no data rows, as type 0 does.
  const uint8_t type = header[0] >> 6;
  texts.L_HeaderType = type != 0 ? "Header Type : Active" : "Header Type : Idle";
  if (type != 3) {
    texts.Fields = NotApplicableFieldTexts();
    return texts;
  }
  BraFieldTexts& f = texts.Fields;
  f.L_TargetDevice = "Target Device : " + Decimal((header[0] >> 2) & 0x0F);
  f.L_OpCode = (header[0] & 0x02) != 0 ? "BRA OpCode : Write" : "BRA OpCode : Read";
  // A nine-bit count with its high bit in bit 0 of the first byte: that bit set and a second byte
  // of 0x10 give 256 + 16 = 272. It is the header's claim; the rows below follow data.size(),
  // which may differ.
  f.L_NbrOfBytes = "Number of bytes : " + Decimal(uint64_t{header[0] & 1u} * 256 + header[1]);
  // Most significant byte first: 00 01 20 34 gives 0x00012034. The casts keep the shifts unsigned
  // for bytes of 0x80 and above.
  const uint32_t start = uint32_t{header[2]} << 24 | uint32_t{header[3]} << 16 | uint32_t{header[4]} << 8 | header[5];
  f.L_StartAddress = "Start Address : 0x" + HexDigits(start);
  f.L_HeaderCRC = CrcText("Header CRC : ", headerCRC, GetCRC(header));
  f.L_HeaderResponse = "Header Response : 0x" + Hex2(headerResponse) + BraResponseFlags(headerResponse, false);
  f.L_DataCRC = CrcText("Data CRC : ", dataCRC, GetCRC(data));
  // Rounds up to whole rows: 8 bytes take one row, 9 take two. Empty data is handled apart, since
  // size() - 1 would wrap; it still gets one row of blank cells.
  const size_t rows = data.empty() ? 1 : (data.size() - 1) / 8 + 1;
  texts.DataRows.assign(rows, {});
  for (size_t i = 0; i < data.size(); ++i) texts.DataRows[i / 8][i % 8] = "0x" + Hex2(data[i]);
  f.L_FooterResponse = "Footer Response : 0x" + Hex2(footerResponse) + BraResponseFlags(footerResponse, true);
  return texts;
}

}  // namespace

// The loop counters run over null devices and ports too, so the stored numbers stay true positions
// in the capture's vectors. A null stream entry still gets a row, but ResolveDP0Row answers none
// for it.
std::vector<Dp0Row> DP0ListRows(const ZelCapture& capture) {
  std::vector<Dp0Row> rows;
  const size_t slaves = std::min(capture.CapturedDevices.size(), kMaxIndex);
  for (size_t s = 0; s < slaves; ++s) {
    const auto& device = capture.CapturedDevices[s];
    if (!device) continue;
    const std::string prefix = "Slave " + Decimal(device->Address) + " (Ea=0x" + Hex2(device->SCP_DevID_0) +
                               Hex2(device->SCP_DevID_1) + Hex2(device->SCP_DevID_2) + Hex2(device->SCP_DevID_3) +
                               Hex2(device->SCP_DevID_4) + Hex2(device->SCP_DevID_5) + "), Stream ";
    const size_t ports = std::min(device->Ports.size(), kMaxIndex);
    for (size_t p = 0; p < ports; ++p) {
      const auto& port = device->Ports[p];
      if (!port || port->Number != 0) continue;
      const size_t streams = std::min(port->Streams.size(), kMaxIndex);
      for (size_t k = 0; k < streams; ++k) {
        rows.push_back(Dp0Row{prefix + Decimal(k), static_cast<int8_t>(s), static_cast<int8_t>(p),
                              static_cast<int8_t>(k)});
      }
    }
  }
  return rows;
}

// InStr counts from 1 and gives 0 for no match. In "Slave 3 (Ea=...", a is 1 and b is 9, so Mid
// takes the three characters from position 6, " 3 ". "Slave" holds no bracket, so b > a also means
// b >= a + 5 and the length cannot be negative.
std::optional<Dp0Name> ParseDP0Row(const std::string& text) {
  const int64_t a = InStr(text, "Slave");
  const int64_t b = InStr(text, "(");
  const int64_t c = InStr(text, "Stream");
  if (a == 0 || b <= a || c == 0) return std::nullopt;
  Dp0Name name;
  name.Address = static_cast<uint8_t>(LeadingInteger(Trim(Mid(text, a + 5, b - a - 5))) & 0xFF);
  // Only the low byte is kept and then read as signed: stream 200 becomes -56, which
  // BraSelectedStream refuses.
  name.StreamIndex = static_cast<int8_t>(static_cast<uint8_t>(LeadingInteger(Trim(Mid(text, c + 6))) & 0xFF));
  return name;
}

// The text holds the slave's address, not its index, hence the lookup. The port index needs no
// test of its own, because BraSelectedStream refuses a negative one along with a missing stream.
std::optional<BraSelection> ResolveDP0Row(const ZelCapture& capture, const std::string& text) {
  const std::optional<Dp0Name> name = ParseDP0Row(text);
  if (!name) return std::nullopt;
  BraSelection selection;
  selection.iBraSlaveID = GetSlaveID(capture, name->Address);
  if (selection.iBraSlaveID < 0) return std::nullopt;
  selection.iBraPortID = GetDataPortID(capture, selection.iBraSlaveID, 0);
  selection.iBraStreamID = name->StreamIndex;
  if (BraSelectedStream(capture, selection) == nullptr) return std::nullopt;
  return selection;
}

// Each level is tested for range and for a null entry before it is followed. The result points
// into the capture, which keeps ownership.
const Stream* BraSelectedStream(const ZelCapture& capture, const BraSelection& selection) {
  if (selection.iBraSlaveID < 0 || selection.iBraPortID < 0 || selection.iBraStreamID < 0) return nullptr;
  const auto s = static_cast<size_t>(selection.iBraSlaveID);
  if (s >= capture.CapturedDevices.size() || !capture.CapturedDevices[s]) return nullptr;
  const Device& device = *capture.CapturedDevices[s];
  const auto p = static_cast<size_t>(selection.iBraPortID);
  if (p >= device.Ports.size() || !device.Ports[p]) return nullptr;
  const DataPort& port = *device.Ports[p];
  const auto k = static_cast<size_t>(selection.iBraStreamID);
  if (k >= port.Streams.size()) return nullptr;
  return port.Streams[k].get();
}

Stream* BraSelectedStream(ZelCapture& capture, const BraSelection& selection) {
  // The cast to const selects the other overload; without it this function would call itself.
  // Dropping const again is allowed because the caller passed a modifiable capture.
  return const_cast<Stream*>(BraSelectedStream(static_cast<const ZelCapture&>(capture), selection));
}

BraFieldTexts NotApplicableFieldTexts() {
  // The texts are matched to the members by position, so their order must follow the declaration
  // of BraFieldTexts.
  return BraFieldTexts{"Target Device : n/a",   "BRA OpCode : n/a",      "Number of bytes : n/a",
                       "Start Address : n/a",   "Header CRC n/a",        "Header Response : n/a",
                       "Data CRC : n/a",        "Footer Response : n/a"};
}

BraClearedTexts ClearBRAControls() { return BraClearedTexts{"", "0/1", NotApplicableFieldTexts()}; }

// Flags are joined in bit order: 0x28 gives " (ACK + Result)" for a footer and " (ACK + NotReady)"
// for a header. Bits outside these three add no text.
std::string BraResponseFlags(uint8_t response, bool footer) {
  std::vector<std::string> flags;
  if ((response & 0x08) != 0) flags.push_back("ACK");
  if ((response & 0x10) != 0) flags.push_back("NAK");
  if ((response & 0x20) != 0) flags.push_back(footer ? "Result" : "NotReady");
  if (flags.empty()) return " ";
  std::string text = " (";
  for (size_t k = 0; k < flags.size(); ++k) text += (k > 0 ? " + " : "") + flags[k];
  return text + ")";
}

BraBlockTexts ShowBRABlock(const BraBlockView& block, uint32_t blockIndex) {
  return Decode(block.Header(), block.HeaderCRC(), block.HeaderResponse(), block.DataBytes, block.DataCRC(),
                block.FooterResponse(), block.Frame(), blockIndex);
}

BraBlockTexts ShowBRABlock(const BRABlock& block, uint32_t blockIndex) {
  return Decode(block.Header, block.HeaderCRC, block.HeaderResponse, block.DataBytes, block.DataCRC,
                block.FooterResponse, static_cast<uint64_t>(block.Frame), blockIndex);
}

std::vector<std::string> BRAStatsRows(const Stream& stream) {
  std::vector<std::string> rows{"All (" + Decimal(BraBlockCount(stream)) + ")"};
  // BraCategoryOfRow finds the category by these words, so both tables must change together. A
  // row's position is not its code: with only good reads present, their row is number 1 while
  // kBraRead is 3.
  const std::pair<const char*, const std::vector<uint32_t>*> others[] = {
      {"Idle (", &stream.BRAIdle},
      {"Active, Write (", &stream.BRAWrite},
      {"Active, Read (", &stream.BRARead},
      {"Active, bad Write (", &stream.BRAWriteBad},
      {"Active, bad Read (", &stream.BRAReadBad},
  };
  for (const auto& [prefix, list] : others) {
    if (!list->empty()) rows.push_back(prefix + Decimal(list->size()) + ")");
  }
  return rows;
}

std::optional<uint8_t> BraCategoryOfRow(const std::string& text) {
  const std::string upper = Upper(text);
  const std::pair<const char*, uint8_t> keys[] = {
      {"ALL", kBraAll},        {"IDLE", kBraIdle},
      {"ACTIVE, WRITE", kBraWrite}, {"ACTIVE, READ", kBraRead},
      {"ACTIVE, BAD WRITE", kBraWriteBad}, {"ACTIVE, BAD READ", kBraReadBad},
  };
  // The first key found wins, so a text containing "all" anywhere counts as kBraAll. The comma in
  // the keys keeps "ACTIVE, WRITE" from matching a "bad Write" row.
  for (const auto& [key, code] : keys) {
    if (InStr(upper, key) > 0) return code;
  }
  return std::nullopt;
}

size_t BraCategoryCount(const Stream& stream, uint8_t code) {
  if (code == kBraAll) return BraBlockCount(stream);
  const std::vector<uint32_t>* list = CategoryList(stream, code);
  return list ? list->size() : 0;
}

std::optional<uint64_t> BraCategoryBlock(const Stream& stream, uint8_t code, uint64_t position) {
  if (code == kBraAll) {
    if (position < BraBlockCount(stream)) return position;
    return std::nullopt;
  }
  const std::vector<uint32_t>* list = CategoryList(stream, code);
  if (list == nullptr || position >= list->size()) return std::nullopt;
  const uint64_t block = (*list)[static_cast<size_t>(position)];
  // An index taken from a list is also held against the block count, because ScrollBarBlockCntStep
  // passes the result straight to BraBlockAt.
  if (block >= BraBlockCount(stream)) return std::nullopt;
  return block;
}

BraBrowse PopBRAStatsChange(const Stream& stream, uint8_t code) {
  BraBrowse browse;
  browse.iBraShow = code;
  const size_t count = BraCategoryCount(stream, code);
  browse.BlockIndex = BraCategoryBlock(stream, code, 0);
  // A category whose first entry names no existing block is treated like an empty one, even though
  // its count is not 0.
  if (count == 0 || !browse.BlockIndex) {
    browse.L_BlockCnt = "0/0";
    browse.BlockIndex.reset();
    return browse;
  }
  // Scroll positions start at 0 while the counter starts at 1: five blocks give a maximum of 4 and
  // the text "1/5".
  browse.Maximum = static_cast<int64_t>(count) - 1;
  browse.Enabled = true;
  browse.L_BlockCnt = "1/" + Decimal(count);
  return browse;
}

// `value` is a position within the category, not a block index. With a write list of {3, 9}, value
// 1 gives the counter "2/2", BlockIndex 9 and a label starting "Block 10".
std::optional<BraScrollStep> ScrollBarBlockCntStep(const ZelCapture& capture, const BraSelection& selection,
                                                   uint8_t iBraShow, int64_t value) {
  const Stream* stream = BraSelectedStream(capture, selection);
  if (stream == nullptr || value < 0) return std::nullopt;
  const std::optional<uint64_t> block = BraCategoryBlock(*stream, iBraShow, static_cast<uint64_t>(value));
  if (!block) return std::nullopt;
  BraScrollStep step;
  step.L_BlockCnt = Decimal(static_cast<uint64_t>(value) + 1) + "/" + Decimal(BraCategoryCount(*stream, iBraShow));
  step.BlockIndex = *block;
  const BraBlockView view = BraBlockAt(*stream, static_cast<size_t>(*block));
  step.Block = ShowBRABlock(view, static_cast<uint32_t>(*block));
  step.iFrameID = view.Frame();
  return step;
}

}  // namespace corvalis
