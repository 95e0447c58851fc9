#include "core/tools/event_search.h"

#include <algorithm>
#include <unordered_map>

#include "core/model/event_records.h"
#include "core/model/messages.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

constexpr std::string_view kWhitespace = " \t\r\n\v\f";

// Number of entries of an array that are in use: `count`, within 0 and the array's size.
size_t InUse(int64_t count, size_t size) {
  if (count <= 0) return 0;
  return std::min(static_cast<size_t>(count), size);
}

// The event that the number text of a main-list row names, or nullptr when the number is no index
// of the event list (or its entry is empty).
const MsgEvent* EventOfNumber(const MessagesModule& messages, int64_t n) {
  if (n < 0 || n >= static_cast<int64_t>(messages.EventList.size())) return nullptr;
  return messages.EventList[static_cast<size_t>(n)].get();
}

// The row of the main list that shows the event of identity `identity`, or -1.
int64_t FindEventRow(const EventRowView& rows, uint64_t identity) {
  for (int64_t r = 0; r < rows.RowCount(); ++r)
    if (rows.EventIdentity(r) == identity) return r;
  return -1;
}

// The main-list row of the event that hit row `hit` names: found by the event's identity, or by
// its number when the hit has none; -1 when no row shows it.
int64_t HitRow(const SearchPanelState& panel, const EventRowView& rows, int64_t hit) {
  if (hit < 0 || hit >= static_cast<int64_t>(panel.Hits.size())) return -1;
  const SearchHitRow& found = panel.Hits[static_cast<size_t>(hit)];
  if (found.Event != 0) return FindEventRow(rows, found.Event);
  const int64_t number = LeadingInteger(found.Number);
  return number < 0 ? -1 : FindRow(rows, number);
}

// The main-list row of the event that hit row `hit` names: deselected and unmarked. A hit without
// a row of its own leaves the main list as it is.
void LeaveHit(const SearchPanelState& panel, EventRowView& rows, int64_t hit) {
  const int64_t row = HitRow(panel, rows, hit);
  if (row < 0) return;
  rows.SetSelected(row, false);
  rows.SetMarkTag(row, "");
}

// The main-list row of the event that hit row `hit` names: selected alone (a row the user selected
// before would go with it on a delete), marked and scrolled to.
void ShowHit(const SearchPanelState& panel, EventRowView& rows, int64_t hit) {
  const int64_t row = HitRow(panel, rows, hit);
  if (row < 0) return;
  rows.SelectAlone(row);
  rows.SetMarkTag(row, kSearchHitTag);
  rows.ScrollTo(row);
}

void ApplyButtonRule(SearchPanelState& panel) {
  panel.PreviousEnabled = panel.iSearchIndex > 0;
  panel.NextEnabled = panel.iSearchIndex < panel.iNumberOfFoundItems - 1;
}

// Makes hit row `to` current: the old hit's main row loses its selection and mark, the new one gets
// them; buttons and title follow. The hit list's selection moves too (for the arrow keys it is the
// list's own key handling that moves it).
void MoveHit(SearchPanelState& panel, EventRowView& rows, int64_t to) {
  LeaveHit(panel, rows, panel.iSearchIndex);
  panel.iSearchIndex = to;
  ApplyButtonRule(panel);
  panel.Title = SearchTitle(panel.iNumberOfFoundItems, panel.iSearchIndex);
  panel.SelectedHit = to;
  ShowHit(panel, rows, to);
}

// True when `upperWord` occurs in `text`, letter case ignored (ASCII); the empty word occurs in
// every text.
bool Holds(const std::string& text, const std::string& upperWord) {
  const auto upper = [](char a, char b) {
    return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
  };
  return std::search(text.begin(), text.end(), upperWord.begin(), upperWord.end(), upper) != text.end() ||
         upperWord.empty();
}

// True when one of the texts of `event` holds `upperWord`: its name, its parameters in use, the
// names and parameters in use of its frames in use, and the summary of its row.
bool EventHolds(const MsgEvent& event, const std::string& summary, const std::string& upperWord) {
  if (Holds(event.Name, upperWord)) return true;
  const size_t parameters = InUse(event.ParameterCount, MsgEvent::kParameterEntries);
  for (size_t p = 0; p < parameters; ++p) {
    if (Holds(event.ParameterName[p], upperWord) || Holds(event.ParameterValue[p], upperWord)) return true;
  }
  const size_t frames = InUse(event.FrameCount, event.Frames.size());
  for (size_t f = 0; f < frames; ++f) {
    const Frame* frame = event.Frames[f].get();
    if (frame == nullptr) continue;
    if (Holds(frame->Name, upperWord)) return true;
    const size_t frameParameters = InUse(frame->ParameterCount, Frame::kParameterEntries);
    for (size_t p = 0; p < frameParameters; ++p) {
      if (Holds(frame->ParameterName[p], upperWord) || Holds(frame->ParameterValue[p], upperWord)) return true;
    }
  }
  return Holds(summary, upperWord);
}

bool IsHitRow(const SearchPanelState& panel, int64_t row) {
  return row >= 0 && row < panel.iNumberOfFoundItems && row < static_cast<int64_t>(panel.Hits.size());
}

}  // namespace

// ---- PlainEventRows ---------------------------------------------------------------------------

std::string PlainEventRows::CellText(int64_t row, int column) const {
  if (row < 0 || row >= RowCount()) return {};
  const PlainEventRow& r = Rows[static_cast<size_t>(row)];
  switch (column) {
    case 0:
      return r.Number;
    case 1:
      return r.Mark;
    case 2:
      return r.Name;
    case 3:
      return r.Summary;
    default:
      return {};
  }
}

void PlainEventRows::SetSelected(int64_t row, bool selected) {
  if (row >= 0 && row < RowCount()) Rows[static_cast<size_t>(row)].Selected = selected;
}

void PlainEventRows::SelectAlone(int64_t row) {
  for (int64_t r = 0; r < RowCount(); ++r) Rows[static_cast<size_t>(r)].Selected = r == row;
}

void PlainEventRows::SetMarkTag(int64_t row, const std::string& tag) {
  if (row >= 0 && row < RowCount()) Rows[static_cast<size_t>(row)].MarkTag = tag;
}

void PlainEventRows::ScrollTo(int64_t row) {
  if (row >= 0 && row < RowCount()) ScrollPosition = row;
}

uint64_t PlainEventRows::EventIdentity(int64_t row) const {
  return row >= 0 && row < RowCount() ? Rows[static_cast<size_t>(row)].Identity : 0;
}

// ---- Search rule ------------------------------------------------------------------------------

std::vector<std::string> SearchWords(std::string_view text) {
  const size_t first = text.find_first_not_of(kWhitespace);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kWhitespace);
  const std::string_view trimmed = text.substr(first, last - first + 1);
  std::vector<std::string> words;
  size_t start = 0;
  while (true) {
    const size_t blank = trimmed.find(' ', start);
    if (blank == std::string_view::npos) {
      words.emplace_back(trimmed.substr(start));
      break;
    }
    words.emplace_back(trimmed.substr(start, blank - start));
    start = blank + 1;
  }
  return words;
}

bool IsErrorWord(std::string_view word) {
  return Upper(std::string(word)).find("ERROR") != std::string::npos;
}

bool IsWarningWord(std::string_view word) {
  return Upper(std::string(word)).find("WARNING") != std::string::npos;
}

bool EventHasWords(const MsgEvent& event, const std::string& mark, const std::string& summary,
                   const std::vector<std::string>& upperWords, bool errorWord, bool warningWord) {
  if (upperWords.empty()) return true;
  // The checker's mark finds every word of a search that asks for it.
  if ((errorWord && mark == "E") || (warningWord && mark == "W")) return true;
  for (const std::string& word : upperWords) {
    if (!EventHolds(event, summary, word)) return false;
  }
  return true;
}

std::string SearchTitle(int64_t hits, int64_t index) {
  if (hits <= 0) return "Search in Event list: 0 item found";
  return Fmt("Search in Event list: %lld items found (%lld/%lld)", static_cast<long long>(hits),
             static_cast<long long>(index + 1), static_cast<long long>(hits));
}

void CleanCellTag(EventRowView& EventListbox) {
  for (int64_t r = 0; r < EventListbox.RowCount(); ++r) EventListbox.SetMarkTag(r, "");
}

int64_t FindRow(const EventRowView& EventListbox, int64_t n) {
  if (n < 0) return -1;
  bool passed = false;
  for (int64_t r = n; r <= EventListbox.RowCount() - 1; ++r) {
    const std::string number = EventListbox.CellText(r, 0);
    if (number.empty()) continue;
    const int64_t v = LeadingInteger(number);
    if (v > n) {
      passed = true;
      break;
    }
    if (v == n) return r;
  }
  if (!passed) return -1;
  for (int64_t r = std::min(n, EventListbox.RowCount() - 1); r >= 0; --r) {
    const std::string number = EventListbox.CellText(r, 0);
    if (number.empty()) continue;
    if (LeadingInteger(number) == n) return r;
  }
  return -1;
}

void SearchEvent(SearchPanelState& panel, const MessagesModule& messages, EventRowView& EventListbox,
                 std::string_view text) {
  panel.Hits.clear();
  panel.SelectedHit = -1;
  panel.iNumberOfFoundItems = 0;
  if (!text.empty()) {
    std::vector<std::string> words = SearchWords(text);
    bool errorWord = false;
    bool warningWord = false;
    for (std::string& word : words) {
      word = Upper(word);
      errorWord = errorWord || word.find("ERROR") != std::string::npos;
      warningWord = warningWord || word.find("WARNING") != std::string::npos;
    }
    CleanCellTag(EventListbox);
    for (int64_t r = 0; r < EventListbox.RowCount(); ++r) {
      EventListbox.SetSelected(r, false);
      const std::string number = EventListbox.CellText(r, 0);
      if (number.empty()) continue;  // a parameter or frame row under an expanded event
      const int64_t n = LeadingInteger(number);
      const MsgEvent* event = EventOfNumber(messages, n);
      if (event == nullptr) continue;
      const std::string mark = EventListbox.CellText(r, 1);
      const std::string summary = EventListbox.CellText(r, 3);
      if (!EventHasWords(*event, mark, summary, words, errorWord, warningWord)) continue;
      panel.Hits.push_back(SearchHitRow{std::to_string(n), mark,
                                        EventListbox.CellText(r, 2) + " (" + summary + ")",
                                        EventListbox.EventIdentity(r)});
      ++panel.iNumberOfFoundItems;
    }
  }
  panel.iSearchIndex = 0;
  panel.Title = SearchTitle(panel.iNumberOfFoundItems, 0);
  panel.PreviousEnabled = false;
  if (panel.iNumberOfFoundItems == 0) {
    panel.NextEnabled = false;
    return;
  }
  panel.SelectedHit = 0;
  ShowHit(panel, EventListbox, 0);
  panel.NextEnabled = panel.iNumberOfFoundItems >= 2;
}

void FollowEventRows(SearchPanelState& panel, const EventRowView& EventListbox) {
  // Where each event's row stands now and the number it shows, by the event's identity.
  struct Place {
    int64_t row = 0;
    std::string number;
  };
  std::unordered_map<uint64_t, Place> places;
  for (int64_t r = 0; r < EventListbox.RowCount(); ++r) {
    const uint64_t identity = EventListbox.EventIdentity(r);
    if (identity != 0) places.emplace(identity, Place{r, EventListbox.CellText(r, 0)});
  }
  struct Kept {
    int64_t row = 0;
    bool current = false;  // the current hit, or the one after it when it left
    SearchHitRow hit;
  };
  std::vector<Kept> kept;
  bool followed = true;  // every hit kept has an identity: they go in the order of their rows
  bool currentGiven = false;
  const int64_t count = std::min<int64_t>(panel.iNumberOfFoundItems, static_cast<int64_t>(panel.Hits.size()));
  for (int64_t i = 0; i < count; ++i) {
    Kept entry{0, false, panel.Hits[static_cast<size_t>(i)]};
    if (entry.hit.Event != 0) {
      const auto found = places.find(entry.hit.Event);
      if (found == places.end()) continue;  // its event's row is gone
      entry.row = found->second.row;
      entry.hit.Number = std::to_string(LeadingInteger(found->second.number));
    } else {
      followed = false;
    }
    if (!currentGiven && i >= panel.iSearchIndex) entry.current = currentGiven = true;
    kept.push_back(std::move(entry));
  }
  if (followed) {
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.row < b.row; });
  }
  panel.Hits.clear();
  // The last hit when every hit from the current one on left.
  panel.iSearchIndex = static_cast<int64_t>(kept.size()) - 1;
  for (size_t k = 0; k < kept.size(); ++k) {
    if (kept[k].current) panel.iSearchIndex = static_cast<int64_t>(k);
    panel.Hits.push_back(std::move(kept[k].hit));
  }
  panel.iNumberOfFoundItems = static_cast<int64_t>(panel.Hits.size());
  if (panel.iNumberOfFoundItems == 0) panel.iSearchIndex = 0;
  panel.SelectedHit = panel.iNumberOfFoundItems == 0 ? -1 : panel.iSearchIndex;
  panel.Title = SearchTitle(panel.iNumberOfFoundItems, panel.iSearchIndex);
  ApplyButtonRule(panel);
}

// ---- Hit navigation ---------------------------------------------------------------------------

void B_Next_Action(SearchPanelState& panel, EventRowView& EventListbox) {
  if (panel.iSearchIndex >= panel.iNumberOfFoundItems - 1) return;
  MoveHit(panel, EventListbox, panel.iSearchIndex + 1);
}

void B_Previous_Action(SearchPanelState& panel, EventRowView& EventListbox) {
  if (panel.iSearchIndex <= 0 || panel.iNumberOfFoundItems == 0) return;
  MoveHit(panel, EventListbox, panel.iSearchIndex - 1);
}

bool SearchListbox_CellClick(SearchPanelState& panel, EventRowView& EventListbox, int64_t row) {
  if (IsHitRow(panel, row)) MoveHit(panel, EventListbox, row);
  return false;
}

void SearchListbox_DoubleClick(SearchPanelState& panel, EventRowView& EventListbox, int64_t row) {
  if (IsHitRow(panel, row)) MoveHit(panel, EventListbox, row);
}

bool SearchListbox_KeyDown(SearchPanelState& panel, EventRowView& EventListbox, SearchKey key) {
  if (key == SearchKey::Up && panel.iSearchIndex >= 1 && panel.iNumberOfFoundItems > 0) {
    MoveHit(panel, EventListbox, panel.iSearchIndex - 1);
  } else if (key == SearchKey::Down && panel.iSearchIndex < panel.iNumberOfFoundItems - 1) {
    MoveHit(panel, EventListbox, panel.iSearchIndex + 1);
  }
  return false;
}

// ---- Result file ------------------------------------------------------------------------------

FileResult SaveSearchContent(const SearchPanelState& panel, const std::filesystem::path& fileTarget,
                             int64_t flgRemoteCommandRunning, const FileHooks& hooks) {
  if (fileTarget.empty()) return FileResult::kNoFileGiven;
  const bool quiet = flgRemoteCommandRunning != 0;
  const int64_t lines = std::min<int64_t>(panel.iNumberOfFoundItems, static_cast<int64_t>(panel.Hits.size()));
  FileResult creationError = FileResult::kOk;
  FileResult result = WriteLineFile(
      fileTarget, hooks, quiet,
      [&](LineOutput& out) {
        out.Line(FileHeaderLine("Search Result List"));
        for (int64_t i = 0; i < lines; ++i) {
          const SearchHitRow& hit = panel.Hits[static_cast<size_t>(i)];
          out.Line(hit.Number + ":" + hit.Text);
        }
      },
      {}, &creationError);
  // The shared writer reports failures after the temporary file was made; one that could not even
  // be created is reported here alike, with the system's error number of the creation.
  if (result == FileResult::kNotCreated) {
    result = creationError;
    if (!quiet && hooks.ShowMessage) hooks.ShowMessage(FileAccessErrorText(result));
  }
  return result;
}

}  // namespace corvalis
