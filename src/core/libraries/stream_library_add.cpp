/*
 * Stores the stream under definition in a library set, either as a new entry or over the selected
 * one, and refreshes the form afterwards. A stream's position in the set also determines its ID
 * and table colour, so each storing path assigns both again after copying. The paths that store
 * also renew the set's bus frequency and mark the library edited. The Test pair only prepares the
 * definition and requests drawings, without changing a set.
 */
#include "core/libraries/stream_library_add.h"

#include <memory>

#include "core/libraries/stream_library_list.h"
#include "core/libraries/stream_readouts.h"
#include "core/model/module1.h"
#include "core/model/session.h"

namespace corvalis {

namespace {

// Positions beyond the table wrap round: with 16 colours, position 18 takes colour 2. The table
// must not be empty, as its size is the divisor.
uint32_t TableColour(const Module1Module& module1, int64_t position) {
  return module1.ColorSet[static_cast<size_t>(position) % module1.ColorSet.size()];
}

}  // namespace

bool B_Add_Action(StreamLibraryForm& form, Session& s, const StreamLibraryCalls& calls) {
  Module1Module& module1 = s.Module1;
  StreamCollection& set = CurrentSet(form, module1);
  if (form.iSelectedStream == -1) {
    const auto n = static_cast<int64_t>(set.DataStream.size());
    if (n >= kMaxLibraryStreams) {
      if (calls.ShowMessage) calls.ShowMessage(kSetFullMessage);
      return false;
    }
    auto stream = std::make_shared<Stream>();
    stream->CopyFrom(form.DumStream);
    // These assignments must follow CopyFrom, so that no test ID or test colour from the
    // definition ends up in the library.
    stream->ID = static_cast<uint8_t>(n);
    stream->Name = "Stream " + std::to_string(n);
    stream->SlotColor = TableColour(module1, n);
    stream->Enable = 1;
    set.DataStream.push_back(stream);
    form.ListRows.push_back({std::to_string(n), true, stream->Name});
    set.iNumberOfStream = n + 1;
    // The set keeps the frequency its stream was defined at.
    set.iBusFrequency = BusFrequencyInEffect(set);
    MarkLibraryEdited(s);
  } else {
    const int64_t k = form.iSelectedStream;
    if (k < 0 || k >= static_cast<int64_t>(set.DataStream.size()) ||
        !set.DataStream[static_cast<size_t>(k)]) {
      return false;
    }
    Stream& stream = *set.DataStream[static_cast<size_t>(k)];
    // The description is taken by value because CopyFrom works on the very object it comes from.
    const std::string description = stream.Name;
    stream.CopyFrom(form.DumStream);
    stream.Name = description;
    stream.SlotColor = TableColour(module1, k);
    stream.ID = static_cast<uint8_t>(k);
    stream.Enable = 1;
    stream.flgWasModified = 1;
    set.iBusFrequency = BusFrequencyInEffect(set);
    MarkLibraryEdited(s);

    if (calls.UpdateEventList) calls.UpdateEventList();
    MessagesModule& messages = s.Messages;
    if (calls.SetMacroParameters) {
      for (int64_t i = 0; i < static_cast<int64_t>(messages.EventList.size()); ++i)
        calls.SetMacroParameters(i);
    }
    if (calls.EventListRefresh) calls.EventListRefresh();
    if (calls.StreamListRefresh) calls.StreamListRefresh();
  }
  RefreshStreamInfo(form, s, form.iSetIndex, form.DumStream.iSampleInterval);
  return true;
}

bool B_Test_MouseDown(StreamLibraryForm& form) {
  // DrawSlots recognises the stream under definition by this ID, so it is set before the drawing
  // is requested, as is the payload map.
  form.DumStream.ID = kDumStreamID;
  form.DumStream.SlotColor = kDumColour;
  form.DumStream.BuildPayloadDataBlock();
  RequestDrawStreams(form, 1);
  return true;
}

bool B_Test_MouseUp(StreamLibraryForm& form) {
  RequestDrawStreams(form, 0);
  return false;
}

void RefreshStreamInfo(StreamLibraryForm& form, Session& s, int64_t set, int64_t interval) {
  Module1Module& module1 = s.Module1;
  // The set index is stored before CurrentSet is asked, so the form already points to the set
  // being refreshed.
  form.iSetIndex = set;
  const StreamInfoRefresh info = corvalis::RefreshStreamInfo(CurrentSet(form, module1), form.iFrameRows,
                                                             form.iFrameCols, interval, form.iFrameID);
  form.L_SampleWarning = info.spanText;
  form.iMaxNbFrames = info.period;
  RefreshStreamList(form, s, set);
  ApplyNavigation(form, info.navigation);
}

AddToSetResult AddStreamToSet(Session& s, int64_t set, const Stream& stream, StreamLibraryForm* form) {
  Module1Module& module1 = s.Module1;
  if (set < 0 || set > 3 || !module1.Streams[static_cast<size_t>(set)]) return AddToSetResult::kNoSet;
  StreamCollection& collection = *module1.Streams[static_cast<size_t>(set)];
  const auto k = static_cast<int64_t>(collection.DataStream.size());
  if (k >= kMaxLibraryStreams) return AddToSetResult::kSetFull;
  auto copy = std::make_shared<Stream>();
  // Name and Enable are not assigned after the copy, unlike in B_Add_Action, which gives a new
  // stream a numbered name and enables it.
  copy->CopyFrom(stream);
  copy->ID = static_cast<uint8_t>(k);
  copy->SlotColor = TableColour(module1, k);
  collection.DataStream.push_back(copy);
  collection.iNumberOfStream = k + 1;
  collection.iBusFrequency = BusFrequencyInEffect(collection);
  MarkLibraryEdited(s);
  // Without a form only the set and the edited mark change.
  if (form) {
    form->iSetIndex = set;
    RefreshStreamList(*form, s, set);
    RefreshStreamInfo(*form, s, set, copy->iSampleInterval);
  }
  return AddToSetResult::kAdded;
}

}  // namespace corvalis
