/*
 * Turns captured registers into table texts. A value column maps to a RegisterHistory,
 * KindOfHistory maps that to the access kind under which the register keeps its values and frames,
 * and EndFrameValue picks the last value up to the end frame. RegisterRow joins these into one
 * row, and RegisterIndexOfText leads from an index text back to the number.
 */
#include "core/capture/register_rows.h"

#include <cctype>
#include <stdexcept>

#include "core/capture/register_compare.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

// Relies on RegisterHistory being numbered from 0 in column order; RegisterRow uses the same
// offset to fill the cells.
std::optional<RegisterHistory> HistoryOfColumn(int column) {
  if (column < kRegisterFirstValueColumn || column >= kRegisterColumnCount) return std::nullopt;
  return static_cast<RegisterHistory>(column - kRegisterFirstValueColumn);
}

AccessKind KindOfHistory(RegisterHistory history) {
  switch (history) {
    case RegisterHistory::kCWWrite: return AccessKind::kCWWrite;
    case RegisterHistory::kCWRead: return AccessKind::kCWRead;
    case RegisterHistory::kBRAWrite: return AccessKind::kBRAWrite;
    case RegisterHistory::kBRARead: break;
  }
  return AccessKind::kBRARead;
}

HistoryColumn<uint8_t> HistoryValues(const ZELRegister& reg, RegisterHistory history) {
  return reg.Values(KindOfHistory(history));
}

HistoryColumn<uint32_t> HistoryFrames(const ZELRegister& reg, RegisterHistory history) {
  return reg.Frames(KindOfHistory(history));
}

std::optional<uint8_t> EndFrameValue(std::span<const uint8_t> values, std::span<const uint32_t> frames,
                                     uint32_t endFrame) {
  // LastValueUpTo would quietly cut the history to the shorter length; here missing frames are an
  // error, while surplus frames are accepted.
  if (frames.size() < values.size()) throw std::out_of_range("register history without its frames");
  return LastValueUpTo(values, frames, endFrame);
}

std::optional<uint8_t> EndFrameValue(const ZELRegister& reg, RegisterHistory history, uint32_t endFrame) {
  return EndFrameValue(HistoryValues(reg, history), HistoryFrames(reg, history), endFrame);
}

std::string RegisterIndexText(uint64_t index) {
  // Zero padding makes text order match number order up to 999999: 42 becomes "000042", and larger
  // numbers keep all their digits.
  return Fmt("%06llu", static_cast<unsigned long long>(index));
}

int64_t RegisterIndexOfText(const std::string& text) {
  const std::string t = Trim(text);
  // -1 stands for no index, since 0 names the first register.
  if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0]))) return -1;
  return LeadingInteger(t);
}

std::string RegisterAddressText(uint32_t address) {
  if (address < 0x10000) return "0x" + Module1Module::CHex16(address);
  return "0x" + HexDigits(address);
}

std::string RegisterValueText(std::optional<uint8_t> value) {
  if (!value) return {};
  return "0x" + Module1Module::CHex(*value);
}

RegisterRowTexts RegisterRow(const Device& device, size_t index) {
  // An index past the end throws the same exception type as a null register does below.
  const std::shared_ptr<ZELRegister>& reg = device.CapturedRegisters.at(index);
  if (!reg) throw std::out_of_range("missing register");
  RegisterRowTexts row;
  row.Cells[kRegisterIndexColumn] = RegisterIndexText(index);
  row.Cells[kRegisterAddressColumn] = RegisterAddressText(reg->Address);
  for (int h = 0; h < 4; ++h) {
    row.Cells[kRegisterFirstValueColumn + h] =
        RegisterValueText(EndFrameValue(*reg, static_cast<RegisterHistory>(h), device.iRegEndFrame));
  }
  return row;
}

bool ListboxRegister_SortColumn(int column) {
  return column > kRegisterAddressColumn;
}

}  // namespace corvalis
