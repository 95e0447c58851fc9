/*
 * Builds the texts and colours of command-list rows from the frames of a FrameStore, and decides
 * which frames the filtered list holds. CommandListRowOf fills a whole row and CommandListCell a
 * single cell by the same rules, so a change to one belongs in the other too. ExamineFrames
 * carries a FilterState from call to call, which lets a growing capture be filtered in pieces. The
 * remaining functions are plain arithmetic on list positions and load counts.
 */
#include "core/capture/command_list_rows.h"

#include <algorithm>

#include "core/capture/cmd_event.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

const std::array<std::string, kCommandListColumnCount>& CommandListHeadingTexts() {
  static const std::array<std::string, kCommandListColumnCount> kHeadings = {
      "Frame ID", "GPI", "Err", "SSP", "R", "N", "A", "CMD", "Parameters"};
  return kHeadings;
}

std::string CommandListName(uint8_t code) {
  switch (code) {
    case CmdEvent::kPing:
      return "PING";
    case CmdEvent::kRead:
      return "READ";
    case CmdEvent::kWrite:
      return "WRITE";
    default:
      return "RSVD";
  }
}

namespace {

// The command of a frame from its control word alone: the reader's field,
// readable while the load runs (Type, which the analysis sets, is not used).
CmdEvent DecodedCommand(const FrameStore& frames, uint64_t frame) {
  CmdEvent command;
  command.Decode(frames.iCmd(frame));
  return command;
}

std::string Mark(bool set, const char* text) {
  return set ? std::string(text) : std::string();
}

// The GPI cell: empty when the capture file no longer holds the frame's record.
std::string GpiCell(const FrameStore& frames, uint64_t frame, bool* fileShortened) {
  const std::optional<uint8_t> gpi = frames.GPI(frame);
  if (!gpi) {
    // The flag is set here and otherwise left alone, so the caller clears it first and can pass
    // the same flag through many rows.
    if (fileShortened != nullptr) *fileShortened = true;
    return {};
  }
  return "0x" + Module1Module::CHex(*gpi);
}

}  // namespace

CommandListRow CommandListRowOf(const CaptureView& view, uint64_t frame, bool* fileShortened) {
  CommandListRow row;
  if (!view.Has(frame)) return row;
  const FrameStore& frames = view.Capture->Frames;
  const CmdEvent command = DecodedCommand(frames, frame);
  row[0] = std::to_string(frame);
  row[1] = GpiCell(frames, frame, fileShortened);
  if (view.Analysed) {
    row[2] = Mark(frames.Error(frame) != 0, "Err");
    row[3] = Mark(frames.SSP(frame) != 0, "SSP");
  }
  row[4] = Mark(command.PREQ != 0, "R");
  row[5] = Mark(command.NAK != 0, "N");
  row[6] = Mark(command.ACK != 0, "A");
  row[7] = CommandListName(command.Code);
  row[8] = command.SummaryCMD();
  return row;
}

std::string CommandListCell(const CaptureView& view, uint64_t frame, int column, bool* fileShortened) {
  if (column < 0 || column >= kCommandListColumnCount || !view.Has(frame)) return {};
  const FrameStore& frames = view.Capture->Frames;
  switch (static_cast<CommandListColumn>(column)) {
    case CommandListColumn::kFrameID:
      return std::to_string(frame);
    case CommandListColumn::kGPI:
      return GpiCell(frames, frame, fileShortened);
    case CommandListColumn::kErr:
      return Mark(view.Analysed && frames.Error(frame) != 0, "Err");
    case CommandListColumn::kSSP:
      return Mark(view.Analysed && frames.SSP(frame) != 0, "SSP");
    default:
      break;
  }
  // Columns 4 to 8 need the decoded command; the cases above return before this work is spent.
  const CmdEvent command = DecodedCommand(frames, frame);
  switch (static_cast<CommandListColumn>(column)) {
    case CommandListColumn::kR:
      return Mark(command.PREQ != 0, "R");
    case CommandListColumn::kN:
      return Mark(command.NAK != 0, "N");
    case CommandListColumn::kA:
      return Mark(command.ACK != 0, "A");
    case CommandListColumn::kCMD:
      return CommandListName(command.Code);
    default:
      return command.SummaryCMD();
  }
}

namespace {

void AppendDecimal(std::string& out, uint64_t value) {
  // Twenty digits hold the largest uint64_t, 18446744073709551615. They are produced lowest first
  // and copied out backwards.
  char digits[20];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out += digits[--n];
}

// `count` upper-case hexadecimal digits of `value`.
void AppendHex(std::string& out, uint64_t value, int count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Digits above `count` are dropped, so the caller must ask for enough of them.
  for (int k = count - 1; k >= 0; --k) out += kDigits[(value >> (4 * k)) & 0xF];
}

// The digits Module1Module::CHex gives: no leading zeros, an even count.
void AppendEvenHex(std::string& out, uint64_t value) {
  // The bound of 16 digits keeps the shift below 64 bits. For 0x1A3 the loop stops at 3 and the
  // odd count is rounded up, giving "01A3"; 0 gives "00".
  int count = 1;
  while (count < 16 && (value >> (4 * count)) != 0) ++count;
  AppendHex(out, value, count + count % 2);
}

}  // namespace

void AppendSummaryCMD(std::string& out, const CmdEvent& command, bool parentheses, bool upperCase) {
  const char* hex = upperCase ? "0X" : "0x";
  const std::array<uint32_t, 5>& p = command.ParameterData;
  if (parentheses) out += '(';
  if (command.Code == CmdEvent::kRead || command.Code == CmdEvent::kWrite) {
    out += "SA=";
    AppendDecimal(out, p[0]);
    out += ", RA=";
    out += hex;
    // As CHex16: at least four digits.
    if (p[1] <= 0xFF) {
      AppendHex(out, p[1], 4);
    } else {
      // Above 0xFF the even count is already at least four: 0x123 gives "0123" and 0x12345 gives
      // "012345".
      AppendEvenHex(out, p[1]);
    }
    out += ", D=";
    out += hex;
    AppendEvenHex(out, p[2]);
  } else if (command.Code == CmdEvent::kPing) {
    out += "SSP=";
    AppendDecimal(out, p[0]);
    out += ", BREQ=";
    AppendDecimal(out, p[1]);
    out += ", BREL=";
    AppendDecimal(out, p[2]);
    // p[3] packs two bits per value with S0 lowest, and S11 is written first. With p[3] = 9,
    // binary 1001, the text ends in "S1=2, S0=1".
    for (int n = 11; n >= 0; --n) {
      out += ", S";
      AppendDecimal(out, static_cast<uint64_t>(n));
      out += '=';
      out += static_cast<char>('0' + ((p[3] >> (2 * n)) & 3));
    }
  } else {
    out += upperCase ? "RESERVED1=" : "Reserved1=";
    out += hex;
    AppendHex(out, p[0], 8);
    out += upperCase ? ", RESERVED2=" : ", Reserved2=";
    out += hex;
    AppendEvenHex(out, p[1]);
  }
  if (parentheses) out += ')';
}

std::optional<uint32_t> CommandListTextColor(int column, const std::string& text) {
  switch (column) {
    case static_cast<int>(CommandListColumn::kErr):
      return kColorErr;
    case static_cast<int>(CommandListColumn::kSSP):
      return kColorSSP;
    case static_cast<int>(CommandListColumn::kR):
      return kColorPREQ;
    case static_cast<int>(CommandListColumn::kN):
      return kColorNAK;
    case static_cast<int>(CommandListColumn::kA):
      return kColorACK;
    case static_cast<int>(CommandListColumn::kCMD): {
      // The text is folded to upper case first, so "read" gets the colour of "READ"; a text that
      // is none of the four names keeps the default colour.
      const std::string name = Upper(text);
      if (name == "READ") return kColorRead;
      if (name == "WRITE") return kColorWrite;
      if (name == "PING") return kColorPing;
      if (name == "RSVD") return kColorReserved;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// Compares each word with that of the frame directly before it, not with the last selected one:
// words A, A, B, A select frames 0, 2 and 3 when A and B differ under the masks of both. Frame 0
// of a fresh state is compared with kNoControlWord, so it is selected unless all its masked bits
// are set.
uint64_t ExamineFrames(const FrameStore& frames, uint64_t end, FilterState& state,
                       std::vector<uint32_t>& iFilteredID) {
  uint64_t added = 0;
  uint64_t previous = state.iCWOld;
  for (uint64_t k = state.iLastUsedFrame; k < end; ++k) {
    const uint64_t word = frames.iCmd(k);
    if (CommandChanged(word, previous)) {
      iFilteredID.push_back(static_cast<uint32_t>(k));
      ++added;
    }
    previous = word;
  }
  // An end below the state must not move it back, or a later call would append the frames between
  // a second time.
  if (end > state.iLastUsedFrame) {
    state.iLastUsedFrame = end;
    state.iCWOld = previous;
  }
  return added;
}

uint64_t ExamineFrames(const FrameStore& frames, uint64_t end, uint64_t& iCWOld, int64_t& iLastUsedFrame,
                       std::vector<uint32_t>& iFilteredID) {
  // Works on a copy of the two fields and writes both back afterwards, which also replaces a
  // negative iLastUsedFrame by 0 or more.
  FilterState state{iLastUsedFrame > 0 ? static_cast<uint64_t>(iLastUsedFrame) : 0, iCWOld};
  const uint64_t added = ExamineFrames(frames, end, state, iFilteredID);
  iCWOld = state.iCWOld;
  iLastUsedFrame = static_cast<int64_t>(state.iLastUsedFrame);
  return added;
}

std::vector<uint32_t> FilteredSelection(const FrameStore& frames, uint64_t end) {
  std::vector<uint32_t> selection;
  FilterState state;
  ExamineFrames(frames, end, state, selection);
  return selection;
}

int64_t FullListRowCount(int64_t listHeight, int64_t rowHeight) {
  if (rowHeight <= 0 || listHeight <= 0) return 0;
  // A list of 400 pixels with rows of 20 gives 20 - 2 + 1 = 19. A list lower than one row would
  // give -1, which is raised to 0.
  return std::max<int64_t>(listHeight / rowHeight - 2 + 1, 0);
}

std::optional<uint64_t> FullListFrame(int64_t iFullFrameIndex, int64_t row, uint64_t frameCount) {
  if (iFullFrameIndex < 0 || row < 0) return std::nullopt;
  const uint64_t frame = static_cast<uint64_t>(iFullFrameIndex) + static_cast<uint64_t>(row);
  if (frame >= frameCount) return std::nullopt;
  return frame;
}

int64_t FullListIndexAfterWheel(int64_t iFullFrameIndex, int64_t delta, uint64_t frameCount) {
  if (frameCount == 0) return 0;
  const int64_t last = static_cast<int64_t>(frameCount - 1);
  // Saturating: a huge delta cannot overflow.
  int64_t index = iFullFrameIndex;
  if (delta > 0) {
    // Compares delta with the room left instead of adding first. With last = 99 and index = 90, a
    // delta of 20 exceeds 9 and gives 99.
    index = delta > last - index ? last : index + delta;
  } else if (delta < 0) {
    index = delta < -index ? 0 : index + delta;
  }
  // An index that was already past the last frame is brought back here even when delta is 0.
  return std::clamp<int64_t>(index, 0, last);
}

LoadProgress LoadProgressOf(int64_t fileSize, int64_t loadPosition, int64_t lastFrame, int64_t examined) {
  // Values and maxima are reduced by the same unit so that they stay comparable: 1000 becomes 3,
  // and a negative count becomes 0.
  return LoadProgress{ProgressUnits(fileSize), ProgressUnits(loadPosition), ProgressUnits(lastFrame),
                      ProgressUnits(examined)};
}

}  // namespace corvalis
