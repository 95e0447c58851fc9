/*
 * Builds line-based text files in memory, puts them on disk in one step, and writes and parses the
 * block of four stream sets that such files carry. WriteLineFile hands its callback a LineOutput
 * to fill, for instance through WriteStreamSets, and commits the text once the callback has
 * returned. Problems met while lines are produced travel as FileWriteRefused or FileWriteError and
 * become a FileResult in WriteLineFile. ReadStreamSets goes the other way, taking lines from a
 * callback, and depends on the exact line order that WriteStreamSets emits.
 */
#include "core/files/stream_set_block.h"

#include <limits>
#include <utility>
#include <vector>

#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/text.h"

namespace corvalis {

namespace fs = std::filesystem;

std::string FileHeaderLine(std::string_view kind) {
  std::string line = "[DododOzer][Corvalis][Rev " CORVALIS_VERSION "] ";
  line += kind;
  return line;
}

// ---- LineOutput -------------------------------------------------------------

bool LineOutput::Append(std::string_view text) {
  // Marks where this line begins, so that a refused line can be cut off again without touching the
  // accepted ones.
  const size_t start = text_.size();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      // CR LF is one line break and gives one blank: "a\r\nb" becomes "a b".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      text_ += ' ';
    } else if (c == '\n' || (static_cast<unsigned char>(c) < 0x20 && c != '\t')) {
      // The cast in the test keeps UTF-8 bytes from 0x80 up out of this branch; as signed chars
      // they would be negative and so below 0x20.
      text_ += ' ';
    } else {
      text_ += c;
    }
  }
  // The limit holds for the line as written, after its line breaks became blanks.
  if (limited_ && text_.size() - start > TextLineReader::kMaxLineLength) {
    // Taken before the resize, since Refuse reports this length after the text is gone.
    refusedLength_ = text_.size() - start;
    text_.resize(start);
    return false;
  }
  // Added after the check, so the two bytes of the line end do not count toward the limit.
  text_ += "\r\n";
  ++lines_;
  return true;
}

void LineOutput::Refuse(const std::string& what) const {
  throw FileWriteRefused{Fmt("%s would be a line of %zu characters, more than the %zu a line of the file may hold",
                             what.c_str(), refusedLength_, TextLineReader::kMaxLineLength)};
}

void LineOutput::Line(std::string_view text) {
  // Runs only for a refused line. That line was not counted, hence the plus one.
  Line(text, [this] { return Fmt("line %lld", static_cast<long long>(lines_ + 1)); });
}

void LineOutput::Int(int64_t value) {
  Line(std::to_string(value));
}

void LineOutput::UInt(uint64_t value) {
  Line(std::to_string(value));
}

// ---- Writing a file -----------------------------------------------------------

FileResult WriteLineFile(const fs::path& target, const FileHooks& hooks, bool quiet,
                      const std::function<void(LineOutput& out)>& write,
                      const std::function<void()>& written, FileResult* creationError) {
  ReplacingFile file;
  if (file.Create(target) != FileResult::kOk) {
    if (creationError != nullptr) *creationError = file.CreateError();
    return FileResult::kNotCreated;
  }
  FileResult code = FileResult::kOk;
  try {
    // The lines gather here in memory, so an exception from `write` leaves the block before Commit
    // is reached.
    LineOutput out;
    write(out);
    code = file.Commit(out.Text());
    // Runs after a successful commit only, but still inside the try: an exception from it turns
    // the result into a failure code.
    if (code == FileResult::kOk && written) written();
  } catch (const FileWriteRefused& refused) {
    // Nothing was written: the temporary file goes, the target stays as it was.
    if (!quiet && hooks.ShowMessage) hooks.ShowMessage(kFileNotSavedText + refused.reason);
    // Returns at once, so that the general error message at the end does not follow the one just
    // shown.
    return FileResult::kInvalidFormat;
  } catch (const FileWriteError& error) {
    code = error.code;
  } catch (...) {
    code = FileResult::kInputOutputError;
  }
  if (code != FileResult::kOk && !quiet && hooks.ShowMessage) hooks.ShowMessage(FileAccessErrorText(code));
  return code;
}

// ---- Numbers ------------------------------------------------------------------

bool ParseIntegerLine(std::string_view line, int64_t& value) {
  size_t begin = 0;
  size_t end = line.size();
  while (begin < end && (line[begin] == ' ' || line[begin] == '\t')) ++begin;
  while (end > begin && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  if (begin == end) {
    value = 0;
    return true;
  }
  bool negative = false;
  if (line[begin] == '+' || line[begin] == '-') {
    negative = line[begin] == '-';
    ++begin;
  }
  // A lone sign is refused, although a blank line counts as 0. On each refusal `value` stays
  // untouched.
  if (begin == end) return false;
  // The negative side reaches one further: 2^63 against 2^63 - 1.
  const uint64_t limit =
      negative ? uint64_t{1} << 63 : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  uint64_t magnitude = 0;
  for (size_t i = begin; i < end; ++i) {
    const char c = line[i];
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, so the magnitude cannot pass the limit. For the positive limit
    // 9223372036854775807, the digit 8 after 922337203685477580 is refused, while 7 still fits.
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  // The negation is done on the unsigned value, because a magnitude of 2^63 has no positive
  // int64_t to negate; it comes out as the smallest 64-bit value.
  value = negative ? static_cast<int64_t>(~magnitude + 1) : static_cast<int64_t>(magnitude);
  return true;
}

// ---- Stream-set block ---------------------------------------------------------

void WriteStreamSets(LineOutput& out, const Module1Module& module1) {
  for (size_t s = 0; s < 4; ++s) {
    const StreamCollection& set = Need(module1.Streams[s]);
    const char setName = static_cast<char>('A' + s);
    if (set.iNumberOfStream > kMaxStreamsPerSet) {
      throw FileWriteRefused{Fmt("set %c holds %lld streams, more than the %lld a file holds", setName,
                                 static_cast<long long>(set.iNumberOfStream),
                                 static_cast<long long>(kMaxStreamsPerSet))};
    }
    // The count comes from the field, not from the size of DataStream: records beyond it are left
    // out, and a negative count is written as it is, with no stream after it.
    out.Int(set.iNumberOfStream);
    out.Int(set.iBusFrequency);
    out.Int(set.iFrameColumns);
    out.Int(set.iFrameRows);
    for (int64_t j = 0; j < set.iNumberOfStream; ++j) {
      const Stream& stream = NeedAt(set.DataStream, j);
      out.Line(stream.Name, [setName, j, &stream] {
        return Fmt("the name of stream %c%lld (%s)", setName, static_cast<long long>(j),
                   ShortName(stream.Name).c_str());
      });
      // At least eight hex digits after "&h", so 255 gives "&h000000FF". ReadStreamSets skips this
      // line but needs it to be there.
      out.Line(Fmt("&h%08X", static_cast<unsigned>(stream.SlotColor)));
      // From here on the thirteen lines match numbers[0] to numbers[12] in ReadStreamSets; a
      // change of order or count must be made in both places.
      out.UInt(stream.ID);
      out.Int(stream.iBlockGroupCount);
      out.Int(stream.iBlockOffset);
      out.Int(stream.iBlockPackingMode);
      out.Int(stream.iHStart);
      out.Int(stream.iHStop);
      out.Int(stream.iNbrOfChannels);
      out.Int(stream.iPortEnable);
      out.Int(stream.iPortFlowMode);
      out.Int(stream.iSampleInterval);
      out.Int(stream.iSampleLength);
      out.Int(stream.iSubBlockOffset);
      out.Int(stream.iDataType);
    }
  }
}

namespace {

// One stream record as read, before any Stream is built.
struct StreamRecord {
  std::string name;
  // Record lines 3 to 15, in file order.
  std::array<int64_t, 13> numbers{};
};

// `count` can differ from streams.size(): a negative count is kept while the vector stays empty.
struct SetRecord {
  int64_t count = 0;
  int64_t busFrequency = 0;
  int64_t columns = 0;
  int64_t rows = 0;
  std::vector<StreamRecord> streams;
};

// `line` is the caller's scratch buffer, reused from call to call. False stands for both the end
// of the input and a line that is no integer.
bool ReadInteger(const std::function<bool(std::string&)>& nextLine, std::string& line, int64_t& value) {
  return nextLine(line) && ParseIntegerLine(line, value);
}

}  // namespace

FileResult ReadStreamSets(const std::function<bool(std::string&)>& nextLine, const ColorTable& colors,
                          StreamSets& sets) {
  // The whole block is parsed into plain records first, and `sets` is assigned only at the end, so
  // a failed read leaves the caller's sets as they were.
  std::array<SetRecord, 4> records;
  std::string line;
  for (SetRecord& set : records) {
    if (!ReadInteger(nextLine, line, set.count) || !ReadInteger(nextLine, line, set.busFrequency) ||
        !ReadInteger(nextLine, line, set.columns) || !ReadInteger(nextLine, line, set.rows)) {
      return FileResult::kInvalidFormat;
    }
    // Checked before any stream is read, which also keeps the index into `colors` below
    // kMaxStreamsPerSet. A negative count passes and the loop below does not run.
    if (set.count > kMaxStreamsPerSet) return FileResult::kInvalidFormat;
    for (int64_t j = 0; j < set.count; ++j) {
      StreamRecord record;
      if (!nextLine(record.name)) return FileResult::kInvalidFormat;
      if (!nextLine(line)) return FileResult::kInvalidFormat;  // slot colour: not taken back
      for (int64_t& number : record.numbers) {
        if (!ReadInteger(nextLine, line, number)) return FileResult::kInvalidFormat;
      }
      set.streams.push_back(std::move(record));
    }
  }

  StreamSets result;
  for (size_t s = 0; s < 4; ++s) {
    const SetRecord& set = records[s];
    auto collection = std::make_shared<StreamCollection>();
    collection->iNumberOfStream = set.count;
    collection->iBusFrequency = set.busFrequency;
    collection->iFrameColumns = set.columns;
    collection->iFrameRows = set.rows;
    for (size_t j = 0; j < set.streams.size(); ++j) {
      const StreamRecord& record = set.streams[j];
      auto stream = std::make_shared<Stream>();
      stream->Name = record.name;
      // The index restarts in each set, so streams at the same position in different sets share a
      // colour.
      stream->SlotColor = colors[j];
      // Only the low eight bits are kept: 300 becomes 44 and -1 becomes 255.
      stream->ID = static_cast<uint8_t>(static_cast<uint64_t>(record.numbers[0]) & 0xFF);
      stream->iBlockGroupCount = record.numbers[1];
      stream->iBlockOffset = record.numbers[2];
      stream->iBlockPackingMode = record.numbers[3];
      stream->iHStart = record.numbers[4];
      stream->iHStop = record.numbers[5];
      stream->iNbrOfChannels = record.numbers[6];
      stream->iPortEnable = record.numbers[7];
      stream->iPortFlowMode = record.numbers[8];
      stream->iSampleInterval = record.numbers[9];
      stream->iSampleLength = record.numbers[10];
      stream->iSubBlockOffset = record.numbers[11];
      stream->iDataType = record.numbers[12];
      stream->Enable = 1;
      // The arithmetic runs in double, so large file values cannot overflow an integer product. A
      // group count of 1, a bus frequency of 12288000 and an interval of 512 give 48.
      stream->fSampleRate = stream->iSampleInterval == 0 ? 0.0
                                                         : static_cast<double>(stream->iBlockGroupCount) *
                                                               0.002 * static_cast<double>(set.busFrequency) /
                                                               static_cast<double>(stream->iSampleInterval);
      collection->DataStream.push_back(std::move(stream));
    }
    result[s] = std::move(collection);
  }
  sets = std::move(result);
  return FileResult::kOk;
}

}  // namespace corvalis
