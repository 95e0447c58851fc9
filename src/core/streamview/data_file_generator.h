// The stream data-file generator: the settings of the generator window (bus, port, tone), the loop
// arithmetic that derives its frame block from them, and the stream data file that it writes for
// the traffic generator, one line per data block.
//
// The window owns a DataFileGeneratorState (its properties) and a DataFileGeneratorForm (what its
// controls hold). Every change of a setting copies the controls into the form and runs GetValues,
// which stores the properties and writes the corrected fields, the channel list and the derived
// labels back into the form; the window then shows the form. A generation works on a DataFileJob,
// a snapshot taken when it starts, so it can run on a worker while the user goes on editing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

#include "core/dsp/prbs_source.h"
#include "core/fileio/file_result.h"

namespace corvalis {

struct Module1Module;

// Reported when the data file cannot be written; the file named keeps what it held.
inline constexpr char kDataFileWriteFailureText[] =
    "The file is unavailble for write transactions.  Check if it is not Read-Only or locked by another "
    "application.";

// The items of the window's popups, in order.
const std::vector<std::string>& DataModeItems();     // "Normal", "PRBS", "Static_0", "Static_1"
const std::vector<std::string>& FlowModeItems();     // "Normal (Isochronous)", "Tx Controlled (Push)", ...
const std::vector<std::string>& FrameRowItems();     // "0 - 48 rows" ... "15 - Reserved" ... "23 - 180 rows"
const std::vector<std::string>& FrameColumnItems();  // "0 - 2 columns" ... "7 - 16 columns"

// The window's properties. Integers are 64-bit, rates in Hz. The initial values are replaced by
// GetValues when the window opens.
struct DataFileGeneratorState {
  int64_t iBusFrequency = 12288000;
  double fFrameRate = 256000;
  double fChannelRate = 48000;
  double fSampleRate = 48000;
  int64_t iFrameSize = 96;      // bit slots of a frame: rows x columns
  int64_t iSampleInterval = 1;  // bit slots of a data block
  int64_t iFrameRows = 48;
  int64_t iFrameCols = 2;
  int64_t iSampleSize = 24;         // bits per sample, 1 to 64
  int64_t iNbrOfChannels = 1;       // channels written, 0 to 8
  double fToneFrequency = 1000;     // Hz
  double fToneAmplitude = -3.0;     // dBFs
  int64_t iNbrOfFramesInLoop = 15;  // frames of one frame block
  int64_t iNbrOfValidSamples = 1;   // samples per channel in one frame block
  int64_t iNbrOfDataBlocks = 1;     // data blocks in one frame block
  int64_t iDataMode = 0;            // 0 Normal, 1 PRBS, 2 Static_0, 3 Static_1
  int64_t iFlowMode = 0;            // 0 Normal (Isochronous), 1 Tx Controlled (Push), 2 Rx Controlled (Pull)
  int64_t iRepeatPeriod = 160;      // data blocks in which iNbrValid samples are due
  int64_t iNbrValid = 147;
  int64_t iFrameCycle = 1;  // frames after which data blocks and frames realign
  int64_t iBlockCycle = 1;  // data blocks in that span
  PrbsRegister Q{};         // the PRBS register of the last generation
  // False while the settings give no frame block to write (a frequency or rate that is not
  // positive, a sample rate above the channel rate, a loop beyond 64 bits, no channel, a port field
  // being typed that holds no number yet): the derived labels then show "-" and "Generate Data
  // File" is disabled.
  bool flgSettingsValid = true;
};

// What the controls of the window hold: the settings that GetValues reads and the texts that it
// writes. Popups hold their selected index (-1: none).
struct DataFileGeneratorForm {
  int64_t PopDataMode = 0;
  int64_t PopFlowMode = 0;
  std::string T_BusFreq = "12.288";  // MHz
  int64_t PopRows = 0;
  int64_t PopColumns = 0;
  std::string T_SampleInterval = "512";
  std::string T_SampleSize = "24";
  int64_t PopChannelsCount = 1;  // the items "1" to PopChannelsCount
  int64_t PopChannels = 0;
  std::string T_SampleRate = "48";  // kHz
  bool T_SampleRateEnabled = true;
  std::string T_SineFreq = "1000";  // Hz
  std::string T_SineAmpl = "-6";    // dBFs
  bool CB_AddDither = true;
  bool CB_EmptyFrames = true;
  std::string T_NbBlocks = "1";

  // Written by GetValues.
  std::string L_FrameRate;
  std::string L_ChannelRate;
  std::string CB_EmptyFramesCaption;
  std::string L_FrameCycle;
  std::string L_FramesInLoop;
  std::string L_DataBlocks;
  std::string L_ValidSamples;
  std::string L_SSP;
  bool B_GenerateEnabled = true;
};

// How GetValues treats the sample interval and sample size fields.
enum class FieldEdit {
  // The user may still be typing: the fields are read as they stand and never rewritten. A field
  // without a number of at least 1 (an emptied one, say) gives nothing to derive or generate; a
  // number above its limit counts as the limit.
  Typing,
  // The editing has ended (or the file is about to be written): a number outside its limits is
  // held to the limit and the field shows it.
  Ended,
};

// Reads every setting of `form`, stores the properties in `w` and writes the corrected fields, the
// channel list and the derived texts back into `form`. The decimal fields are read with the
// separators of `module1`.
void GetValues(DataFileGeneratorState& w, DataFileGeneratorForm& form, const Module1Module& module1,
               FieldEdit edit = FieldEdit::Ended);
// The channel popup's choice: iNbrOfChannels := its index + 1, then GetValues.
void PopChannels_Change(DataFileGeneratorState& w, DataFileGeneratorForm& form, const Module1Module& module1,
                        FieldEdit edit = FieldEdit::Ended);

// A number as the window shows it: whole values without a decimal point, others with at most six
// decimals, `decimalSeparator` in place of ".".
std::string GeneratorNumberText(double value, const std::string& decimalSeparator);

// The snapshot of the settings and controls that one generation reads.
struct DataFileJob {
  int64_t iNbrOfDataBlocks = 0;
  int64_t iBlockCycle = 1;
  int64_t iSampleSize = 24;
  int64_t iNbrOfChannels = 1;
  int64_t iDataMode = 0;
  int64_t iFlowMode = 0;
  int64_t iNbrValid = 1;
  int64_t iRepeatPeriod = 1;
  double fToneFrequency = 1000;
  double fToneAmplitude = -6;
  double fSampleRate = 48000;
  int64_t Build = 1;         // frame blocks written
  bool EmptyFrames = false;  // the nil data blocks first
  bool AddDither = false;
  uint64_t Seed = 0;  // of the normal random numbers of the dither
};

// The job of a press on "Generate Data File": the properties of `w`, the Build count read from
// T_NbBlocks (a count below 1 or no number gives 1, and the field then shows "1"), the two check
// boxes and `seed`.
DataFileJob DataFileJobOf(const DataFileGeneratorState& w, DataFileGeneratorForm& form, uint64_t seed);

// True when a job describes a file that can be written: a sample size of 1 to 64, 1 to 8 channels
// that fit the word beside the flow bits, a known data and flow mode, a flow ratio of at most one
// sample per data block, and a data block to write.
bool DataFileJobValid(const DataFileJob& job);

// The lines of a data file, formed one at a time. Starting resets the register `Q`, which then
// runs on over the whole file.
class DataFileLines {
 public:
  DataFileLines(const DataFileJob& job, PrbsRegister& Q);

  // Lines in all: the prefix and iNbrOfDataBlocks x Build data lines (held at the largest count
  // when that product does not fit).
  int64_t Lines() const { return lines_; }
  int64_t Done() const { return done_; }
  // Appends the next line with its CR LF to `out`; false (nothing appended) after the last one.
  bool AppendNext(std::string& out);

 private:
  uint64_t NextWord();
  double NextNormal();

  DataFileJob job_;
  PrbsRegister& Q_;
  int64_t prefix_ = 0;
  int64_t lines_ = 0;
  int64_t done_ = 0;
  uint32_t mask_ = 0;        // the top min(S, 32) bits
  uint64_t sampleMask_ = 0;  // the top S bits of a 64-bit channel value
  double omega_ = 0;
  double amplitude_ = 0;
  double dither_ = 0;
  int64_t n_ = 0;
  int64_t accumulator_ = 0;
  double s1_ = 0, s2_ = 0, s3_ = 0, y_ = -1;
  uint64_t values_[8] = {};  // channel values, the sample in the top bits
  std::mt19937_64 random_;   // the seeded source of the dither
  bool spareReady_ = false;
  double spare_ = 0;
};

struct DataFileWriteResult {
  FileResult result = FileResult::kOk;
  bool cancelled = false;  // stopped before the end: nothing was written
  int64_t lines = 0;       // lines written
};

// Writes the data file of `job` to `target` through a temporary file beside it that replaces the
// target once complete, so that a failure or a stop leaves the target as it was. `progress` is told
// the lines done and the lines in all now and then; `stop` is read between pieces of the file.
// An invalid job writes nothing and gives kInternalError.
DataFileWriteResult WriteDataFile(const std::filesystem::path& target, const DataFileJob& job,
                                  PrbsRegister& Q, std::stop_token stop = {},
                                  const std::function<void(int64_t done, int64_t total)>& progress = {});

}  // namespace corvalis
