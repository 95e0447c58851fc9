/*
 * Writes register accesses as list texts and reads such texts back to find the place to jump to.
 * HistoryItemText takes the value, the frame and, for BRA, the block word of one access;
 * ParseHistoryItem recovers frame, stream and block from that text, and PlanBraJump looks for a
 * selector entry with the same slave and stream. The parsing depends on the words and punctuation
 * that HistoryItemText writes, so a change of wording has to be made on both sides.
 */
#include "core/capture/register_history.h"

#include <cctype>
#include <stdexcept>

#include "core/capture/register_selection.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

bool IsBRA(RegisterHistory history) {
  return history == RegisterHistory::kBRAWrite || history == RegisterHistory::kBRARead;
}

bool IsWrite(RegisterHistory history) {
  return history == RegisterHistory::kCWWrite || history == RegisterHistory::kBRAWrite;
}

// The decimal number at the start of a piece of text, blanks trimmed; a
// piece that does not start with a digit gives 0.
int64_t ReadNumber(const std::string& piece) {
  const std::string t = Trim(piece);
  // A minus sign is no digit either, so a piece such as "-5" gives 0.
  if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0]))) return 0;
  return LeadingInteger(t);
}

}  // namespace

size_t HistoryAccessCount(const ZELRegister& reg, RegisterHistory history) {
  return HistoryValues(reg, history).size();
}

std::string HistoryCountText(size_t count) {
  return "Number of access : " + std::to_string(count);
}

bool CWAccessSuspicious(const FrameStore& frames, uint32_t frame) {
  // This test has to precede the fetch below, which needs a frame inside the store.
  if (frame >= frames.Size()) return true;
  const CmdEvent command = frames.Command(frame);
  if (command.NAK != 0) return true;
  return command.ACK == 0;
}

// The low byte of a block word holds the stream and the mark, the rest the block index from 0:
// word 0x281 is block 2 + 1 = 3, stream 1, with the suspicious mark set.
int64_t BlockWordStream(uint32_t word) {
  return word & 0x7F;
}

int64_t BlockWordNumber(uint32_t word) {
  return int64_t{word / 256} + 1;
}

bool BlockWordSuspicious(uint32_t word) {
  return (word & 0x80) != 0;
}

std::string HistoryItemText(const ZELRegister& reg, RegisterHistory history, size_t k, const FrameStore& frames) {
  const uint8_t value = HistoryValues(reg, history).at(k);
  const uint32_t frame = HistoryFrames(reg, history).at(k);
  const std::string verb = IsWrite(history) ? "written" : "read";
  const std::string v = "0x" + Module1Module::CHex(value);
  if (!IsBRA(history)) {
    const bool suspicious = CWAccessSuspicious(frames, frame);
    return v + (suspicious ? " was suspiciously " : " was ") + verb + " in frame " + std::to_string(frame);
  }
  const uint32_t word = reg.Blocks(KindOfHistory(history)).at(k);
  // The word keeps 24 bits of the block index; the full index, where the
  // history has it, names blocks past that too.
  const HistoryColumn<uint64_t> indexes = reg.BlockIndexes(KindOfHistory(history));
  const uint64_t block = k < indexes.size() ? indexes[k] + 1 : static_cast<uint64_t>(BlockWordNumber(word));
  return v + " was " + (BlockWordSuspicious(word) ? "suspiciously " : "") + verb + " in frame " +
         std::to_string(frame) + " (stream " + std::to_string(BlockWordStream(word)) + ", BRA block " +
         std::to_string(block) + ")";
}

HistoryJump ParseHistoryItem(const std::string& text, uint64_t frameCount) {
  HistoryJump jump;
  const int64_t p = InStrNoCase(text, "frame");
  if (p == 0) return jump;
  // Skips "frame" and the blank after it: in "0x07 was read in frame 880 (stream 1, BRA block 3)"
  // p is 18, and the number is read from position 24.
  const int64_t frame = ReadNumber(Mid(text, p + 6));
  if (frame < 0 || static_cast<uint64_t>(frame) >= frameCount) return jump;
  jump.Frame = static_cast<uint32_t>(frame);
  if (InStr(text, "(") == 0) {
    jump.kind = HistoryJump::Kind::kFrame;
    return jump;
  }
  const int64_t ps = InStrNoCase(text, "STREAM");
  const int64_t pc = InStr(text, ",");
  const int64_t pb = InStrNoCase(text, "BLOCK");
  const int64_t pr = InStr(text, ")");
  // Frame is already filled in here while the kind stays kNone, so a caller has to go by the kind.
  if (ps == 0 || pb == 0) return jump;
  jump.kind = HistoryJump::Kind::kBRABlock;
  // The piece runs from behind "stream" up to the comma: in the text above ps is 29 and pc is 37,
  // which leaves the two characters " 1", read as 1.
  jump.Stream = ReadNumber(Mid(text, ps + 6, pc - ps - 6));
  jump.Block = ReadNumber(Mid(text, pb + 5, pr - pb - 5));
  return jump;
}

StreamEntryRef ParseStreamEntry(const std::string& entry) {
  const int64_t ql = InStrNoCase(entry, "SLAVE");
  const int64_t qo = InStr(entry, "(");
  const int64_t qs = InStrNoCase(entry, "STREAM");
  StreamEntryRef ref;
  ref.Slave = static_cast<uint8_t>(ReadNumber(Mid(entry, ql + 5, qo - ql - 5)) & 0xFF);
  // -1 marks a missing stream, since 0 is a valid stream index.
  ref.Stream = qs == 0 ? -1 : ReadNumber(Mid(entry, qs + 6));
  return ref;
}

std::optional<BraJumpTarget> PlanBraJump(const HistoryJump& jump, const std::string& slaveSelectorText,
                                         const std::vector<std::string>& streamEntries) {
  if (jump.kind != HistoryJump::Kind::kBRABlock || jump.Block < 1) return std::nullopt;
  const int64_t pm = InStrNoCase(slaveSelectorText, "SLAVE");
  const int64_t pk = InStr(slaveSelectorText, ":");
  if (pm == 0) return std::nullopt;
  const auto slave = static_cast<uint8_t>(ReadNumber(Mid(slaveSelectorText, pm + 5, pk - pm - 5)) & 0xFF);
  for (size_t i = 0; i < streamEntries.size(); ++i) {
    const StreamEntryRef ref = ParseStreamEntry(streamEntries[i]);
    // Block numbers count from 1 and the scroll bar from 0, so block 3 scrolls to 2; the first
    // match wins.
    if (ref.Slave == slave && ref.Stream == jump.Stream) return BraJumpTarget{i, jump.Block - 1};
  }
  return std::nullopt;
}

bool BraBlockWithin(const BraJumpTarget& target, uint64_t blockCount) {
  // The sign test keeps a negative value from turning into a huge unsigned one in the cast.
  return target.BlockScroll >= 0 && static_cast<uint64_t>(target.BlockScroll) < blockCount;
}

}  // namespace corvalis
