#include "core/streamview/data_file_generator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "core/fileio/file_replace.h"
#include "core/model/module1.h"
#include "core/model/rate_text.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFullScale = 2147483648.0;  // 2^31
constexpr int64_t kMaxInterval = 65536;
constexpr int64_t kMaxSampleSize = 64;
constexpr int64_t kMaxChannels = 8;
constexpr char kNilLine[] = "0000000000000000\r\n";
constexpr size_t kNilLineSize = sizeof kNilLine - 1;
// Below this, a double converts to int64_t without overflow.
constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63

// The decimal text of a field: thousand separators read as decimal separators, the decimal
// separator as ".".
double DecimalValue(const std::string& text, const Module1Module& module1) {
  const std::string decimal =
      module1.strDecimalSeparator.empty() ? std::string(".") : module1.strDecimalSeparator;
  std::string t = text;
  if (!module1.strThousandSeparator.empty() && module1.strThousandSeparator != decimal)
    t = ReplaceAll(t, module1.strThousandSeparator, decimal);
  if (decimal != ".") t = ReplaceAll(t, decimal, ".");
  return Val(t);
}

// Truncation toward zero of a value that fits 64 bits; nothing otherwise.
std::optional<int64_t> Whole(double value) {
  if (!std::isfinite(value) || value >= kInt64Limit || value <= -kInt64Limit) return std::nullopt;
  return static_cast<int64_t>(value);
}

// A rate counted in mHz, when it is at least 1 mHz and fits 64 bits.
std::optional<int64_t> Millis(double rate) {
  const auto whole = Whole(1000.0 * rate);
  if (!whole || *whole < 1) return std::nullopt;
  return whole;
}

std::optional<int64_t> Product(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

// Least common multiple of two positive values, when it fits 64 bits.
std::optional<int64_t> Lcm(std::optional<int64_t> a, std::optional<int64_t> b) {
  if (!a || !b || *a < 1 || *b < 1) return std::nullopt;
  const int64_t divisor = Module1Module::PGCD(*a, *b);
  if (divisor < 1) return std::nullopt;
  if (!Product(*a / divisor, *b)) return std::nullopt;
  return Module1Module::PPCM(*a, *b);
}

std::string Count(int64_t value) {
  return std::to_string(value);
}

// The whole number at the start of a field, held within 1 .. most. Once the editing has ended, a
// number outside is written back into the field as the limit it was held to; while the user types,
// the field stays as it stands and one without a number of at least 1 gives nothing.
std::optional<int64_t> FieldWithin(std::string& field, int64_t most, FieldEdit edit) {
  const int64_t value = LeadingInteger(field);
  if (value < 1) {
    if (edit == FieldEdit::Typing) return std::nullopt;
    field = "1";
    return 1;
  }
  if (value > most) {
    if (edit == FieldEdit::Ended) field = Count(most);
    return most;
  }
  return value;
}

// The item `index` of `items`, or "" outside.
const std::string& ItemAt(const std::vector<std::string>& items, int64_t index) {
  static const std::string none;
  return index >= 0 && index < static_cast<int64_t>(items.size()) ? items[static_cast<size_t>(index)] : none;
}

// The loop of step 11; nothing when a rate gives no greatest common divisor or a value does not
// fit 64 bits.
struct Loop {
  int64_t framesInLoop = 0;
  int64_t dataBlocks = 0;
  int64_t validSamples = 0;
};

std::optional<Loop> LoopOf(DataFileGeneratorState& w) {
  const auto frame = Millis(w.fFrameRate);
  const auto tone = Millis(w.fToneFrequency);
  const auto channel = Millis(w.fChannelRate);
  const auto sample = Millis(w.fSampleRate);
  if (w.iBusFrequency <= 0 || !frame || !tone || !channel || !sample) return std::nullopt;
  // A flow-controlled port carries at most one sample per data block.
  if (*sample > *channel) return std::nullopt;

  const auto toneTerm =
      Whole(1000.0 * w.fFrameRate / static_cast<double>(Module1Module::PGCD(*frame, *tone)));
  const int64_t r = Module1Module::PGCD(*channel, *sample);
  if (r < 1) return std::nullopt;
  const auto repeat = Whole(1000.0 * w.fChannelRate / static_cast<double>(r));
  const auto valid = Whole(1000.0 * w.fSampleRate / static_cast<double>(r));
  if (!repeat || !valid || *repeat < 1 || *valid < 1) return std::nullopt;
  w.iRepeatPeriod = *repeat;
  w.iNbrValid = *valid;

  // The loop counts frames; the quotients below are exact, as each divisor divides its dividend.
  const auto blocksOfFlow = Lcm(w.iBlockCycle, w.iRepeatPeriod);
  const auto flowTerm = blocksOfFlow ? Product(*blocksOfFlow / w.iBlockCycle, w.iFrameCycle) : std::nullopt;
  const auto loop = Lcm(Lcm(Lcm(w.iFrameCycle, toneTerm), flowTerm), 15);
  if (!loop) return std::nullopt;
  const auto dataBlocks = Product(*loop / w.iFrameCycle, w.iBlockCycle);
  if (!dataBlocks) return std::nullopt;
  const auto validSamples = Product(*dataBlocks / w.iRepeatPeriod, w.iNbrValid);
  if (!validSamples) return std::nullopt;
  return Loop{*loop, *dataBlocks, *validSamples};
}

// The 64-bit word of one data block as 16 upper-case hexadecimal digits and CR LF.
void AppendHexLine(std::string& out, uint64_t word) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char line[18];
  for (int i = 15; i >= 0; --i) {
    line[i] = kDigits[word & 0xF];
    word >>= 4;
  }
  line[16] = '\r';
  line[17] = '\n';
  out.append(line, sizeof line);
}

double Clamp2(double v) {
  return std::clamp(v, -2.0, 2.0);
}

// x x 2^31 truncated toward zero and held within the 32-bit signed range.
int32_t Saturated(double x) {
  const double v = std::trunc(x * kFullScale);
  if (std::isnan(v)) return 0;
  if (v >= kFullScale) return std::numeric_limits<int32_t>::max();
  if (v <= -kFullScale) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

const std::vector<std::string>& DataModeItems() {
  static const std::vector<std::string> items = {"Normal", "PRBS", "Static_0", "Static_1"};
  return items;
}

const std::vector<std::string>& FlowModeItems() {
  static const std::vector<std::string> items = {"Normal (Isochronous)", "Tx Controlled (Push)",
                                                 "Rx Controlled (Pull)"};
  return items;
}

const std::vector<std::string>& FrameRowItems() {
  static const std::vector<std::string> items = [] {
    std::vector<std::string> made;
    for (int64_t code = 0; code < 24; ++code)
      made.push_back(code == 15 ? std::string("15 - Reserved")
                                : Count(code) + " - " + Count(Module1Module::GetRows(code)) + " rows");
    return made;
  }();
  return items;
}

const std::vector<std::string>& FrameColumnItems() {
  static const std::vector<std::string> items = [] {
    std::vector<std::string> made;
    for (int64_t code = 0; code < 8; ++code)
      made.push_back(Count(code) + " - " + Count(2 * code + 2) + " columns");
    return made;
  }();
  return items;
}

std::string GeneratorNumberText(double value, const std::string& decimalSeparator) {
  if (!std::isfinite(value)) return "0";
  char buffer[64];
  std::to_chars_result result{};
  if (value == std::trunc(value) && std::fabs(value) < 1e18) {
    result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value));
  } else {
    result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  }
  if (result.ec != std::errc()) return "0";
  std::string text(buffer, result.ptr);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
  }
  return Replace(text, ".", decimalSeparator.empty() ? std::string(".") : decimalSeparator);
}

void GetValues(DataFileGeneratorState& w, DataFileGeneratorForm& form, const Module1Module& module1,
               FieldEdit edit) {
  const std::string separator =
      module1.strDecimalSeparator.empty() ? std::string(".") : module1.strDecimalSeparator;
  auto number = [&](double value) { return GeneratorNumberText(value, separator); };
  auto rate = [&](double value) { return Replace(RateText(value), ".", separator); };

  // 1 to 3: the bus and the frame.
  w.iBusFrequency = Whole(DecimalValue(form.T_BusFreq, module1) * 1000000.0).value_or(0);
  w.iFrameRows = Module1Module::GetRows(LeadingInteger(ItemAt(FrameRowItems(), form.PopRows)));
  w.iFrameCols = Module1Module::GetColumns(LeadingInteger(ItemAt(FrameColumnItems(), form.PopColumns)));
  w.iFrameSize = w.iFrameCols * w.iFrameRows;
  w.fFrameRate = 2.0 * static_cast<double>(w.iBusFrequency) / static_cast<double>(w.iFrameSize);
  const bool bus = w.iBusFrequency > 0;
  form.L_FrameRate = "Frame Rate : " + (bus ? rate(w.fFrameRate / 1000) : std::string("-")) + " kHz";

  // 4 and 5: the port, its fields held within their limits. While a field being typed holds no
  // number, the properties it gave stay and nothing is derived from it.
  const std::optional<int64_t> interval = FieldWithin(form.T_SampleInterval, kMaxInterval, edit);
  if (interval) {
    w.iSampleInterval = *interval;
    w.fChannelRate = 2.0 * static_cast<double>(w.iBusFrequency) / static_cast<double>(w.iSampleInterval);
  }
  form.L_ChannelRate =
      "Channel Rate : " + (bus && interval ? rate(w.fChannelRate / 1000) : std::string("-")) + " kHz";
  const std::optional<int64_t> size = FieldWithin(form.T_SampleSize, kMaxSampleSize, edit);
  if (size) w.iSampleSize = *size;

  // 6 and 7: the channels that fit the word, beside the two flow bits in the flow-controlled modes.
  // Without a sample size the list and the count stay as they are.
  w.iFlowMode = std::clamp<int64_t>(form.PopFlowMode, 0, 2);
  if (size) {
    const int64_t count = std::min<int64_t>((w.iFlowMode != 0 ? 62 : 64) / w.iSampleSize, kMaxChannels);
    form.PopChannelsCount = count;
    if (count < w.iNbrOfChannels) w.iNbrOfChannels = count;
    w.iNbrOfChannels = std::max<int64_t>(w.iNbrOfChannels, 0);
    form.PopChannels = w.iNbrOfChannels - 1;
  }

  // 8 to 10: the sample rate and the tone; an isochronous port has a sample in every data block.
  w.fSampleRate = DecimalValue(form.T_SampleRate, module1) * 1000.0;
  w.iDataMode = std::clamp<int64_t>(form.PopDataMode, 0, 3);
  w.fToneFrequency = DecimalValue(form.T_SineFreq, module1);
  w.fToneAmplitude = DecimalValue(form.T_SineAmpl, module1);
  if (w.iFlowMode != 0) {
    form.T_SampleRateEnabled = true;
  } else {
    if (interval) form.T_SampleRate = number(w.fChannelRate / 1000);
    w.fSampleRate = w.fChannelRate;
    form.T_SampleRateEnabled = false;
  }

  // 11: the frame block after which tone, data blocks, frames and flow pattern all start again.
  if (interval) {
    const int64_t g = Module1Module::PGCD(w.iSampleInterval, w.iFrameSize);
    w.iFrameCycle = w.iSampleInterval / g;
    w.iBlockCycle = w.iFrameSize / g;
  }
  const std::optional<Loop> loop = interval ? LoopOf(w) : std::nullopt;
  if (loop) {
    w.iNbrOfFramesInLoop = loop->framesInLoop;
    w.iNbrOfDataBlocks = loop->dataBlocks;
    w.iNbrOfValidSamples = loop->validSamples;
  } else {
    w.iNbrOfFramesInLoop = 0;
    w.iNbrOfDataBlocks = 0;
    w.iNbrOfValidSamples = 0;
  }
  w.flgSettingsValid = loop.has_value() && size.has_value() && w.iNbrOfChannels >= 1;

  // 12: the texts. Settings without a frame block to write, a channel among them, show none.
  const bool valid = w.flgSettingsValid;
  auto loopCount = [&](int64_t value) { return valid ? Count(value) : std::string("-"); };
  form.L_FramesInLoop = "block(s) of " + loopCount(w.iNbrOfFramesInLoop) + " frames";
  form.L_DataBlocks = "A frame block contains " + loopCount(w.iNbrOfDataBlocks) + " Data Blocks";
  form.L_ValidSamples = "A frame block contains " + loopCount(w.iNbrOfValidSamples) + " valid samples";
  const std::string none = "-";
  form.CB_EmptyFramesCaption =
      "Add an extra " + (interval ? Count(w.iBlockCycle) : none) + " nil data block(s) at the beginning";
  form.L_FrameCycle = "(it corresponds to " + (interval ? Count(w.iFrameCycle) : none) + " frames)";
  // The loop is a whole multiple of the frame cycle, so the count of cycles in it is exact.
  form.L_SSP = valid ? "SSP can be set every " + Count(Module1Module::PGCD(w.iNbrOfFramesInLoop, w.iFrameCycle)) +
                           " (max " + Count(w.iNbrOfFramesInLoop / w.iFrameCycle) + ") frames"
                     : std::string("SSP can be set every - (max -) frames");
  form.B_GenerateEnabled = valid;
}

void PopChannels_Change(DataFileGeneratorState& w, DataFileGeneratorForm& form, const Module1Module& module1,
                        FieldEdit edit) {
  w.iNbrOfChannels = form.PopChannels + 1;
  GetValues(w, form, module1, edit);
}

DataFileJob DataFileJobOf(const DataFileGeneratorState& w, DataFileGeneratorForm& form, uint64_t seed) {
  DataFileJob job;
  job.iNbrOfDataBlocks = w.iNbrOfDataBlocks;
  job.iBlockCycle = w.iBlockCycle;
  job.iSampleSize = w.iSampleSize;
  job.iNbrOfChannels = w.iNbrOfChannels;
  job.iDataMode = w.iDataMode;
  job.iFlowMode = w.iFlowMode;
  job.iNbrValid = w.iNbrValid;
  job.iRepeatPeriod = w.iRepeatPeriod;
  job.fToneFrequency = w.fToneFrequency;
  job.fToneAmplitude = w.fToneAmplitude;
  job.fSampleRate = w.fSampleRate;
  job.Build = LeadingInteger(form.T_NbBlocks);
  if (job.Build < 1) {
    job.Build = 1;
    form.T_NbBlocks = "1";
  }
  job.EmptyFrames = form.CB_EmptyFrames;
  job.AddDither = form.CB_AddDither;
  job.Seed = seed;
  return job;
}

bool DataFileJobValid(const DataFileJob& job) {
  const int64_t s = job.iSampleSize;
  const int64_t c = job.iNbrOfChannels;
  if (s < 1 || s > kMaxSampleSize || c < 1 || c > kMaxChannels) return false;
  if (job.iDataMode < 0 || job.iDataMode > 3 || job.iFlowMode < 0 || job.iFlowMode > 2) return false;
  if (c * s > (job.iFlowMode != 0 ? 62 : 64)) return false;
  if (job.iFlowMode != 0 && (job.iRepeatPeriod < 1 || job.iNbrValid < 0 || job.iNbrValid > job.iRepeatPeriod))
    return false;
  return job.iNbrOfDataBlocks >= 1 && job.Build >= 1 && job.iBlockCycle >= 0 &&
         std::isfinite(job.fSampleRate) && job.fSampleRate > 0;
}

DataFileLines::DataFileLines(const DataFileJob& job, PrbsRegister& Q) : job_(job), Q_(Q), random_(job.Seed) {
  // A job that cannot be written gives no line at all, not even the prefix.
  const bool valid = DataFileJobValid(job_);
  prefix_ = valid && job_.EmptyFrames ? job_.iBlockCycle : 0;
  int64_t data = 0;
  if (__builtin_mul_overflow(job_.iNbrOfDataBlocks, job_.Build, &data))
    data = std::numeric_limits<int64_t>::max();
  if (!valid) data = 0;
  if (__builtin_add_overflow(data, prefix_, &lines_)) lines_ = std::numeric_limits<int64_t>::max();
  const int64_t s = std::clamp<int64_t>(job_.iSampleSize, 1, kMaxSampleSize);
  mask_ = s >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> s);
  sampleMask_ = s >= 64 ? ~uint64_t{0} : ~(~uint64_t{0} >> s);
  omega_ = kTwoPi * job_.fToneFrequency / job_.fSampleRate;
  amplitude_ = std::pow(10.0, job_.fToneAmplitude / 20.0);
  dither_ = !job_.AddDither ? 0.0 : s > 1 ? std::ldexp(1.0, -static_cast<int>(s)) : std::ldexp(1.0, -18);
  GetPrbsBit(Q_, 1);
}

// Normally distributed numbers (mean 0, deviation 1) by the polar method, from the seeded 64-bit
// Mersenne twister, whose output the language fixes: the same seed gives the same file everywhere.
double DataFileLines::NextNormal() {
  if (spareReady_) {
    spareReady_ = false;
    return spare_;
  }
  double u = 0, v = 0, q = 0;
  do {
    u = 2.0 * std::ldexp(static_cast<double>(random_() >> 11), -53) - 1.0;
    v = 2.0 * std::ldexp(static_cast<double>(random_() >> 11), -53) - 1.0;
    q = u * u + v * v;
  } while (q >= 1.0 || q == 0.0);
  const double f = std::sqrt(-2.0 * std::log(q) / q);
  spare_ = v * f;
  spareReady_ = true;
  return u * f;
}

uint64_t DataFileLines::NextWord() {
  const int64_t s = job_.iSampleSize;
  const int64_t channels = job_.iNbrOfChannels;
  uint64_t flow = 3;
  bool sample = true;
  if (job_.iFlowMode != 0) {
    accumulator_ += job_.iNbrValid;
    if (accumulator_ < job_.iRepeatPeriod) {
      sample = false;
      for (int64_t k = 0; k < channels; ++k) values_[k] = 0;
      flow = static_cast<uint64_t>(3 - job_.iFlowMode);
    } else {
      accumulator_ -= job_.iRepeatPeriod;
    }
  }
  if (sample) {
    switch (job_.iDataMode) {
      case 0: {
        const double x = (dither_ != 0 ? dither_ * NextNormal() : 0.0) +
                         amplitude_ * std::sin(static_cast<double>(n_) * omega_);
        uint64_t value = 0;
        if (s > 1) {
          // The working value is 32 bits wide: a sample of more bits has zeros below it.
          value = static_cast<uint64_t>(static_cast<uint32_t>(Saturated(x)) & mask_) << 32;
        } else {
          const double s1 = Clamp2(s1_ + (x - y_) * 0.25);
          const double s2 = Clamp2(s2_ + (s1_ - y_) * 0.5);
          const double s3 = Clamp2(s3_ + (s2_ - y_) * 0.25);
          y_ = s3_ > 0 ? 1.0 : s3_ < 0 ? -1.0 : 0.0;
          s1_ = s1;
          s2_ = s2;
          s3_ = s3;
          value = y_ > 0 ? static_cast<uint64_t>(mask_) << 32 : 0;
        }
        for (int64_t k = 0; k < channels; ++k) values_[k] = value;
        break;
      }
      case 1: {
        // Only channel 0 carries the pattern, its first bit drawn the most significant; a sample of
        // more than 32 bits takes further register bits.
        uint64_t value = 0;
        for (int64_t j = 0; j < s; ++j)
          if (GetPrbsBit(Q_, 0) != 0) value |= uint64_t{1} << (63 - j);
        values_[0] = value;
        break;
      }
      case 2:
        for (int64_t k = 0; k < channels; ++k) values_[k] = 0;
        break;
      default:
        for (int64_t k = 0; k < channels; ++k) values_[k] = sampleMask_;
        break;
    }
    ++n_;
  }
  const int64_t top = job_.iFlowMode != 0 ? 61 : 63;
  uint64_t word = job_.iFlowMode != 0 ? flow << 62 : 0;
  for (int64_t k = 0; k < channels; ++k) {
    const int64_t lowest = top + 1 - s * (k + 1);
    if (lowest < 0) break;
    const uint64_t field = values_[k] >> (64 - s);
    word |= field << lowest;
  }
  return word;
}

bool DataFileLines::AppendNext(std::string& out) {
  if (done_ >= lines_) return false;
  if (done_ < prefix_) {
    out.append(kNilLine, kNilLineSize);
  } else {
    const uint64_t word = NextWord();
    if (job_.iSampleSize > 1 || job_.iFlowMode != 0) {
      AppendHexLine(out, word);
    } else {
      out.append(word != 0 ? "1\r\n" : "0\r\n");
    }
  }
  ++done_;
  return true;
}

DataFileWriteResult WriteDataFile(const std::filesystem::path& target, const DataFileJob& job,
                                  PrbsRegister& Q, std::stop_token stop,
                                  const std::function<void(int64_t done, int64_t total)>& progress) {
  DataFileWriteResult outcome;
  if (!DataFileJobValid(job)) {
    outcome.result = FileResult::kInternalError;
    return outcome;
  }
  ReplacingFile file;
  outcome.result = file.Create(target);
  if (outcome.result != FileResult::kOk) return outcome;
  DataFileLines lines(job, Q);
  constexpr size_t kPiece = size_t{1} << 18;
  std::string piece;
  piece.reserve(kPiece + 32);
  if (progress) progress(0, lines.Lines());
  while (lines.AppendNext(piece)) {
    if (piece.size() < kPiece) continue;
    outcome.result = file.Write(piece);
    if (outcome.result != FileResult::kOk) return outcome;
    piece.clear();
    if (stop.stop_requested()) {
      outcome.cancelled = true;
      return outcome;
    }
    if (progress) progress(lines.Done(), lines.Lines());
  }
  if (stop.stop_requested()) {
    outcome.cancelled = true;
    return outcome;
  }
  outcome.result = file.Commit(piece);
  if (outcome.result != FileResult::kOk) return outcome;
  outcome.lines = lines.Done();
  if (progress) progress(lines.Done(), lines.Lines());
  return outcome;
}

}  // namespace corvalis
