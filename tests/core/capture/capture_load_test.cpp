// The parser's load task on writer-made captures in a temporary folder: the frame limit it takes
// from the window's state is the one the reader keeps.
#include "core/capture/capture_load.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_walk_support.h"
#include "core/capture/parser_state.h"

namespace corvalis {
namespace {

// Gives each test a folder of its own. The process id and the test name are both part of its name,
// so test processes running at the same time don't share files.
class CaptureLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("capture_load_test_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // The error code overload keeps a failed removal from throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Writes one command per frame. Addresses cycle through 1 to 11, and frame k writes the low byte
  // of k to register k, so neighbouring frames differ.
  std::filesystem::path Write(const std::string& name, uint32_t frames) {
    std::vector<uint64_t> commands;
    for (uint32_t k = 0; k < frames; ++k) commands.push_back(test_walk::Write(1 + k % 11, k, k & 0xFF));
    const std::filesystem::path path = folder_ / name;
    test_walk::WriteCaptureFile(path, commands);
    return path;
  }

  // Runs the task's body on this thread and returns the keys it posted, progress left out.
  std::vector<std::string> Run(const LoadRequest& request) {
    Task task;
    std::vector<std::string> keys;
    task.OnUpdateUI = [&](const Dictionary& args) {
      for (const auto& [key, value] : args) {
        if (key != kLoadKeyProgress) keys.push_back(key);
      }
    };
    TaskLoadZel_Run(task, request, {});
    task.Poll();
    return keys;
  }

  std::filesystem::path folder_;
};

TEST_F(CaptureLoadTest, TheReaderKeepsTheFrameLimitOfTheWindowsLoad) {
  ZelParserState state;
  // This is the limit a fresh state carries before anything changes it.
  EXPECT_EQ(LoadOptions(state).iFrameLimit, 100000000u);

  struct Case {
    uint64_t limit;
    uint64_t frames;
    std::vector<LoadNote> notes;
  };
  // Records of 48 x 2 slots: 136 bytes each.
  const std::vector<Case> cases = {
      {3, 3, {{"Frame limit reached", 3 * 136}}},
      {1, 1, {{"Frame limit reached", 136}}},
      {5, 5, {}},
      {6, 5, {}},
  };
  // One file of five frames serves every case. Limit 3 keeps three frames and notes offset 3 * 136
  // = 408, right behind the last kept record. Limit 5 equals the file's length and leaves no note,
  // since nothing was cut off.
  const std::filesystem::path file = Write("five.zel", 5);
  for (const Case& c : cases) {
    state.iFrameLimit = c.limit;
    LoadRequest request;
    request.File = file;
    request.Options = LoadOptions(state);
    // A new capture for each case keeps frames and notes of the previous load out of the counts.
    request.Capture = std::make_shared<ZelCapture>();
    const std::vector<std::string> keys = Run(request);
    // A load cut short by the limit posts the same keys in the same order as a complete one.
    EXPECT_EQ(keys, (std::vector<std::string>{"LoadZel", "Update", "Finished", "Hide"})) << c.limit;
    const ZelCapture& capture = *request.Capture;
    EXPECT_EQ(capture.Options.iFrameLimit, c.limit);
    EXPECT_EQ(capture.Frames.Size(), c.frames) << c.limit;
    ASSERT_EQ(capture.LoadNotes.size(), c.notes.size()) << c.limit;
    for (size_t k = 0; k < c.notes.size(); ++k) {
      EXPECT_EQ(capture.LoadNotes[k].Text, c.notes[k].Text);
      EXPECT_EQ(capture.LoadNotes[k].Offset, c.notes[k].Offset);
    }
  }
}

}  // namespace
}  // namespace corvalis
