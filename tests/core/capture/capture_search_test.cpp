/*
 * Checks the text search over captured frames against one capture of eleven frames whose analysis
 * marks are set by hand. A search text is split into upper-case words, the words choose a
 * candidate list (filtered frames, errors or alerts), and a candidate is a hit when every word
 * matches it. The fixture holds the capture and the three lists, so each case states only a text
 * and the frame numbers expected. Further tests search during a load, stop a search and follow its
 * progress.
 */
#include "core/capture/capture_search.h"

#include <gtest/gtest.h>

#include "command_walk_support.h"

namespace corvalis {
namespace {

using test_walk::kAck;
using test_walk::kNak;
using test_walk::kPreq;
using test_walk::Ping;
using test_walk::Read;
using test_walk::Write;
using Hits = std::vector<uint32_t>;

// Puts a GPI value on a frame built from a bare command; the default 0 matters for the cases that
// search on GPI.
test_zel::ZelFrame At(uint64_t cmd, uint8_t gpi = 0) {
  test_zel::ZelFrame frame = test_walk::Frame(cmd);
  frame.GPI = gpi;
  return frame;
}

// A small capture with its analysis marks set by hand.
class CaptureSearchTest : public ::testing::Test {
 protected:
  CaptureSearchTest()
      : capture(test_walk::Loaded({
            At(Ping(0, false, kAck)),                          // 0
            At(Write(1, 0x40, 0x12), 0x3F),                    // 1
            At(Read(1, 0x40, 0x00)),                           // 2
            At(Write(10, 0x50, 0x01), 0x01),                   // 3
            At(Write(15, 0x50, 0x01)),                         // 4
            At(Write(2, 0x31, 0x05)),                          // 5: data port 3, error
            At(Ping(0b1010 << 4, false, kAck)),                // 6: slaves 2 and 3 alert, error
            At(Read(3, 0x10, 0x00, kAck | kPreq)),             // 7: left out of the filtered list
            At((uint64_t{1} << 44) | (uint64_t{0x42} << 24)),  // 8: reserved code
            At(Write(5, 0x60, 0x00, kNak)),                    // 9: SSP mark
            At(Ping(0b11 << 8)),                               // 10: slave 4 alerts
        })) {
    FrameStore& frames = capture->Frames;
    // Type 19 is 16 + 3, a write to data port 3, which is what lets "DP=3" find this frame.
    frames.SetType(5, 19);
    frames.SetError(5, 1);
    frames.SetError(6, 1);
    frames.SetSSP(9, 0x0020);
    frames.SetType(1, 5);
    frames.SetType(3, 1);
    frames.SetType(9, 4);
  }

  Hits Search(const std::string& field, const CaptureView& view) const {
    return SearchEvents(view, SearchLists{filtered, errors, alerts}, field).iSearchResults;
  }
  // Searches the capture as it stands after a finished load and analysis.
  Hits Search(const std::string& field) const { return Search(field, HandedOver(*capture)); }

  std::unique_ptr<ZelCapture> capture;
  // Frame 7 is missing on purpose: it is the only one with PREQ, so a search for that word must
  // find nothing.
  const Hits filtered = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10};
  const Hits errors = {5, 6};
  // Frame 6 appears twice because two slaves alert in it, and the search keeps both entries.
  const Hits alerts = {6, 6, 10};
};

TEST_F(CaptureSearchTest, WordsAgainstFrames) {
  struct Case {
    std::string field;
    Hits hits;
  };
  // Words match as parts of a frame's text: "SA=1" also finds slaves 10 and 15. A GPI number is
  // compared by its low eight bits, so 0x13F finds 0x3F, and an empty number counts as 0. "ERR
  // PING" takes its candidates from the error list and then keeps the PING among them.
  const std::vector<Case> cases = {
      {"ping", {0, 6, 10}},
      {"ra=0x0040", {1, 2}},
      {"PING READ", {}},
      {"WRITE SA=1", {1, 3, 4}},
      {"SSP", {0, 6, 9, 10}},
      {"ERR", {5, 6}},
      {"ERRORS", {5, 6}},
      {"ERR PING", {6}},
      {"ALERT", {6, 6, 10}},
      {"ALERT ERR", {6, 6}},
      {"GPI=63", {1}},
      {"GPI=0x3F", {1}},
      {"gpi=0x3f", {1}},
      {"GPI=0x13F", {1}},
      {"GPI=", {0, 2, 4, 5, 6, 8, 9, 10}},
      {"GPI", {}},
      {"DP=3", {5}},
      {"XDP=3", {5}},
      {"DP=3X", {5}},
      {"DP=", {}},
      {"PREQ", {}},
      {"NAK", {9}},
      {"ACK", {0, 1, 2, 3, 4, 5, 6}},
      {"ENUM", {3}},
      {"PAGE", {1}},
      {"SHAPE", {9}},
      {"RESERVED", {8}},
      {"RE", {0, 2, 6, 8, 10}},  // READ, RESERVED, and BREQ and BREL of every PING
      {"BREQ=0 S4=3", {10}},
      {"  write   ", {1, 3, 4, 5, 9}},
      {"   ", {0, 1, 2, 3, 4, 5, 6, 8, 9, 10}},  // a text of blanks: every candidate
      {"WRITE  SA=1", {1, 3, 4}},                  // an empty word matches every frame
      {"NOTHING", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Search(c.field), c.hits) << '"' << c.field << '"';
}

TEST_F(CaptureSearchTest, WordsAndCandidateChoice) {
  // Blanks at both ends are dropped, but a double blank inside leaves an empty word.
  EXPECT_EQ(SearchWords(SearchText("  a  b ")), (std::vector<std::string>{"A", "", "B"}));
  EXPECT_EQ(SearchWords(""), (std::vector<std::string>{""}));
  EXPECT_EQ(ChooseCandidates({"PING"}), SearchCandidates::kFiltered);
  // The list is chosen by a part of the word, so "NOERR" also selects the errors.
  EXPECT_EQ(ChooseCandidates({"NOERR"}), SearchCandidates::kErrors);
  // Alerts win over errors in either order of the words.
  EXPECT_EQ(ChooseCandidates({"ALERT", "ERR"}), SearchCandidates::kAlerts);
  EXPECT_EQ(ChooseCandidates({"ERR", "ALERT"}), SearchCandidates::kAlerts);
}

TEST_F(CaptureSearchTest, DuringALoadOnlyCompleteFramesAndTheFilteredList) {
  // Five frames are complete and the analysis is not done, so the writes in frames 5 and 9 are out
  // of reach and the error and alert lists give nothing.
  const CaptureView loading{capture.get(), 5, false};
  EXPECT_EQ(Search("WRITE", loading), (Hits{1, 3, 4}));
  EXPECT_EQ(Search("ERR", loading), Hits{});
  EXPECT_EQ(Search("ALERT", loading), Hits{});
  EXPECT_EQ(Search("ENUM", loading), Hits{});  // Type is not known yet
  // A view without a capture gives no hits.
  EXPECT_EQ(Search("PING", CaptureView{}), Hits{});
}

TEST_F(CaptureSearchTest, StopsOnRequestAndReportsProgress) {
  std::stop_source stop;
  std::vector<std::pair<uint64_t, uint64_t>> progress;
  JobControl control{stop.get_token(), [&](uint64_t done, uint64_t total) { progress.emplace_back(done, total); }};
  const SearchResult whole = SearchEvents(HandedOver(*capture), SearchLists{filtered, errors, alerts}, "WRITE", control);
  EXPECT_FALSE(whole.Stopped);
  EXPECT_EQ(whole.iSearchResults, (Hits{1, 3, 4, 5, 9}));
  ASSERT_FALSE(progress.empty());
  // The total is the ten filtered candidates, not the capture's eleven frames.
  EXPECT_EQ(progress.back(), std::make_pair(uint64_t{10}, uint64_t{10}));
  // The token in control shares its state with this source, so the same control now stops the
  // second search before it collects a hit.
  stop.request_stop();
  const SearchResult stopped =
      SearchEvents(HandedOver(*capture), SearchLists{filtered, errors, alerts}, "WRITE", control);
  EXPECT_TRUE(stopped.Stopped);
  EXPECT_TRUE(stopped.iSearchResults.empty());
}

}  // namespace
}  // namespace corvalis
