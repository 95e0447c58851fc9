// The items of the context menu of the command lists: the GPI item over the
// GPI column, and over a marked Err cell the errors of the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/command_list_source.h"

namespace corvalis {

inline constexpr const char* kShowInGpiItem = "Show in GPI logic analyzer";

// The item of error bit `bit` (0..8) of a frame's CommentCode; "" for others.
std::string ErrorBitItem(int bit);

// The error items of frame `frame`: the items of bits 0..8 of its
// CommentCode by rising bit, then, when bit 9 is set, the capture's error
// list entries of that frame in list order. None without the analysis or for
// a frame the view cannot read.
std::vector<std::string> ErrorMenuItems(const CaptureView& view, uint64_t frame);

// The menu of a right-click at column `column` of a row showing `frame`
// (none: a blank row or no row). GPI column: the GPI item, on any row.
// Err column of a frame whose Err cell is marked: its error items. Otherwise
// nothing.
std::vector<std::string> CommandListMenuItems(const CaptureView& view, int column, std::optional<uint64_t> frame);

// True for the item that opens the GPI logic analyser (it contains "Show",
// any letter case); the other items only inform.
bool IsShowInGpiItem(const std::string& item);

}  // namespace corvalis
