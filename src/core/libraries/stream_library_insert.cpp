/*
 * Files a stream by searching the four library sets twice: first for the same frame shape, then,
 * only without a match, for a set that holds no streams. The checks for a missing or full set come
 * before the first write. After them the shape and bus frequencies are set, AddStreamToSet appends
 * the copy, and the returned name is built from the copy's place at the end.
 */
#include "core/libraries/stream_library_insert.h"

#include "core/libraries/stream_library_add.h"
#include "core/libraries/stream_library_bus.h"
#include "core/model/module1.h"
#include "core/model/session.h"
#include "core/model/stream.h"

namespace corvalis {

std::string AddStreamToLibrary(Session& s, const Stream& stream, StreamLibraryForm* openEditor,
                               int64_t* chosenSet) {
  if (chosenSet) *chosenSet = -1;
  Module1Module& module1 = s.Module1;
  const auto rows = static_cast<uint16_t>(Module1Module::GetRows(stream.iFrameRows));
  const auto columns = static_cast<uint8_t>(Module1Module::GetColumns(stream.iFrameCols));

  int64_t set = -1;
  // The loop stops at the first match, so the lowest set wins when two share a shape.
  for (int64_t j = 0; j < 4 && set < 0; ++j) {
    const StreamCollection* c = module1.Streams[static_cast<size_t>(j)].get();
    if (c == nullptr) continue;
    if (static_cast<uint16_t>(Module1Module::GetRows(c->iFrameRows)) == rows &&
        static_cast<uint8_t>(Module1Module::GetColumns(c->iFrameColumns)) == columns) {
      set = j;
    }
  }
  bool takesShape = false;
  for (int64_t j = 0; j < 4 && set < 0; ++j) {
    const StreamCollection* c = module1.Streams[static_cast<size_t>(j)].get();
    if (c != nullptr && c->DataStream.empty()) {
      set = j;
      takesShape = true;
    }
  }
  if (set < 0) return "";
  StreamCollection& collection = *module1.Streams[static_cast<size_t>(set)];
  // A full matching set refuses the stream even when another set is empty, because the second
  // search was skipped.
  if (static_cast<int64_t>(collection.DataStream.size()) >= kMaxLibraryStreams) return "";

  if (takesShape) {
    collection.iFrameRows = Module1Module::GetRowCtrl(rows);
    // 2 columns give 0, 8 give 3 and 16 give 7.
    collection.iFrameColumns = static_cast<int64_t>(columns * 0.5 - 1.0);
    collection.iBusFrequency = kDefaultBusFrequency;
  }
  // Every set still at 0 Hz takes the frequency that the editor shows for it.
  DefaultBusFrequencies(s);
  if (AddStreamToSet(s, set, stream, openEditor) != AddToSetResult::kAdded) return "";
  Stream& entry = *collection.DataStream.back();
  entry.Name = stream.Name;
  entry.Enable = 1;
  if (chosenSet) *chosenSet = set;
  return std::string(1, static_cast<char>('A' + set)) + std::to_string(collection.DataStream.size() - 1);
}

}  // namespace corvalis
