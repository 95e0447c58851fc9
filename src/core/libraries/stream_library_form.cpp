/*
 * Holds what the editor's handlers share: the starting stream, the menu texts and the counts read
 * from them, access to the current set, and the edit marks. Row and column counts are parsed from
 * the item texts, so the exact layout of those texts matters. Drawing is only requested here, by
 * raising counters in the form.
 */
#include "core/libraries/stream_library_form.h"

#include <stdexcept>

#include "core/model/module1.h"
#include "core/model/rate_text.h"
#include "core/model/session.h"
#include "core/model/text.h"

namespace corvalis {

Stream StreamLibraryForm::NewDumStream() {
  Stream dum;
  dum.ID = kNewDumID;
  dum.SlotColor = kNewDumColour;
  return dum;
}

std::vector<std::string> StreamLibraryForm::ColumnNumberItems(int64_t count) {
  std::vector<std::string> items;
  for (int64_t k = 0; k < count; ++k) items.push_back(std::to_string(k));
  return items;
}

// An item's position must equal the code at its start, because menus are addressed by index. The
// list is built once and returned by reference.
const std::vector<std::string>& RowItems() {
  static const std::vector<std::string> kItems = {
      "0 - 48 rows",   "1 - 50 rows",   "2 - 60 rows",   "3 - 64 rows",   "4 - 75 rows",   "5 - 80 rows",
      "6 - 125 rows",  "7 - 147 rows",  "8 - 96 rows",   "9 - 100 rows",  "10 - 120 rows", "11 - 128 rows",
      "12 - 150 rows", "13 - 160 rows", "14 - 250 rows", "15 - Reserved", "16 - 192 rows", "17 - 200 rows",
      "18 - 240 rows", "19 - 256 rows", "20 - 72 rows",  "21 - 144 rows", "22 - 90 rows",  "23 - 180 rows"};
  return kItems;
}

const std::vector<std::string>& ColumnItems() {
  static const std::vector<std::string> kItems = {"0 - 2 columns",  "1 - 4 columns",  "2 - 6 columns",
                                                  "3 - 8 columns",  "4 - 10 columns", "5 - 12 columns",
                                                  "6 - 14 columns", "7 - 16 columns"};
  return kItems;
}

// InStr counts from 1 and gives 0 when nothing is found. In "10 - 120 rows" the dash is at 4, so
// characters 6 to 8 give "120"; in "0 - 48 rows" they are "48 ", hence the trim.
int64_t RowCountOfItem(const std::string& item) {
  const int64_t p = InStr(item, "-");
  if (p == 0) return 0;
  return LeadingInteger(Trim(Mid(item, p + 2, 3)));
}

// The fixed position holds only while column codes have one digit.
int64_t ColumnCountOfItem(const std::string& item) {
  return LeadingInteger(Trim(Mid(item, 5, 2)));
}

std::string ItemAt(const std::vector<std::string>& items, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(items.size())) return "";
  return items[static_cast<size_t>(index)];
}

// The range is tested before the array is indexed. The result refers to the set inside module1, so
// writing through it changes the library.
StreamCollection& CurrentSet(const StreamLibraryForm& form, Module1Module& module1) {
  if (form.iSetIndex < 0 || form.iSetIndex > 3 || !module1.Streams[static_cast<size_t>(form.iSetIndex)]) {
    throw std::out_of_range("stream-library set missing");
  }
  return *module1.Streams[static_cast<size_t>(form.iSetIndex)];
}

int64_t BusFrequencyInEffect(const StreamCollection& set) {
  return set.iBusFrequency == 0 ? kDefaultBusFrequency : set.iBusFrequency;
}

void MarkLibraryEdited(Session& s) {
  s.Window1.flgScriptWasEdited = 1;
  Module1Module& module1 = s.Module1;
  module1.flgLibraryWasEdited = 1;
}

// Each request raises the counter, but only the mode of the latest one is kept.
void RequestDrawStreams(StreamLibraryForm& form, int64_t mode) {
  form.DrawMode = mode;
  ++form.StreamDraws;
}

void RequestBareGrid(StreamLibraryForm& form) {
  ++form.BareGridDraws;
}

void ApplyNavigation(StreamLibraryForm& form, const FrameNavigation& navigation) {
  form.NavigationShown = navigation.shown;
  form.iFrameID = navigation.frameID;
  // While navigation is hidden, the scroll bar and counter keep their last values; the frame shown
  // is updated either way.
  if (navigation.shown) {
    form.ScrollOverFramesValue = navigation.scrollValue;
    form.ScrollOverFramesMaximum = navigation.scrollMaximum;
    form.L_FrameCounter = navigation.counterText;
  }
}

// An empty separator leaves the point in place; with a comma, "44.1" becomes "44,1".
std::string DisplayNumber(const Module1Module& module1, double value) {
  const std::string text = RateText(value);
  if (module1.strDecimalSeparator.empty() || module1.strDecimalSeparator == ".") return text;
  return ReplaceAll(text, ".", module1.strDecimalSeparator);
}

}  // namespace corvalis
