// The drag data of captured commands: a drag from this program's capture lists carries the frame
// numbers of the dragged commands under a MIME type private to the program, sealed with a token
// that only this run of the program knows, so a drop from any other source is refused.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

class QMimeData;

namespace corvalis {

// The private MIME type of dragged captured commands.
inline constexpr char kCapturedFramesMimeType[] = "application/x-corvalis-captured-frames";

// New drag data for the captured commands of `frames` (for the capture lists).
QMimeData* MakeCapturedFramesMimeData(std::span<const int64_t> frames);

// The "FI:" text of drag data made by MakeCapturedFramesMimeData in this run; none for any other
// data.
std::optional<std::string> CapturedFramesTextOf(const QMimeData* data);

}  // namespace corvalis
