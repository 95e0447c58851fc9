/*
 * Finds the frames that match every word of a search field. SearchEvents normalises and splits the
 * field, lets ChooseCandidates pick the frame list to walk, and reads each word's keywords once
 * into a WordTest. Each candidate then becomes an ExaminedFrame, which tries the decoded fields
 * first and builds the parameter text only if they give no match. Hits keep the order of the
 * candidate list.
 */
#include "core/capture/capture_search.h"

#include <optional>
#include <string_view>

#include "core/capture/cmd_event.h"
#include "core/capture/command_list_rows.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

// Upper case is needed because the keywords and command names compared later are in upper case.
std::string SearchText(const std::string& field) {
  return Trim(Upper(field));
}

// Splits at every single blank and keeps empty words: "A  B" gives "A", "" and "B", and an empty
// text gives one empty word. An empty word is found in any name, so it matches every frame and an
// empty field returns all valid candidates.
std::vector<std::string> SearchWords(const std::string& searchText) {
  std::vector<std::string> words;
  size_t start = 0;
  while (true) {
    const size_t blank = searchText.find(' ', start);
    if (blank == std::string::npos) {
      words.push_back(searchText.substr(start));
      return words;
    }
    words.push_back(searchText.substr(start, blank - start));
    start = blank + 1;
  }
}

namespace {

bool Holds(const std::string& text, const char* keyword) {
  return text.find(keyword) != std::string::npos;
}

// One search word with its keywords read once.
struct WordTest {
  std::string Word;
  bool Gpi = false;
  uint8_t GpiValue = 0;
  bool Alert = false;
  bool Err = false;
  bool Ssp = false;
  bool Preq = false;
  bool Ack = false;
  bool Nak = false;
  bool Enum = false;
  bool Shape = false;
  bool Page = false;
  bool Dp = false;
  int64_t DpType = 0;

  explicit WordTest(const std::string& word) : Word(word) {
    // The keyword may stand anywhere in the word; what follows it is the value, cut to its low
    // byte, so 300 is compared as 44.
    if (const size_t at = word.find("GPI="); at != std::string::npos) {
      Gpi = true;
      GpiValue = static_cast<uint8_t>(Module1Module::StringValue(word.substr(at + 4)) & 0xFF);
    }
    Alert = Holds(word, "ALERT");
    Err = Holds(word, "ERR");
    Ssp = Holds(word, "SSP");
    Preq = Holds(word, "PREQ");
    Ack = Holds(word, "ACK");
    Nak = Holds(word, "NAK");
    Enum = Holds(word, "ENUM");
    Shape = Holds(word, "SHAPE");
    Page = Holds(word, "PAGE");
    // 16 is added to the number, so "DP=3" looks for type 19. The sum stays 64 bits wide: "DP=259"
    // gives 275, which no 8-bit type equals, instead of wrapping round to 19.
    if (const size_t at = word.find("DP="); at != std::string::npos) {
      Dp = true;
      // The digits up to the first other character; none gives 0.
      DpType = static_cast<int64_t>(Val(word.substr(at + 3))) + 16;
    }
  }
};

// The fields of one examined frame, the parameter text made only when a
// word needs it.
class ExaminedFrame {
 public:
  // Keeps a reference to the view, which must outlive this object. The frame must exist in the
  // view; SearchEvents checks that first.
  ExaminedFrame(const CaptureView& view, uint64_t frame) : view_(view), frame_(frame) {
    const FrameStore& frames = view.Capture->Frames;
    command_.Decode(frames.iCmd(frame));
    // Without an analysis these fields keep their zero defaults, so the ERR, SSP, ENUM, SHAPE and
    // PAGE tests give no match.
    if (view.Analysed) {
      error_ = frames.Error(frame) != 0;
      ssp_ = frames.SSP(frame) != 0;
      type_ = frames.Type(frame);
    }
    switch (command_.Code) {
      case CmdEvent::kPing:
        name_ = "PING";
        break;
      case CmdEvent::kRead:
        name_ = "READ";
        break;
      case CmdEvent::kWrite:
        name_ = "WRITE";
        break;
      default:
        name_ = "";
        break;
    }
  }

  // One match is enough for a word. The command name is searched for the word, so "RE" finds READ.
  // A keyword whose test fails does not settle the matter: the word is still looked for in the
  // parameter text.
  bool Matches(const WordTest& test) {
    if (name_.find(test.Word) != std::string::npos) return true;
    // No test of the frame is needed: a word with ALERT has already made ChooseCandidates select
    // the alert list.
    if (test.Alert) return true;
    // Needed even though ERR selects the error list, because with ALERT also present the alert
    // list is walked instead.
    if (test.Err && error_) return true;
    if (test.Ssp && ssp_) return true;
    if (test.Preq && command_.PREQ != 0) return true;
    if (test.Ack && command_.ACK != 0) return true;
    if (test.Nak && command_.NAK != 0) return true;
    if (test.Enum && type_ == 1) return true;
    if (test.Shape && type_ == 4) return true;
    if (test.Page && type_ == 5) return true;
    if (test.Dp && int64_t{type_} == test.DpType) return true;
    if (test.Gpi) {
      const std::optional<uint8_t> gpi = view_.Capture->Frames.GPI(frame_);
      // An absent byte compares unequal to any value, so matching goes on; SearchEvents then
      // discards the whole result because of this mark.
      if (!gpi) shortened_ = true;
      if (gpi == test.GpiValue) return true;
    }
    return Summary().find(test.Word) != std::string::npos;
  }
  // A word needed the frame's GPI byte, and the capture file no longer holds its record.
  bool Shortened() const { return shortened_; }

 private:
  const std::string& Summary() {
    // Built at most once per frame, however many words ask for it.
    if (!summaryMade_) {
      // The parameter text in upper case (it has no blanks to trim).
      summary_.reserve(128);
      AppendSummaryCMD(summary_, command_, true, true);
      summaryMade_ = true;
    }
    return summary_;
  }

  const CaptureView& view_;
  uint64_t frame_;
  CmdEvent command_;
  bool error_ = false;
  bool ssp_ = false;
  uint8_t type_ = 0;
  std::string_view name_;
  std::string summary_;
  bool summaryMade_ = false;
  bool shortened_ = false;
};

}  // namespace

SearchCandidates ChooseCandidates(const std::vector<std::string>& words) {
  SearchCandidates choice = SearchCandidates::kFiltered;
  for (const std::string& word : words) {
    if (Holds(word, "ERR")) choice = SearchCandidates::kErrors;
  }
  // A second pass, so that ALERT wins over ERR in whichever order the words stand.
  for (const std::string& word : words) {
    if (Holds(word, "ALERT")) choice = SearchCandidates::kAlerts;
  }
  return choice;
}

SearchResult SearchEvents(const CaptureView& view, const SearchLists& lists, const std::string& field,
                          const JobControl& control) {
  SearchResult result;
  const std::vector<std::string> words = SearchWords(SearchText(field));
  std::span<const uint32_t> candidates;
  switch (ChooseCandidates(words)) {
    case SearchCandidates::kFiltered:
      candidates = lists.iFilteredID;
      break;
    case SearchCandidates::kErrors:
      // Without an analysis the span stays empty and the search ends with no hits.
      if (view.Analysed) candidates = lists.iErrorID;
      break;
    case SearchCandidates::kAlerts:
      if (view.Analysed) candidates = lists.iAlertID;
      break;
  }
  std::vector<WordTest> tests;
  tests.reserve(words.size());
  for (const std::string& word : words) tests.emplace_back(word);

  constexpr uint64_t kStopEvery = 4096;
  // Must stay a multiple of kStopEvery, because the progress test sits inside the stop test: 65536
  // is 16 times 4096.
  constexpr uint64_t kProgressEvery = 1 << 16;
  const uint64_t total = candidates.size();
  for (uint64_t i = 0; i < total; ++i) {
    if (i % kStopEvery == 0) {
      if (control.Stop.stop_requested()) {
        // The hits found before the stop stay in the result.
        result.Stopped = true;
        return result;
      }
      if (control.Progress && i % kProgressEvery == 0) control.Progress(i, total);
    }
    const uint32_t frame = candidates[i];
    if (!view.Has(frame)) continue;
    ExaminedFrame examined(view, frame);
    bool all = true;
    // The first failing word ends the frame, so later words are not tried on it.
    for (const WordTest& test : tests) {
      if (!examined.Matches(test)) {
        all = false;
        break;
      }
    }
    if (examined.Shortened()) {
      // The capture file has been shortened since the load: no hit is guessed from a lost byte.
      result.iSearchResults.clear();
      result.FileShortened = true;
      return result;
    }
    if (all) result.iSearchResults.push_back(frame);
  }
  // Reached only by a complete walk, and also for an empty list, where both numbers are 0.
  if (control.Progress) control.Progress(total, total);
  return result;
}

}  // namespace corvalis
