/*
 * Picks the texts of the context menu by the column clicked. An Err click goes through
 * CommandListCell, which tells whether the cell is marked, and then ErrorMenuItems, which turns
 * the bits of the frame's CommentCode into texts.
 */
#include "core/capture/command_list_menu.h"

#include <algorithm>
#include <array>

#include "core/capture/command_list_rows.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

constexpr std::array<const char*, 9> kErrorBitItems = {
    "Wrong Parity bit",
    "Wrong computed Parity bit",
    "Wrong Static sync value",
    "Wrong computed Static sync value",
    "Wrong Dynamic sync value",
    "Wrong computed Dynamic sync value",
    "Incomplete enumeration sequence",
    "Illegal slave address assignment",
    "Slave address has already been assigned",
};

// Bit 9 has no fixed text: it says that the capture's own error list is to be searched for the
// frame.
constexpr int kSspErrorBit = 9;

}  // namespace

std::string ErrorBitItem(int bit) {
  if (bit < 0 || bit >= static_cast<int>(kErrorBitItems.size())) return {};
  return kErrorBitItems[static_cast<size_t>(bit)];
}

std::vector<std::string> ErrorMenuItems(const CaptureView& view, uint64_t frame) {
  std::vector<std::string> items;
  if (!view.Analysed || !view.Has(frame)) return items;
  const ZelCapture& capture = *view.Capture;
  const uint16_t code = capture.Frames.CommentCode(frame);
  for (int bit = 0; bit < static_cast<int>(kErrorBitItems.size()); ++bit) {
    if (Module1Module::Bit_Test(code, bit) != 0) items.push_back(ErrorBitItem(bit));
  }
  if (Module1Module::Bit_Test(code, kSspErrorBit) != 0) {
    // The two lists are read in parallel, so the shorter one bounds the index.
    const size_t count = std::min(capture.iErrorFrameID.size(), capture.strError.size());
    for (size_t k = 0; k < count; ++k) {
      // The sign is tested before the cast, which would turn -1 into 2^64 - 1.
      if (capture.iErrorFrameID[k] >= 0 && static_cast<uint64_t>(capture.iErrorFrameID[k]) == frame) {
        items.push_back(capture.strError[k]);
      }
    }
  }
  return items;
}

std::vector<std::string> CommandListMenuItems(const CaptureView& view, int column, std::optional<uint64_t> frame) {
  if (column == static_cast<int>(CommandListColumn::kGPI)) return {kShowInGpiItem};
  // Asking for the cell's text keeps the menu in step with the mark the row shows.
  if (column == static_cast<int>(CommandListColumn::kErr) && frame &&
      !CommandListCell(view, *frame, column).empty()) {
    return ErrorMenuItems(view, *frame);
  }
  return {};
}

bool IsShowInGpiItem(const std::string& item) {
  return InStrNoCase(item, "Show") > 0;
}

}  // namespace corvalis
