/*
 * Keeps three things in step: the list rows of the form, the streams of the current set and the
 * stream references held by events and generator rows. A row and its stream share one index, and
 * RefreshStreamList rebuilds the rows from the set in that order. Edits of a cell write the row
 * and the stream together. A deletion erases both, renumbers the remaining streams and then the
 * references, and ends with a full refill that also clears the selection.
 */
#include "core/libraries/stream_library_list.h"

#include "core/events/event_types.h"
#include "core/events/stream_reference.h"
#include "core/libraries/stream_library_bus.h"
#include "core/libraries/stream_library_definition.h"
#include "core/libraries/stream_readouts.h"
#include "core/model/module1.h"
#include "core/model/session.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

constexpr char kBackspace = 8;
constexpr char kDelete = 127;

bool RowExists(const StreamLibraryForm& form, int64_t row) {
  return row >= 0 && row < static_cast<int64_t>(form.ListRows.size());
}

// Stream `row` of the current set, or null.
Stream* StreamAt(const StreamLibraryForm& form, Module1Module& module1, int64_t row) {
  StreamCollection& set = CurrentSet(form, module1);
  if (row < 0 || row >= static_cast<int64_t>(set.DataStream.size())) return nullptr;
  return set.DataStream[static_cast<size_t>(row)].get();
}

// A hook that is not set is skipped, so the list also works without a main window.
void RefreshMainWindowAfterRename(const StreamLibraryCalls& calls) {
  if (calls.StreamListRefresh) calls.StreamListRefresh();
  if (calls.UpdateEventList) calls.UpdateEventList();
  if (calls.EventListRefresh) calls.EventListRefresh();
}

// The reference after stream `deleted` of the set with letter `letter` was
// removed; unchanged when it names another set or an earlier stream.
bool RenumberReference(std::string& reference, char letter, int64_t deleted) {
  // Texts such as "None", or an empty one, fail this test and stay as they are; a digit must
  // follow the letter.
  if (reference.size() < 2 || reference[0] != letter || reference[1] < '0' || reference[1] > '9')
    return false;
  const int64_t index = StreamReferenceIndex(reference);
  if (index < deleted) return false;
  if (index == deleted) {
    reference = "None";
    return true;
  }
  // Only the digits are replaced and text behind them is kept. With letter B and stream 2 deleted,
  // "B5" becomes "B4".
  size_t end = 1;
  while (end < reference.size() && reference[end] >= '0' && reference[end] <= '9') ++end;
  reference = std::string(1, letter) + std::to_string(index - 1) + reference.substr(end);
  return true;
}

// Entry of an event that holds its stream reference, or -1.
int64_t ReferenceEntry(EventKind kind) {
  switch (kind) {
    case EventKind::StartStream:
    case EventKind::StopStream:
    case EventKind::SetPcmoClock:
      return 0;
    // Here the reference is the fifth parameter value; for the three kinds above it is the first.
    case EventKind::ConfigureDataPort:
      return 4;
    default:
      return -1;
  }
}

}  // namespace

void RefreshStreamList(StreamLibraryForm& form, Session& s, int64_t set) {
  Module1Module& module1 = s.Module1;
  form.iSetIndex = set;
  const StreamCollection& collection = CurrentSet(form, module1);
  PopRows_Change(form, s, collection.iFrameRows);
  PopColumns_Change(form, s, collection.iFrameColumns);
  T_BusFrequency_TextChange(form, s, BusFrequencyText(module1, BusFrequencyInEffect(collection)));
  // The counts come from the menu items, so the row and column handlers must run before this, and
  // the frame rate below needs both counts.
  form.iFrameRows = RowCountOfItem(ItemAt(RowItems(), form.PopRows));
  form.iFrameCols = ColumnCountOfItem(ItemAt(ColumnItems(), form.PopColumns));
  form.T_FrameRate =
      DisplayNumber(module1, FrameRate(BusFrequencyInEffect(collection), form.iFrameRows, form.iFrameCols));

  form.ListRows.clear();
  form.EditingDescription = -1;
  // An old selection could point past the end of the new list, so it is dropped together with the
  // rows.
  ListDataStream_Change(form, -1);
  for (size_t r = 0; r < collection.DataStream.size(); ++r) {
    StreamListRow row;
    row.idText = std::to_string(r);
    // A null entry still gets a row that shows just its number; skipping it would shift the later
    // rows away from their streams.
    if (const auto& stream = collection.DataStream[r]) {
      row.enabled = stream->Enable == 1;
      row.description = stream->Name;
    }
    form.ListRows.push_back(std::move(row));
  }
  RequestDrawStreams(form, 0);
}

std::optional<uint32_t> ListCellColour(const StreamLibraryForm& form, Module1Module& module1, int64_t row,
                                       int64_t column) {
  if (!RowExists(form, row)) return std::nullopt;
  // The stream is looked up by the number written in the row, not by the row index.
  const int64_t k = LeadingInteger(form.ListRows[static_cast<size_t>(row)].idText);
  if (column != 0) return std::nullopt;
  const StreamCollection& set = CurrentSet(form, module1);
  // The stored count is a field apart from the vector, so k must lie below both before it is used
  // as an index.
  if (k < 0 || k >= set.iNumberOfStream || k >= static_cast<int64_t>(set.DataStream.size()))
    return std::nullopt;
  const auto& stream = set.DataStream[static_cast<size_t>(k)];
  if (!stream) return std::nullopt;
  return stream->SlotColor;
}

bool ListDataStream_KeyDown(StreamLibraryForm& form, Session& s, const StreamLibraryCalls& calls,
                            const std::string& key) {
  const int64_t e = form.ListSelection;
  // Only the first character of the key is compared.
  if (e == -1 || key.empty() || (key[0] != kBackspace && key[0] != kDelete)) return false;
  Module1Module& module1 = s.Module1;
  StreamCollection& set = CurrentSet(form, module1);
  // The selection is a list row, so it is checked against the set as well before it is used to
  // erase a stream.
  if (e < 0 || e >= static_cast<int64_t>(set.DataStream.size())) return false;

  if (RowExists(form, e)) form.ListRows.erase(form.ListRows.begin() + e);
  set.DataStream.erase(set.DataStream.begin() + e);
  set.iNumberOfStream = static_cast<int64_t>(set.DataStream.size());
  // IDs, colours and row numbers all follow from the position, so they are written again for the
  // whole set after the erase.
  for (int64_t i = 0; i < set.iNumberOfStream; ++i) {
    if (auto& stream = set.DataStream[static_cast<size_t>(i)]) {
      stream->ID = static_cast<uint8_t>(i);
      // Colours repeat when the set holds more streams than there are colours: with 8 colours,
      // stream 8 would take the first one again.
      stream->SlotColor = module1.ColorSet[static_cast<size_t>(i) % module1.ColorSet.size()];
    }
    if (RowExists(form, i)) form.ListRows[static_cast<size_t>(i)].idText = std::to_string(i);
  }
  MarkLibraryEdited(s);
  // Must run exactly once for each deletion, with the position the stream had before the erase; a
  // second run would move the later references down again.
  RenumberStreamReferences(s, form.iSetIndex, e);

  // The deleted stream may have determined the repeat period, so it is found again before the
  // navigation is built from it.
  form.iMaxNbFrames = FindMaxNbrFrames(set, form.iFrameRows, form.iFrameCols);
  RefreshStreamList(form, s, form.iSetIndex);
  ApplyNavigation(form, NavigationRefresh(form.iMaxNbFrames, form.iFrameID));
  RefreshMainWindowAfterRename(calls);
  return false;
}

void ListDataStream_CellAction(StreamLibraryForm& form, Session& s, const StreamLibraryCalls& calls,
                               int64_t row, int64_t column, bool checked) {
  Module1Module& module1 = s.Module1;
  if (column == 2) {
    Stream* stream = StreamAt(form, module1, row);
    if (!stream) return;
    stream->Enable = checked ? 1 : 0;
    if (RowExists(form, row)) form.ListRows[static_cast<size_t>(row)].enabled = checked;
    RequestDrawStreams(form, 0);
  } else if (column == 3) {
    // ListDataStream_CellTextChange has already stored the text, so the end of editing only closes
    // the cell and lets the main window pick up the name.
    form.EditingDescription = -1;
    RefreshMainWindowAfterRename(calls);
  }
}

void ListDataStream_CellTextChange(StreamLibraryForm& form, Session& s, int64_t row, int64_t column,
                                   const std::string& text) {
  if (column != 3) return;
  Module1Module& module1 = s.Module1;
  Stream* stream = StreamAt(form, module1, row);
  if (!stream) return;
  if (RowExists(form, row)) form.ListRows[static_cast<size_t>(row)].description = text;
  // Text equal to the present name does not mark the library as edited.
  if (stream->Name == text) return;
  stream->Name = text;
  MarkLibraryEdited(s);
}

bool ListDataStream_CellClick(StreamLibraryForm& form, Module1Module& module1, int64_t row, int64_t column) {
  if (!RowExists(form, row)) return false;
  RefreshStreamControl(form, module1, row);
  if (column == 3) form.EditingDescription = row;
  // A row without a number still becomes the selection below, but not the stream that Update acts
  // on.
  if (!form.ListRows[static_cast<size_t>(row)].idText.empty()) {
    form.AddCaption = "Update";
    form.iSelectedStream = row;
  }
  form.ListSelection = row;
  return false;
}

void ListDataStream_Change(StreamLibraryForm& form, int64_t selectedRow) {
  form.ListSelection = selectedRow;
  // For other rows the caption and the selected stream are left alone; ListDataStream_CellClick
  // sets them.
  if (selectedRow == -1) {
    form.AddCaption = "Add";
    form.iSelectedStream = -1;
  }
}

int64_t RenumberStreamReferences(Session& s, int64_t set, int64_t deleted) {
  // Sets 0 to 3 carry the letters A to D, for example set 1 gives 'B'.
  if (set < 0 || set > 3) return 0;
  const char letter = static_cast<char>('A' + set);
  MessagesModule& messages = s.Messages;
  int64_t changed = 0;
  for (size_t i = 0; i < messages.EventList.size(); ++i) {
    const MsgEvent* event = messages.EventList[i].get();
    if (!event) continue;
    const int64_t entry = ReferenceEntry(EventKindOf(event->Name));
    if (entry < 0) continue;
    // The change is tried on a copy, so EditEvent is called only for events whose reference really
    // changes.
    std::string reference = event->ParameterValue[static_cast<size_t>(entry)];
    if (!RenumberReference(reference, letter, deleted)) continue;
    messages.EditEvent(static_cast<int64_t>(i))->ParameterValue[static_cast<size_t>(entry)] = std::move(reference);
    ++changed;
  }
  for (const auto& row : messages.ChannelContent) {
    // Generator rows are changed in place, and only when their first parameter is the stream
    // definition.
    if (!row || row->ParameterName[0] != "Stream Definition (S)") continue;
    if (RenumberReference(row->ParameterValue[0], letter, deleted)) ++changed;
  }
  // This marks the script alone; the library's own mark is set by the caller,
  // ListDataStream_KeyDown.
  if (changed > 0) s.Window1.flgScriptWasEdited = 1;
  return changed;
}

}  // namespace corvalis
