// The ZEL capture reader and the parity computation of a loaded capture.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>

#include "core/capture/mapped_file.h"
#include "core/capture/zel_capture.h"
#include "core/fileio/file_result.h"

namespace corvalis {

// The root bus clocks in Hz, in the order the frequency snapping tries them.
constexpr std::array<uint32_t, 11> kRootFrequency = {24576000, 22579200, 19200000, 15360000,
                                                      16384000, 16400000, 20000000, 24000000,
                                                      25000000, 26000000, 27000000};

// Snaps a measured bus frequency (Hz) to root / d for the first root that
// has a candidate d or d + 1 within 2 % of the candidate; otherwise the
// measured value, truncated. 0 for 0, for anything not a number and for a
// value that does not fit a UInt32.
uint32_t GetFrequency(double measured, const std::array<uint32_t, 11>& roots = kRootFrequency);

// Reads a ZEL capture into `capture`, a new capture with no frames, taking
// its options from capture.Options (the snapshot the load made). Publishes
// the complete frames as it goes (a frame is complete once the next one is
// read, or at the end) and checks `stop` every few thousand records.
//
// kOk: read to the end, to the frame limit, to a record cut short by the end
// of the file, to a slot count above 4,097, or until stopped; flgFileLoaded
// is then 1, except when stopped. Every stop short of the end of the file
// adds a load note.
// kInvalidFormat (-2): a record of a type other than 2; the frames before it
// stay and flgFileLoaded stays 0.
// kFileNotFound (-4): no file, or one that cannot be opened or read; the
// capture is not touched.
//
// While each record is at hand it also makes the parity pass of
// ComputeParity over the frames read (their parity bits are set after the
// load), so that ComputeParity need not read the file again.
FileResult FileLoadZelRev2(ZelCapture& capture, const std::filesystem::path& file, std::stop_token stop = {});
// The same over a file already opened (or bytes in memory).
FileResult FileLoadZelRev2(ZelCapture& capture, std::shared_ptr<const MappedFile> file,
                           std::stop_token stop = {});

// Computes the parity splits and the computed parity of every frame for
// both NRZI start levels in one pass, then chooses iNRZIInit. Returns ""
// or the failure text "Error in ComputeParity", followed on a line of its
// own by CaptureShortenedText when the file no longer holds a frame's record
// whole; a failed run keeps the frames it did and leaves iNRZIInit as it
// was. When the load made the pass already (every frame, no parity bit set
// otherwise since, and the file still holds every record), its result is
// taken as it stands. The records are read through the file (RecordWindow),
// never through its mapping.
std::string ComputeParity(ZelCapture& capture);

// A path as UTF-8 text, for messages.
std::string CapturePathText(const std::filesystem::path& file);
// What an operation on a loaded capture reports when the capture file no
// longer holds the records its frames were loaded from, naming the file.
std::string CaptureShortenedText(const std::filesystem::path& file);

}  // namespace corvalis
