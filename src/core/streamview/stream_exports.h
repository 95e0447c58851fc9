// The viewer's exports of its one stream: four comma-separated text files
// (data blocks, samples, time data, frequency data) and two binary files
// (samples, data blocks), written from a snapshot of the processed samples
// or of the last spectrum.
//
// Text files: ASCII, every line (the fixed heading included) ends in CR LF,
// every value of a data line is followed by a comma; words as eight
// upper-case hexadecimal digits, doubles in their shortest form that reads
// back to the same value, with "." ("-inf" for minus infinity).
//
// Binary files: little-endian; a 7-byte heading (sample size, channel count,
// format flag, rate in Hz) and then the records, nothing after them.
//
// Every writer goes through the temp + rename writer: a failure or a stop
// leaves an existing file as it was and no part-written file behind.
// Results: kOk; kFileNotFound (-4) when no file was given (nothing created);
// kNotCreated when the target cannot be written or the export was stopped;
// a system error when a write failed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/capture/command_list_source.h"
#include "core/dsp/spectrum.h"
#include "core/dsp/stream_samples.h"
#include "core/fileio/file_result.h"
#include "core/streamview/data_stream_view_state.h"

namespace corvalis {

// The six exports of the viewer's File menu.
enum class StreamExport { DataBlocks, Samples, Traces, FFTdata, SamplesBin, DataBlocksBin };

// What the save dialog of an export offers.
struct StreamExportFile {
  const char* TypeName;
  const char* Extensions;
  const char* ProposedName;
};
StreamExportFile ExportFileOf(StreamExport kind);

// The message every failed export shows.
inline constexpr const char* kStreamExportFailure =
    "The file is unavailble for write transactions.  Check if it is not Read-Only or locked by another "
    "application.";

// The spectrum as the frequency-data file reads it: stored together when the
// spectrum is computed, so its size always matches its table.
struct SpectrumSnapshot {
  int64_t iNbrOfFFTPts = 0;  // N of the stored spectrum
  double fGraphFreq = 0;     // Hz, the sample rate it was computed at (48000 when not positive)
  int64_t flgDoAverage = 0;  // non-zero: row 2k holds the averaged power of bin k
  int64_t iNbrOfChannels = 0;
  SpectrumTable fTracesFFT;  // rows 2k and 2k + 1 of bin k, per trace
};

// The spectrum of the viewer as it stands, for the frequency-data file.
SpectrumSnapshot TakeSpectrumSnapshot(const DataStreamViewState& state);

// The headings of the text files.
inline constexpr const char* kDataBlocksPcmHeading = "Block number,RxReady,TxReady,channels";
inline constexpr const char* kDataBlocksPdmHeading = "Block number,channels";
inline constexpr const char* kSamplesHeading = "Sample number,channels";
inline constexpr const char* kTracesHeading = "Sample number,Time,channels";
inline constexpr const char* kFrequencyHeading = "Frequency (Hz),channel amplitude (N x)";

// The text of a double in the files: shortest round-trip form, "." as the
// decimal mark, no fraction for a whole value, "-inf" for minus infinity.
std::string ExportDouble(double value);

// The rate field of the binary heading: kHz x 1000, truncated, within
// 0 .. 4294967295 (not a number: 0).
uint32_t BinaryRateField(double sampleRateKHz);

// Text files. PCM (flgPCM 1): data blocks with their flow bits and words,
// samples only for blocks of flow 3, numbered without gaps. PDM: the bits,
// the same lines in both files.
FileResult FileSaveDataBlocks(const std::filesystem::path& file, const StreamSamples& samples,
                              const JobControl& control = {});
FileResult FileSaveSamples(const std::filesystem::path& file, const StreamSamples& samples,
                           const JobControl& control = {});
// Every row of the plotted samples: its number, its time and twice each
// channel's value (full scale +-1). A rate not above 0 counts as 48000 Hz.
FileResult FileSaveTraces(const std::filesystem::path& file, const StreamSamples& samples,
                          const JobControl& control = {});
// One line per bin below N / 2: its frequency and each channel's level in dB.
// Bins and channels are limited to what the stored table holds.
FileResult FileSaveFFT(const std::filesystem::path& file, const SpectrumSnapshot& spectrum,
                       const JobControl& control = {});

// Binary files. PCM: the samples file holds the blocks of flow 3, the
// data-block file every block after its flow byte; samples of 16 bits or
// less are written as the upper half of their word, sign-extended. PDM: both
// files hold the bits packed from bit 7 across channels and rows; a last
// partial byte is dropped.
FileResult FileSaveSamplesBin(const std::filesystem::path& file, const StreamSamples& samples,
                              const JobControl& control = {});
FileResult FileSaveDataBlocksBin(const std::filesystem::path& file, const StreamSamples& samples,
                                 const JobControl& control = {});

// Runs export `kind` (FFTdata reads `spectrum`, the others `samples`).
FileResult RunStreamExport(StreamExport kind, const std::filesystem::path& file, const StreamSamples& samples,
                           const SpectrumSnapshot& spectrum, const JobControl& control = {});

}  // namespace corvalis
