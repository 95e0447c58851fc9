// A reader thread walks the frames below the complete count while the
// writer appends a million frames. Run under ThreadSanitizer (the tsan
// preset) this proves the store's publication contract.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/capture/frame_store.h"
#include "core/capture/zel_reader.h"
#include "frame_store_records.h"
#include "zel_writer.h"

namespace corvalis {
namespace {

uint64_t CmdOf(uint64_t i) { return (i * 0x9E3779B97F4Aull) & 0xFFFFFFFFFFFFull; }

TEST(FrameStoreThreadsTest, ReaderSeesCompleteFramesWhileTheWriterAppends) {
  FrameStore store;
  const uint64_t count = 1000000;
  std::atomic<bool> done{false};
  std::atomic<uint64_t> bad{0};
  std::atomic<uint64_t> checked{0};

  std::thread reader([&] {
    uint64_t next = 0;
    for (;;) {
      const bool finished = done.load(std::memory_order_acquire);
      const uint64_t complete = store.CompleteCount();
      for (; next < complete; ++next) {
        // Every reader-set field of a complete frame holds its final value.
        if (store.iCmd(next) != CmdOf(next) || store.TimeStamp(next) != next * 3906 ||
            store.Offset(next) != next * 136 || store.BusFrequency(next) != 12288000 ||
            store.ParityCheck(next) != (next & 1)) {
          bad.fetch_add(1);
        }
      }
      // Go back over a few earlier frames too, as a list that scrolls would.
      for (uint64_t k = 0; k < complete && k < 64; ++k) {
        if (store.iCmd(complete - 1 - k) != CmdOf(complete - 1 - k)) bad.fetch_add(1);
      }
      if (finished && next == store.CompleteCount()) break;
    }
    checked.store(next);
  });

  for (uint64_t i = 0; i < count; ++i) {
    FrameRecord record;
    record.Offset = i * 136;
    record.iCmd = CmdOf(i);
    record.TimeStamp = i * 3906;
    record.ParityCheck = static_cast<uint8_t>(i & 1);
    ASSERT_TRUE(store.Append(record));
    // A frame is complete once the next one is read: its frequency is set then.
    if (i > 0) {
      store.SetBusFrequency(i - 1, 12288000);
      if (i % 1000 == 0) store.Publish(i);
    }
  }
  store.SetBusFrequency(count - 1, 12288000);
  store.Publish(count);
  done.store(true, std::memory_order_release);
  reader.join();
  EXPECT_EQ(bad.load(), 0u);
  EXPECT_EQ(checked.load(), count);
}

// The same with records that send chunks to their frame-by-frame fallbacks
// while the reader reads the frames before them.
TEST(FrameStoreThreadsTest, ReaderSeesIrregularFramesWhileTheWriterAppends) {
  const size_t count = 40 * FrameStore::kChunkFrames + 77;
  const test_store::Frames frames = test_store::RandomFrames(7, count);
  FrameStore store;
  std::atomic<bool> done{false};
  std::atomic<uint64_t> bad{0};
  std::thread reader([&] {
    uint64_t next = 0;
    for (;;) {
      const bool finished = done.load(std::memory_order_acquire);
      const uint64_t complete = store.CompleteCount();
      for (; next < complete; ++next) {
        const FrameRecord& r = frames.Records[next];
        if (store.Offset(next) != r.Offset || store.TimeStamp(next) != r.TimeStamp || store.iCmd(next) != r.iCmd ||
            store.BusFrequency(next) != (next + 1 < count ? frames.Hz[next] : 0)) {
          bad.fetch_add(1);
        }
      }
      // Earlier frames of the chunk being filled, as a list that scrolls would.
      for (uint64_t k = complete & ~uint64_t{FrameStore::kChunkFrames - 1}; k < complete; k += 97) {
        if (store.Offset(k) != frames.Records[k].Offset || store.TimeStamp(k) != frames.Records[k].TimeStamp) {
          bad.fetch_add(1);
        }
      }
      if (finished && next == store.CompleteCount()) break;
    }
  });
  for (uint64_t i = 0; i < count; ++i) {
    ASSERT_TRUE(store.Append(frames.Records[i]));
    if (i > 0) {
      store.SetBusFrequency(i - 1, frames.Hz[i - 1]);
      store.Publish(i);
    }
  }
  store.Publish(count);
  done.store(true, std::memory_order_release);
  reader.join();
  EXPECT_EQ(bad.load(), 0u);
}

TEST(FrameStoreThreadsTest, WindowReadsFramesWhileTheReaderLoads) {
  std::vector<test_zel::ZelFrame> frames(20000);
  for (size_t n = 0; n < frames.size(); ++n) frames[n].Cmd = test_zel::Access(3, n % 12, n & 0xFFFF, n & 0xFF);
  const std::vector<uint8_t> bytes = test_zel::WriteZel(frames);
  ZelCapture capture;
  std::atomic<bool> done{false};
  uint64_t bad = 0, seen = 0;
  std::thread window([&] {
    for (;;) {
      const bool finished = done.load(std::memory_order_acquire);
      const uint64_t complete = capture.Frames.CompleteCount();
      (void)capture.iZELLoadPosition.load();
      (void)capture.flgFileLoaded.load();
      for (uint64_t i = seen; i < complete; ++i) {
        const FrameContent frame = capture.Frames(i).value_or(FrameContent{});
        if (frame.Command.ParameterData[1] != (i & 0xFFFF) || frame.Rows != 48 || frame.Bits.size() != 49 ||
            frame.BusFrequency != (i + 1 < frames.size() ? 12288000u : 0u)) {
          ++bad;
        }
      }
      seen = complete;
      if (finished && seen == capture.Frames.CompleteCount()) break;
    }
  });
  EXPECT_EQ(FileLoadZelRev2(capture, MappedFile::FromBytes(bytes)), FileResult::kOk);
  done.store(true, std::memory_order_release);
  window.join();
  EXPECT_EQ(bad, 0u);
  EXPECT_EQ(seen, frames.size());
}

}  // namespace
}  // namespace corvalis
