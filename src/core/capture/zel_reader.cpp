#include "core/capture/zel_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <exception>
#include <optional>
#include <span>
#include <vector>

#include "core/capture/zel_format.h"
#include "core/capture/zel_reader_simd.h"

namespace corvalis {

namespace {

// Records between two looks at the stop token and the file's length.
constexpr uint64_t kCheckEvery = 4096;

bool Accepted(double candidate, double measured) {
  return candidate > 0 && std::fabs(candidate - measured) / candidate < 0.02;
}

// Remembers the last measurement, since consecutive frames mostly have the
// same shape and spacing.
struct FrequencyCache {
  uint32_t product = 0;
  uint64_t difference = 0;
  uint32_t result = 0;
  bool valid = false;

  uint32_t Get(uint32_t slotProduct, uint64_t timeDifference) {
    if (valid && slotProduct == product && timeDifference == difference) return result;
    // Equal time stamps measure no time at all: no frequency.
    const double measured = timeDifference == 0 ? 0.0
                                                : static_cast<double>(slotProduct) * 500000000.0 /
                                                      static_cast<double>(timeDifference);
    product = slotProduct;
    difference = timeDifference;
    result = GetFrequency(measured);
    valid = true;
    return result;
  }
};

}  // namespace

uint32_t GetFrequency(double measured, const std::array<uint32_t, 11>& roots) {
  if (!(measured > 0) || !std::isfinite(measured)) return 0;
  for (uint32_t rootValue : roots) {
    const double root = rootValue;
    const double q = root / measured;
    double d = std::trunc(q);
    if (d > 0) {
      const double candidate = std::trunc(root / d);
      if (Accepted(candidate, measured)) return static_cast<uint32_t>(candidate);
    }
    d = std::trunc(q + 1);
    const double candidate = std::trunc(root / d);
    if (Accepted(candidate, measured)) return static_cast<uint32_t>(candidate);
  }
  const double whole = std::trunc(measured);
  return whole < 4294967296.0 ? static_cast<uint32_t>(whole) : 0;
}

namespace {

// The parity bits of the frames in capture order: the line level carries
// from frame to frame, and each frame's computed parity takes the trailing
// part of the frame before.
struct ParityChain {
  uint8_t level = 0;
  uint8_t previousHigh = 0;  // ParitySplitHigh of the frame before, bit k = entry k
  bool first = true;
  uint64_t mismatch[2] = {0, 0};
  uint8_t low = 0;
  uint8_t high = 0;
  uint8_t computed = 0;

  // Takes the next frame, whose fields were read at `level`: sets low, high
  // and computed (bit k = entry k) and moves the level on.
  void Next(uint16_t rows, uint8_t columns, const zel::RecordFields& fields, uint64_t iCmd) {
    const uint64_t total = uint64_t{rows} * columns;
    const uint64_t leadSlots = std::min<uint64_t>(uint64_t{columns} * 44 + 1, total);
    const uint64_t trailSlots = total - leadSlots;
    level = fields.Level;
    // Under start level 1 every level is inverted: its high slots are the
    // level-0 slots of start level 0.
    low = static_cast<uint8_t>(fields.LeadHigh | ((leadSlots & 1) ^ fields.LeadHigh) << 1);
    high = static_cast<uint8_t>(fields.TrailHigh | ((trailSlots & 1) ^ fields.TrailHigh) << 1);
    computed = first ? low : static_cast<uint8_t>(low ^ previousHigh);
    first = false;
    const uint8_t parity = static_cast<uint8_t>((iCmd >> 2) & 1);
    mismatch[0] += (computed & 1) != parity;
    mismatch[1] += ((computed >> 1) & 1) != parity;
    previousHigh = high;
  }
};

}  // namespace

FileResult FileLoadZelRev2(ZelCapture& capture, const std::filesystem::path& file, std::stop_token stop) {
  auto mapped = std::make_shared<MappedFile>();
  try {
    if (mapped->Open(file) != FileResult::kOk) return FileResult::kFileNotFound;
  } catch (const std::exception&) {
    return FileResult::kFileNotFound;
  }
  capture.SourceFile = file;
  return FileLoadZelRev2(capture, std::move(mapped), stop);
}

namespace {

// The reading loop over one route of the record fields (see FileLoadZelRev2).
template <class Route>
[[gnu::always_inline]] inline FileResult ReadRecords(ZelCapture& capture, const MappedFile& file,
                                                     const std::stop_token& stop) {
  FrameStore& frames = capture.Frames;
  const ParserOptions options = capture.Options;
  const bool extract = options.flgExtractCW != 0;
  RecordWindow window(file);
  uint64_t end = file.Size();
  uint64_t pos = 0;
  uint64_t records = 0;
  uint64_t previousTime = 0;
  FrequencyCache frequency;
  // The parity pass runs along, while each record is at hand; the parity
  // computation then only takes its result.
  ParityChain parity;
  uint64_t parityFrames = 0;
  uint64_t recordsEnd = 0;

  auto note = [&](const std::string& text, uint64_t offset) { capture.LoadNotes.push_back({text, offset}); };
  auto noteParity = [&]() {
    if (parityFrames == frames.Size()) {
      frames.NoteLoadParity(parityFrames, parity.mismatch[0], parity.mismatch[1], recordsEnd);
    }
  };
  auto finish = [&](bool loaded) {
    noteParity();
    frames.Publish(frames.Size());
    if (loaded) capture.flgFileLoaded.store(1);
    return FileResult::kOk;
  };

  try {
    while (pos < end) {
      if (records++ % kCheckEvery == 0) {
        if (stop.stop_requested()) {
          note("Loading stopped", pos);
          return finish(false);
        }
        // A file that another program shortens while it is read ends here.
        const uint64_t now = file.CurrentSize();
        if (now < end) {
          note("File shortened while it was read", now);
          end = now;
          if (pos >= end) break;
        }
      }
      capture.iZELLoadPosition.store(static_cast<int64_t>(pos), std::memory_order_relaxed);
      const uint8_t* header = window.At(pos, end);
      if (window.Limit() < end) {
        note("File shortened while it was read", window.Limit());
        end = window.Limit();
        if (pos >= end) break;
      }
      if (header[zel::kRecordType] != zel::kFrameRecord) {
        noteParity();
        frames.Publish(frames.Size());
        return FileResult::kInvalidFormat;
      }
      if (end - pos < zel::kHeaderSize) {
        note("Record cut short by the end of the file", pos);
        break;
      }
      const uint32_t slotCount = zel::U32(header + zel::kSlotCount);
      if (slotCount > zel::kMaxSlots) {
        note("Slot count above 4097", pos);
        break;
      }
      const uint64_t next = pos + zel::kHeaderSize + slotCount;
      if (next > end) {
        note("Record cut short by the end of the file", pos);
        break;
      }
      if (header[zel::kFrameKind] == zel::kFrameToKeep) {
        const uint8_t columns = header[zel::kColumns];
        const uint16_t rows = static_cast<uint16_t>(zel::U32(header + zel::kRows));
        // A frame holds at most as many slots as a record may carry: a larger
        // shape cannot be decoded, whatever the record's slot count says.
        const uint32_t shape = uint32_t{rows} * columns;
        if (shape > zel::kMaxSlots) {
          note("Rows x columns above 4097", pos);
          break;
        }
        const zel::RecordFields fields = Route::Read(header, extract, parity.level);
        FrameRecord record;
        record.Offset = pos;
        record.TimeStamp = fields.TimeStamp;
        record.iCmd = fields.iCmd;
        record.DSyncCheck = (fields.Flags >> 1) & 1;
        record.SSyncCheck = (fields.Flags >> 2) & 1;
        // A control word taken from the slots has no parity check nor GPI.
        record.ParityCheck = extract ? 0 : fields.Flags & 1;
        record.GPICleared = extract;
        record.ShapeKnown = true;
        record.Rows = rows;
        record.Columns = columns;
        record.End = next;
        const uint64_t i = frames.Size();
        if (i >= options.iFrameLimit) {
          note("Frame limit reached", pos);
          break;
        }
        if (!frames.Append(record)) {
          note("File too large: reading stopped", pos);
          break;
        }
        if (parityFrames == i) {
          parity.Next(rows, columns, fields, record.iCmd);
          frames.SetLoadParity(i, parity.low, parity.high, parity.computed);
          parityFrames = i + 1;
          recordsEnd = next;
        }
        if (i > 0) {
          frames.SetBusFrequency(i - 1, frequency.Get(shape, record.TimeStamp - previousTime));
          frames.Publish(i);
        }
        previousTime = record.TimeStamp;
        if (frames.Size() >= options.iFrameLimit) {
          if (next < end) note("Frame limit reached", next);
          break;
        }
      }
      pos = next;
    }
  } catch (const std::exception&) {
    note("Reading failed", pos);
  }
  return finish(true);
}

FileResult ReadRecordsScalar(ZelCapture& capture, const MappedFile& file, const std::stop_token& stop) {
  return ReadRecords<zel::detail::ScalarRoute>(capture, file, stop);
}

#if defined(CORVALIS_ZEL_X86)
FileResult ReadRecordsSse2(ZelCapture& capture, const MappedFile& file, const std::stop_token& stop) {
  return ReadRecords<zel::detail::Sse2Route>(capture, file, stop);
}

// Runs only where the processor has AVX2; flat, so that the record's work is
// inlined in the loop.
[[gnu::target("avx2"), gnu::flatten]] FileResult ReadRecordsAvx2(ZelCapture& capture, const MappedFile& file,
                                                   const std::stop_token& stop) {
  return ReadRecords<zel::detail::Avx2Route>(capture, file, stop);
}
#endif

}  // namespace

FileResult FileLoadZelRev2(ZelCapture& capture, std::shared_ptr<const MappedFile> file, std::stop_token stop) {
  if (!file) return FileResult::kFileNotFound;
  FrameStore& frames = capture.Frames;
  if (!frames.Empty()) return FileResult::kInternalError;  // a capture is loaded once
  frames.AttachFile(file);
  capture.flgFileLoaded.store(0);
  capture.iZELFileSize.store(static_cast<int64_t>(file->Size()));
  capture.iZELLoadPosition.store(0);

  switch (zel::BestRoute()) {
#if defined(CORVALIS_ZEL_X86)
    case zel::RecordRoute::kAvx2:
      return ReadRecordsAvx2(capture, *file, stop);
    case zel::RecordRoute::kSse2:
      return ReadRecordsSse2(capture, *file, stop);
#endif
    default:
      return ReadRecordsScalar(capture, *file, stop);
  }
}

std::string CapturePathText(const std::filesystem::path& file) {
  const std::u8string text = file.u8string();
  return std::string(text.begin(), text.end());
}

std::string CaptureShortenedText(const std::filesystem::path& file) {
  return "The capture file \"" + CapturePathText(file) +
         "\" is shorter than when it was loaded: another program has changed it. What was loaded stays as it is.";
}

std::string ComputeParity(ZelCapture& capture) {
  try {
    FrameStore& frames = capture.Frames;
    const uint64_t count = frames.Size();
    const std::shared_ptr<const MappedFile>& file = frames.File();
    if (count > 0 && !file) return "Error in ComputeParity";
    uint64_t limit = count > 0 ? file->CurrentSize() : 0;
    // The reader did the pass over records that are all still there: its
    // result stands.
    const FrameStore::LoadParity& done = frames.ReaderParity();
    if (done.Valid && done.Frames == count && done.FileEnd <= limit) {
      capture.iNRZIInit = done.Mismatch[0] < done.Mismatch[1] ? 0 : 1;
      return "";
    }
    ParityChain parity;
    const zel::RecordRoute route = zel::BestRoute();
    const bool extract = capture.Options.flgExtractCW != 0;
    std::optional<RecordWindow> window;
    if (count > 0) window.emplace(*file);
    for (uint64_t i = 0; i < count; ++i) {
      if (i % kCheckEvery == 0 && i > 0) limit = file->CurrentSize();
      const uint64_t offset = frames.Offset(i);
      const uint8_t* record = window->Record(offset, limit);
      if (record == nullptr) return "Error in ComputeParity\n" + CaptureShortenedText(capture.SourceFile);
      const uint16_t rows = static_cast<uint16_t>(zel::U32(record + zel::kRows));
      const uint8_t columns = record[zel::kColumns];
      parity.Next(rows, columns, zel::ReadRecordFields(route, record, extract, parity.level), frames.iCmd(i));
      frames.SetParity(i, parity.low, parity.high, parity.computed);
    }
    capture.iNRZIInit = parity.mismatch[0] < parity.mismatch[1] ? 0 : 1;
    return "";
  } catch (const std::exception&) {
    return "Error in ComputeParity";
  }
}

}  // namespace corvalis
