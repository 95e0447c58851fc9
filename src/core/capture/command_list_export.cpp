/*
 * Turns frames of a loaded capture into comma-separated text, either one line at a time or as a
 * whole file. Both file exports go through WriteExport, differing in how an index maps to a frame
 * and in whether records are read through a window. It fetches each frame's GPI byte, has
 * AppendLine add the fields to a buffer, and hands that buffer to a ReplacingFile in large pieces.
 * The target takes the new content only at Commit, so each earlier return abandons the export.
 */
#include "core/capture/command_list_export.h"

#include <optional>

#include "core/capture/cmd_event.h"
#include "core/capture/command_list_rows.h"
#include "core/fileio/file_replace.h"

namespace corvalis {

namespace {

constexpr const char* kLineEnd = "\r\n";

// Needs `value` below 1000, which the callers ensure with % 1000; leading zeros are kept, so 7
// gives "007".
void AppendThreeDigits(std::string& out, uint64_t value) {
  out += static_cast<char>('0' + value / 100);
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

void AppendDecimal(std::string& out, uint64_t value);

void AppendTimeStamp(std::string& out, uint64_t t) {
  AppendDecimal(out, t / 1000000000);
  out += '.';
  AppendThreeDigits(out, t / 1000000 % 1000);
  out += '.';
  AppendThreeDigits(out, t / 1000 % 1000);
  out += '.';
  AppendThreeDigits(out, t % 1000);
}

// The comma is added even when the mark is not set, so later fields keep their column.
void AppendMark(std::string& out, bool set, const char* text) {
  if (set) out += text;
  out += ',';
}

// Digits come out lowest first and are then copied in reverse. Twenty places hold the largest
// 64-bit value, and the do-while makes 0 give "0".
void AppendDecimal(std::string& out, uint64_t value) {
  char digits[20];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out += digits[--n];
}

// Callers must have checked view.Has(frame), and add the line end themselves.
void AppendLine(std::string& out, const CaptureView& view, uint64_t frame, ExportKind kind, uint8_t gpi) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const FrameStore& frames = view.Capture->Frames;
  CmdEvent command;
  command.Decode(frames.iCmd(frame));
  const bool full = kind == ExportKind::kFull;
  AppendDecimal(out, frame);
  out += ',';
  AppendTimeStamp(out, frames.TimeStamp(frame));
  // The GPI byte: always two digits.
  out += ",0x";
  out += kHex[gpi >> 4];
  out += kHex[gpi & 0xF];
  out += ',';
  // Error and SSP marks depend on the analysis, so both fields stay empty until the view is
  // analysed.
  AppendMark(out, view.Analysed && frames.Error(frame) != 0, full ? "E" : "Err");
  AppendMark(out, view.Analysed && frames.SSP(frame) != 0, "SSP");
  AppendMark(out, command.PREQ != 0, "R");
  AppendMark(out, command.NAK != 0, "N");
  AppendMark(out, command.ACK != 0, "A");
  switch (command.Code) {
    case CmdEvent::kPing:
      out += "PING";
      break;
    case CmdEvent::kRead:
      out += "READ";
      break;
    case CmdEvent::kWrite:
      out += "WRITE";
      break;
    default:
      out += full ? "???" : "RSVD";
      break;
  }
  out += ',';
  AppendSummaryCMD(out, command, false, false);
}

std::string Heading(const ZelCapture& capture) {
  const std::u8string path = capture.SourceFile.u8string();
  return std::string(kCommandListExportLine1) + std::string(path.begin(), path.end()) + kLineEnd +
         kCommandListExportLine2 + kLineEnd;
}

// Writes the heading and one line per frame that `frameAt(i)` gives for
// i = 0 .. count - 1. Frames that follow each other (`inOrder`) have their
// records read a block at a time; frames picked here and there one by one.
template <typename FrameAt>
FileResult WriteExport(const std::filesystem::path& file, const CaptureView& view, uint64_t count,
                       ExportKind kind, bool inOrder, const JobControl& control, bool* fileShortened,
                       FrameAt frameAt) {
  // Reset before any return, so the caller never reads a stale flag.
  if (fileShortened != nullptr) *fileShortened = false;
  if (file.empty()) return FileResult::kNoFileGiven;
  if (view.Capture == nullptr) return FileResult::kNotCreated;
  ReplacingFile output;
  if (const FileResult created = output.Create(file); created != FileResult::kOk) return created;
  constexpr size_t kFlushBytes = 1 << 20;
  constexpr uint64_t kStopEvery = 4096;
  constexpr uint64_t kProgressEvery = 1 << 16;
  std::string buffer = Heading(*view.Capture);
  // The size is tested only after a whole line is added, so the buffer can pass 1 MiB; the extra
  // 4096 bytes leave room for that.
  buffer.reserve(kFlushBytes + 4096);
  const FrameStore& frames = view.Capture->Frames;
  std::optional<RecordWindow> window;
  if (inOrder && frames.File()) window.emplace(*frames.File());
  uint64_t fileLength = 0;
  for (uint64_t i = 0; i < count; ++i) {
    // 65,536 is a multiple of 4096, so the nested progress test is reached when due. At i = 0 all
    // steps run, which sets fileLength before its first use.
    if (i % kStopEvery == 0) {
      if (control.Stop.stop_requested()) return FileResult::kNotCreated;
      if (control.Progress && i % kProgressEvery == 0) control.Progress(i, count);
      if (window) fileLength = frames.FileLength();
    }
    const uint64_t frame = frameAt(i);
    if (!view.Has(frame)) return FileResult::kInvalidFormat;
    const std::optional<uint8_t> gpi = window ? frames.GPI(frame, &*window, fileLength) : frames.GPI(frame);
    if (!gpi) {
      // The capture file has been shortened since the load: no line is written with a made-up byte.
      if (fileShortened != nullptr) *fileShortened = true;
      return FileResult::kInvalidFormat;
    }
    AppendLine(buffer, view, frame, kind, *gpi);
    buffer += kLineEnd;
    if (buffer.size() >= kFlushBytes) {
      if (const FileResult written = output.Write(buffer); written != FileResult::kOk) return written;
      buffer.clear();
    }
  }
  // Commit also takes the lines still in the buffer; with a count of 0 that is just the heading.
  const FileResult result = output.Commit(buffer);
  if (result == FileResult::kOk && control.Progress) control.Progress(count, count);
  return result;
}

}  // namespace

std::string GetTimeStamp(uint64_t t) {
  std::string text;
  AppendTimeStamp(text, t);
  return text;
}

// The second search runs on the already shortened text: "f(g(x))" becomes "fg(x))" and then
// "fg(x)".
std::string WithoutParentheses(const std::string& text) {
  std::string result = text;
  if (const size_t open = result.find('('); open != std::string::npos) result.erase(open, 1);
  if (const size_t close = result.find(')'); close != std::string::npos) result.erase(close, 1);
  return result;
}

std::string CommandListExportLine(const CaptureView& view, uint64_t frame, ExportKind kind) {
  std::string line;
  if (!view.Has(frame)) return line;
  if (const std::optional<uint8_t> gpi = view.Capture->Frames.GPI(frame)) AppendLine(line, view, frame, kind, *gpi);
  return line;
}

FileResult FileSaveFullList(const std::filesystem::path& file, const CaptureView& view, const JobControl& control,
                            bool* fileShortened) {
  // Without a capture the count is 0, and WriteExport returns kNotCreated before using the view.
  return WriteExport(file, view, view.Capture != nullptr ? view.FrameCount : 0, ExportKind::kFull, true, control,
                     fileShortened, [](uint64_t i) { return i; });
}

FileResult FileSaveFilteredList(const std::filesystem::path& file, const CaptureView& view,
                                std::span<const uint32_t> rows, const JobControl& control, bool* fileShortened) {
  // Rows may jump between frames, so no record window is used.
  return WriteExport(file, view, rows.size(), ExportKind::kFiltered, false, control, fileShortened,
                     [rows](uint64_t i) { return uint64_t{rows[i]}; });
}

}  // namespace corvalis
