/*
 * Turns a snapshot of samples or of a spectrum into the bytes of an export file. Each writer works
 * out its row and channel limits first, opens the sink, appends a heading to the sink's buffer,
 * and then appends its records row by row. Before each row it calls Next, which watches for a
 * stop, reports progress and empties the buffer once it is large. Finish comes last in every case,
 * also after a loop left early, because it returns the stored failure or commits the file.
 */
#include "core/streamview/stream_exports.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/fileio/file_replace.h"

namespace corvalis {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr size_t kFlushBytes = 1 << 20;
constexpr int64_t kStopEvery = 4096;
// A multiple of kStopEvery (16 x 4096), because the progress test sits inside the stop test and
// would miss rows that are not on both steps.
constexpr int64_t kProgressEvery = 1 << 16;

// The output of one export: the temporary file, a buffer flushed to it in
// large pieces, and the stop and progress of the job.
class ExportSink {
 public:
  ExportSink(const JobControl& control, int64_t total) : control_(control), total_(total) {
    // The size is tested before a row is appended, so the buffer can pass kFlushBytes by one row;
    // the extra room spares a reallocation then.
    buffer_.reserve(kFlushBytes + 4096);
  }

  FileResult Create(const std::filesystem::path& file) { return output_.Create(file); }
  // Writers keep this reference for the whole export. Next empties the same string in place, so
  // the reference stays valid across flushes.
  std::string& Buffer() { return buffer_; }

  // Before row `row`: false once a stop is requested or a write failed.
  bool Next(int64_t row) {
    // Row 0 passes both tests, so a stop requested beforehand ends the export before its first
    // row, and progress starts at 0.
    if (row % kStopEvery == 0) {
      if (control_.Stop.stop_requested()) {
        result_ = FileResult::kNotCreated;
        return false;
      }
      if (control_.Progress && row % kProgressEvery == 0) {
        control_.Progress(static_cast<uint64_t>(row), static_cast<uint64_t>(total_));
      }
    }
    if (buffer_.size() >= kFlushBytes) {
      // The result is kept in a member because the caller only sees false; Finish later hands it
      // on instead of committing.
      result_ = output_.Write(buffer_);
      buffer_.clear();
      if (result_ != FileResult::kOk) return false;
    }
    return true;
  }

  // After the last row (or a loop left early): the result of the export.
  FileResult Finish() {
    if (result_ != FileResult::kOk) return result_;
    // Catches a stop requested since the last test in Next, which can lie up to 4096 rows back,
    // and one during an export with no rows.
    if (control_.Stop.stop_requested()) return FileResult::kNotCreated;
    // The buffer still holds everything since the last flush, for a small export the whole file,
    // so the commit has to take it along.
    const FileResult committed = output_.Commit(buffer_);
    if (committed == FileResult::kOk && control_.Progress) {
      control_.Progress(static_cast<uint64_t>(total_), static_cast<uint64_t>(total_));
    }
    return committed;
  }

 private:
  // Held by reference: the JobControl must outlive the sink. The writers meet this by making the
  // sink a local of the call that receives the control.
  const JobControl& control_;
  int64_t total_;
  ReplacingFile output_;
  std::string buffer_;
  FileResult result_ = FileResult::kOk;
};

void AppendInt(std::string& out, int64_t value) {
  // The longest int64_t text has 20 characters, so the conversion cannot run out of room and its
  // error code needs no test.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void AppendHex32(std::string& out, int32_t word) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Unsigned, so that the shifts bring in zeros. The top four bits come first: -2 gives
  // "FFFFFFFE".
  const auto w = static_cast<uint32_t>(word);
  char text[8];
  for (int i = 0; i < 8; ++i) text[i] = kDigits[(w >> (28 - 4 * i)) & 0xFu];
  out.append(text, 8);
}

// Uses the shorter of plain and exponent notation, whatever the locale: 0.25 gives "0.25", 100000
// gives "1e+05". No such text comes near 64 characters.
void AppendDouble(std::string& out, double value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out.append(text, end);
}

void AppendLe32(std::string& out, uint32_t value) {
  const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                         static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
  out.append(bytes, 4);
}

// Every other value of flgPCM is handled as PDM.
bool IsPcm(const StreamSamples& samples) {
  return samples.flgPCM == 1;
}

int64_t Channels(const StreamSamples& samples) {
  return std::clamp<int64_t>(samples.iNbrOfChannels, 0, kMaxStreamChannels);
}

void AppendHeading(std::string& out, const char* heading) {
  out += heading;
  out += kLineEnd;
}

// The data lines of the PCM data-block and samples files and of both PDM
// files. `validOnly`: only blocks of flow 3, numbered from 0 (PCM samples).
FileResult WriteWordLines(const std::filesystem::path& file, const StreamSamples& samples,
                          const char* heading, bool validOnly, const JobControl& control) {
  if (file.empty()) return FileResult::kFileNotFound;
  const int64_t rows = samples.iTraces.Rows();
  const int64_t n = Channels(samples);
  const bool pcm = IsPcm(samples);
  ExportSink sink(control, rows);
  if (const FileResult created = sink.Create(file); created != FileResult::kOk) return created;
  std::string& out = sink.Buffer();
  AppendHeading(out, heading);
  int64_t number = 0;
  for (int64_t r = 0; r < rows; ++r) {
    // Leaves by break, not return, so that Finish delivers the reason.
    if (!sink.Next(r)) break;
    // PDM rows are written as decimal values under their row number; neither the flow nor
    // `validOnly` matters for them.
    if (!pcm) {
      AppendInt(out, r);
      out += ',';
      for (int64_t c = 0; c < n; ++c) {
        AppendInt(out, samples.iTraces(r, c));
        out += ',';
      }
      out += kLineEnd;
      continue;
    }
    const int64_t flow = samples.iFlowBit(r);
    if (validOnly) {
      if (flow != 3) continue;
      AppendInt(out, number++);
      out += ',';
    } else {
      AppendInt(out, r);
      // Bit 1 of the flow comes before bit 0: row 7 with flow 2 starts "7,1,0,".
      out += ((flow & 2) != 0) ? ",1," : ",0,";
      out += ((flow & 1) != 0) ? "1," : "0,";
    }
    for (int64_t c = 0; c < n; ++c) {
      AppendHex32(out, samples.iTraces(r, c));
      out += ',';
    }
    out += kLineEnd;
  }
  return sink.Finish();
}

// The binary files. `blockFile`: the data-block file (every PCM block after
// its flow byte); else the samples file (PCM blocks of flow 3 only).
FileResult WriteBinary(const std::filesystem::path& file, const StreamSamples& samples, bool blockFile,
                       const JobControl& control) {
  if (file.empty()) return FileResult::kFileNotFound;
  const int64_t rows = samples.iTraces.Rows();
  const int64_t n = Channels(samples);
  const bool pcm = IsPcm(samples);
  ExportSink sink(control, rows);
  if (const FileResult created = sink.Create(file); created != FileResult::kOk) return created;
  std::string& out = sink.Buffer();
  out += static_cast<char>(pcm ? static_cast<uint8_t>(samples.iSampleSize & 0xFF) : 1);
  out += static_cast<char>(static_cast<uint8_t>(samples.iNbrOfChannels & 0xFF));
  // Set only when each record starts with a flow byte, so a reader can tell the two PCM layouts
  // apart.
  out += static_cast<char>(pcm && blockFile ? 1 : 0);
  AppendLe32(out, BinaryRateField(samples.fSampleRate));
  if (pcm) {
    const bool upperHalf = samples.iSampleSize <= 16;
    for (int64_t r = 0; r < rows; ++r) {
      if (!sink.Next(r)) break;
      const int64_t flow = samples.iFlowBit(r);
      if (blockFile) {
        out += static_cast<char>(static_cast<uint8_t>(flow & 0xFF));
      } else if (flow != 3) {
        continue;
      }
      for (int64_t c = 0; c < n; ++c) {
        // Each word takes four bytes even when only its upper half counts: 0xFFFE0000 becomes -2
        // and is stored as FE FF FF FF.
        const int32_t word = samples.iTraces(r, c);
        // An arithmetic shift keeps the sign of the upper half.
        const int32_t value = upperHalf ? (word >> 16) : word;
        AppendLe32(out, static_cast<uint32_t>(value));
      }
    }
  } else {
    // Accumulator and bit position live outside the row loop, so bytes run on across rows. With 3
    // channels, the first byte takes rows 0 and 1 and two channels of row 2; that row's third
    // channel becomes bit 7 of the next byte.
    uint8_t accumulator = 0;
    int bit = 7;
    for (int64_t r = 0; r < rows; ++r) {
      if (!sink.Next(r)) break;
      for (int64_t c = 0; c < n; ++c) {
        if ((samples.iTraces(r, c) & 0xFF) != 0)
          accumulator = static_cast<uint8_t>(accumulator | (1u << bit));
        if (--bit < 0) {
          out += static_cast<char>(accumulator);
          accumulator = 0;
          bit = 7;
        }
      }
    }
  }
  return sink.Finish();
}

// NaN fails the comparison too and gives 48000, so callers can divide by the result.
double PositiveRate(double rate) {
  return rate > 0.0 ? rate : 48000.0;
}

}  // namespace

StreamExportFile ExportFileOf(StreamExport kind) {
  switch (kind) {
    case StreamExport::DataBlocks:
      return {"Data Blocks (HEX format)", "csv;txt", "DataBlocks.csv"};
    case StreamExport::Samples:
      return {"Samples (HEX format)", "csv;txt", "Samples.csv"};
    case StreamExport::Traces:
      return {"Time Domain Data", "csv;txt", "AnalogTraces.csv"};
    case StreamExport::FFTdata:
      return {"Frequency Domain Data", "csv;txt", "FFTTraces.csv"};
    case StreamExport::SamplesBin:
      return {"Samples (binary format)", "bin", "Samples.bin"};
    case StreamExport::DataBlocksBin:
      return {"Data Blocks (binary format)", "bin", "DataBlocks.bin"};
  }
  return {"", "", ""};
}

SpectrumSnapshot TakeSpectrumSnapshot(const DataStreamViewState& state) {
  SpectrumSnapshot snapshot;
  snapshot.iNbrOfFFTPts = state.Spectrum.iNbrOfFFTPts;
  snapshot.fGraphFreq = state.fGraphFreq;
  snapshot.flgDoAverage = state.Spectrum.flgDoAverage;
  snapshot.iNbrOfChannels = state.iNbrOfChannels;
  snapshot.fTracesFFT = state.Spectrum.fTracesFFT;
  return snapshot;
}

std::string ExportDouble(double value) {
  std::string text;
  AppendDouble(text, value);
  return text;
}

uint32_t BinaryRateField(double sampleRateKHz) {
  const double hz = sampleRateKHz * 1000.0;
  // Written as a negated test so that NaN also ends here. Both limits come before the cast, which
  // is undefined for values outside uint32_t. A rate of 0.0625 kHz is 62.5 Hz and gives 62.
  if (!(hz > 0.0)) return 0;
  if (hz >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(hz);
}

FileResult FileSaveDataBlocks(const std::filesystem::path& file, const StreamSamples& samples,
                              const JobControl& control) {
  return WriteWordLines(file, samples, IsPcm(samples) ? kDataBlocksPcmHeading : kDataBlocksPdmHeading, false,
                        control);
}

FileResult FileSaveSamples(const std::filesystem::path& file, const StreamSamples& samples,
                           const JobControl& control) {
  return WriteWordLines(file, samples, kSamplesHeading, true, control);
}

FileResult FileSaveTraces(const std::filesystem::path& file, const StreamSamples& samples,
                          const JobControl& control) {
  if (file.empty()) return FileResult::kFileNotFound;
  const int64_t rows = std::max<int64_t>(0, samples.iNbrOfSamples);
  const int64_t n = Channels(samples);
  const double step = 1.0 / PositiveRate(samples.fGraphFreq);
  ExportSink sink(control, rows);
  if (const FileResult created = sink.Create(file); created != FileResult::kOk) return created;
  std::string& out = sink.Buffer();
  AppendHeading(out, kTracesHeading);
  for (int64_t i = 0; i < rows; ++i) {
    if (!sink.Next(i)) break;
    AppendInt(out, i);
    out += ',';
    // Multiplied from the row number rather than summed up, so rounding errors do not grow along
    // the file.
    AppendDouble(out, static_cast<double>(i) * step);
    out += ',';
    for (int64_t c = 0; c < n; ++c) {
      AppendDouble(out, 2.0 * samples.fTraces(i, c));
      out += ',';
    }
    out += kLineEnd;
  }
  return sink.Finish();
}

FileResult FileSaveFFT(const std::filesystem::path& file, const SpectrumSnapshot& spectrum,
                       const JobControl& control) {
  if (file.empty()) return FileResult::kFileNotFound;
  const SpectrumTable& table = spectrum.fTracesFFT;
  const int64_t points = std::max<int64_t>(0, spectrum.iNbrOfFFTPts);
  const auto m = static_cast<int64_t>(static_cast<double>(points) * 0.5);
  // A bin needs two table rows. If the table is the shorter one, fewer lines are written, but `m`
  // still divides the frequency, so the remaining bins keep their place on the axis. With no
  // points there are no bins, and neither that division nor the infinite `offset` is used.
  const int64_t bins = std::min(m, table.Rows() / 2);
  const int64_t n =
      std::min(std::clamp<int64_t>(spectrum.iNbrOfChannels, 0, kMaxStreamChannels), table.Traces());
  const double halfRate = 0.5 * PositiveRate(spectrum.fGraphFreq);
  // Works out as 20 log10(N / 4), the level that counts as 0 dB. For N = 1024 it is 60.206 -
  // 12.0412 = 48.1648, the level of a magnitude of 256.
  const double offset = 20.0 * std::log(static_cast<double>(points)) / 2.302585092994046 - 12.0412;
  const bool average = spectrum.flgDoAverage != 0;
  ExportSink sink(control, bins);
  if (const FileResult created = sink.Create(file); created != FileResult::kOk) return created;
  std::string& out = sink.Buffer();
  AppendHeading(out, kFrequencyHeading);
  for (int64_t k = 0; k < bins; ++k) {
    if (!sink.Next(k)) break;
    // Bin 1 of 1024 points at 48000 Hz: 24000 / 512 = 46.875 Hz.
    AppendDouble(out, static_cast<double>(k) * halfRate / static_cast<double>(m));
    out += ',';
    for (int64_t c = 0; c < n; ++c) {
      const double re = table(2 * k, c);
      // With averaging the even row already holds a power and the odd row is not read.
      double power = re;
      if (!average) {
        const double im = table(2 * k + 1, c);
        power = re * re + im * im;
      }
      // The factor is 10 / ln 10, which turns the natural logarithm of a power into dB: 100 gives
      // 20. Zero power gives minus infinity, written as "-inf".
      AppendDouble(out, std::log(power) * 4.3429448190325175 - offset);
      out += ',';
    }
    out += kLineEnd;
  }
  return sink.Finish();
}

FileResult FileSaveSamplesBin(const std::filesystem::path& file, const StreamSamples& samples,
                              const JobControl& control) {
  return WriteBinary(file, samples, false, control);
}

FileResult FileSaveDataBlocksBin(const std::filesystem::path& file, const StreamSamples& samples,
                                 const JobControl& control) {
  return WriteBinary(file, samples, true, control);
}

FileResult RunStreamExport(StreamExport kind, const std::filesystem::path& file, const StreamSamples& samples,
                           const SpectrumSnapshot& spectrum, const JobControl& control) {
  switch (kind) {
    case StreamExport::DataBlocks:
      return FileSaveDataBlocks(file, samples, control);
    case StreamExport::Samples:
      return FileSaveSamples(file, samples, control);
    case StreamExport::Traces:
      return FileSaveTraces(file, samples, control);
    case StreamExport::FFTdata:
      return FileSaveFFT(file, spectrum, control);
    case StreamExport::SamplesBin:
      return FileSaveSamplesBin(file, samples, control);
    case StreamExport::DataBlocksBin:
      return FileSaveDataBlocksBin(file, samples, control);
  }
  // Reached only by a value that is none of the enumerators; no file has been touched then.
  return FileResult::kInternalError;
}

}  // namespace corvalis
