// The data the generator plays in the slots of its streams: from the frame
// whose "Start Stream" names a stream of the script's <Init> until one whose
// "Stop Stream" names it, every enabled channel carries its feed: a PRBS
// (x^8 + x^6 + x^3 + x^2 + 1 from the all-ones state, one sequence over the
// stream's PRBS channels in slot order), Static0 or Static1, a sine of the
// feed's frequency and level, or a BRA bit image, one image frame per bus
// frame. The slots come from the stream's structure laid into the frame's
// shape (the library stream's own slot rule); the image's rows from the
// library set the stream belongs to.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "../capture/zel_writer.h"
#include "core/model/module1.h"
#include "core/model/stream.h"
#include "script_player.h"
#include "xml_script_reader.h"

namespace corvalis::roundtrip {

// The library stream of a script stream's structure.
inline Stream StreamOfStructure(const Attributes& a) {
  Stream s;
  s.iSampleInterval = Number(a, "Interval");
  s.iHStart = Number(a, "Hstart");
  s.iHStop = Number(a, "Hstop");
  s.iBlockOffset = Number(a, "Offset");
  s.iSampleLength = Number(a, "Length");
  s.iPortFlowMode = Number(a, "Protocol");
  s.iBlockPackingMode = Number(a, "BlockPackingMode");
  s.iBlockGroupCount = Number(a, "BlockGroupCount");
  s.iSubBlockOffset = Number(a, "SubOffset");
  const int64_t channels = Number(a, "Channels");
  s.iPortEnable = channels <= 0 ? 0 : (int64_t{1} << std::min<int64_t>(channels, 8)) - 1;
  return s;
}

// The generator's PRBS: each bit feeds the register back.
class PrbsSource {
 public:
  uint32_t Next() {
    const uint32_t bit = (state_ >> 7) & 1;
    state_ = static_cast<uint8_t>(((state_ << 1) & 0xFE) ^ (bit != 0 ? 0x4D : 0x00));
    return bit;
  }

 private:
  uint8_t state_ = 0xFF;
};

class StreamFeeder {
 public:
  StreamFeeder(const ScriptStream& stream, const Module1Module& module1) : script_(stream) {
    definition_ = StreamOfStructure(stream.Structure);
    for (const ScriptContent& c : stream.Contents) feeds_[Number(c.Values, "ChID")] = c.Values;
    // A BRA image and the rows of its frame images.
    for (const auto& [channel, feed] : feeds_) {
      if (Text(feed, "Wave") != "bra_file") continue;
      // A missing image plays nothing (the generator would refuse the script).
      std::ifstream in(Text(feed, "Filename"), std::ios::binary);
      if (!in) continue;
      image_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      const size_t set = static_cast<size_t>(stream.Id.at(0) - 'A');
      imageRows_ = Module1Module::GetRows(module1.Streams.at(set)->iFrameRows);
    }
  }

  void Start(int64_t channelEnable) {
    if (running_) return;  // a running stream goes on
    running_ = true;
    enable_ = channelEnable;
    frame_ = 0;
  }
  void Stop() { running_ = false; }
  bool Running() const { return running_; }

  // Fills this stream's slots of one frame.
  void Fill(test_zel::ZelFrame& record) {
    if (!running_) return;
    if (!image_.empty()) {
      FillImage(record);
    } else {
      FillSamples(record);
    }
    ++frame_;
  }

 private:
  static void Put(test_zel::ZelFrame& record, size_t row, size_t column, uint32_t bit) {
    if (column == 0 || column >= 16 || row >= record.Data.size()) return;  // column 0 is the control word
    if (bit != 0) record.Data[row] = static_cast<uint16_t>(record.Data[row] | (1u << column));
  }

  void FillImage(test_zel::ZelFrame& record) {
    const size_t rows = static_cast<size_t>(imageRows_);
    const size_t first = static_cast<size_t>(frame_) * rows * 2;
    if (rows != record.Rows || first + rows * 2 > image_.size()) return;  // the image is over
    for (size_t r = 0; r < rows; ++r) {
      const auto word = static_cast<uint16_t>(static_cast<uint8_t>(image_[first + 2 * r]) |
                                              static_cast<uint8_t>(image_[first + 2 * r + 1]) << 8);
      for (size_t c = 0; c < record.Columns && c < 16; ++c) Put(record, r, c, (word >> (15 - c)) & 1u);
    }
  }

  // The slot descriptors of the frames of one repeat period in this shape.
  const std::vector<uint32_t>& Pattern(uint16_t rows, uint8_t columns, int64_t& period) {
    const int64_t slots = int64_t{rows} * columns;
    const int64_t interval = std::max<int64_t>(definition_.iSampleInterval, 1);
    period = interval / std::gcd(slots, interval);
    const uint32_t key = rows + (uint32_t{columns} << 16);
    auto it = patterns_.find(key);
    if (it == patterns_.end()) {
      std::vector<uint32_t> words(static_cast<size_t>(slots * period), 0);
      definition_.BuildChannel(words, columns, rows * period);
      it = patterns_.emplace(key, std::move(words)).first;
    }
    return it->second;
  }

  void FillSamples(test_zel::ZelFrame& record) {
    namespace sd = slot_descriptor;
    int64_t period = 1;
    const std::vector<uint32_t>& pattern = Pattern(record.Rows, record.Columns, period);
    const size_t slots = size_t{record.Rows} * record.Columns;
    const size_t base = static_cast<size_t>(frame_ % period) * slots;
    for (size_t s = 0; s < slots; ++s) {
      const uint32_t d = pattern[base + s];
      const uint32_t code = d & sd::kCodeMask;
      if (code == 0) continue;
      const size_t row = s / record.Columns, column = s % record.Columns;
      if (code == kPayloadFlowControl) {
        Put(record, row, column, 1);  // a valid sample
        continue;
      }
      const int64_t channel = static_cast<int64_t>(code % 16) - 1;  // 0-based
      if (channel < 0 || ((enable_ >> channel) & 1) == 0) continue;
      if ((d & sd::kFirst) != 0) bit_[channel] = 0;
      Put(record, row, column, NextBit(channel, (d & sd::kLast) != 0));
    }
  }

  uint32_t NextBit(int64_t channel, bool last) {
    const auto it = feeds_.find(channel);
    if (it == feeds_.end()) return 0;
    const std::string wave = Text(it->second, "Wave");
    const int64_t length = std::max<int64_t>(definition_.iSampleLength, 1);
    const int64_t k = bit_[channel]++;
    if (wave == "PRBS") return prbs_.Next();
    if (wave == "Static0") return 0;
    if (wave == "Static1") return 1;
    if (wave == "Sine" || wave == "pdm_sine") {
      if (k == 0) word_[channel] = SineSample(channel, length);
      const uint32_t bit = k < 32 ? (word_[channel] >> (31 - k)) & 1u : 0u;
      if (last) ++sample_[channel];
      return bit;
    }
    return 0;  // a file feed plays what the file holds, which the tests do not supply
  }

  // The next sine sample, left-aligned in 32 bits: one cycle every 48
  // samples per kHz of the feed at the feed's level.
  uint32_t SineSample(int64_t channel, int64_t length) {
    const double kHz = std::atof(Text(feeds_[channel], "Freq").c_str()) / 1000.0;
    const double dB = std::atof(Text(feeds_[channel], "Amplitude").c_str());
    const double amplitude = std::pow(10.0, dB / 20.0);
    const double value =
        amplitude * std::sin(2.0 * M_PI * kHz * static_cast<double>(sample_[channel]) / 48.0);
    if (length <= 1) return value >= 0 ? 0x80000000u : 0u;
    return static_cast<uint32_t>(static_cast<int32_t>(std::lround(value * 2147483647.0)));
  }

  const ScriptStream& script_;
  Stream definition_;
  std::map<int64_t, Attributes> feeds_;
  std::map<uint32_t, std::vector<uint32_t>> patterns_;
  std::string image_;
  int64_t imageRows_ = 0;
  bool running_ = false;
  int64_t enable_ = 0;
  int64_t frame_ = 0;
  PrbsSource prbs_;
  std::map<int64_t, int64_t> bit_, sample_;
  std::map<int64_t, uint32_t> word_;
};

// A slot filler playing every stream of the script as its frames start and
// stop them. The filler must be called for the frames in order.
inline SlotFiller StreamFiller(const XmlScript& script, const Module1Module& module1) {
  auto feeders = std::make_shared<std::map<std::string, std::unique_ptr<StreamFeeder>>>();
  for (const ScriptStream& stream : script.Streams) {
    (*feeders)[stream.Id] = std::make_unique<StreamFeeder>(stream, module1);
  }
  auto lastStep = std::make_shared<size_t>(SIZE_MAX);
  return [&script, feeders, lastStep](size_t, const PlayedFrame& played, test_zel::ZelFrame& record) {
    // The actions of a frame take effect once, in its first repetition.
    if (played.Step != *lastStep) {
      for (const StreamAction& action : script.Steps.at(played.Step).Frame.Streams) {
        const auto it = feeders->find(action.Id);
        if (it == feeders->end()) continue;
        if (action.Start) {
          it->second->Start(action.ChannelEnable);
        } else {
          it->second->Stop();
        }
      }
    }
    *lastStep = played.Step;
    for (auto& [id, feeder] : *feeders) feeder->Fill(record);
  };
}

}  // namespace corvalis::roundtrip
