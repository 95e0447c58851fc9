/*
 * Runs the editor's larger steps on the form: opening, changing the set or frame, selecting by
 * keyboard and showing a loaded library. The steps that list a set keep one order.
 * RefreshStreamList comes first because it fills the row and column counts, the repeat period is
 * found from these, and the navigation is built from the period and the frame shown.
 */
#include "core/libraries/stream_library_window.h"

#include "core/libraries/stream_frame_occupancy.h"
#include "core/libraries/stream_library_bus.h"
#include "core/libraries/stream_library_list.h"
#include "core/model/module1.h"
#include "core/model/session.h"

namespace corvalis {

namespace {

// FindMaxNbrFrames for the current set and shape, then the navigation refresh.
void RefreshPeriodAndNavigation(StreamLibraryForm& form, Module1Module& module1) {
  form.iMaxNbFrames = FindMaxNbrFrames(CurrentSet(form, module1), form.iFrameRows, form.iFrameCols);
  ApplyNavigation(form, NavigationRefresh(form.iMaxNbFrames, form.iFrameID));
}

}  // namespace

std::string StreamEditorFileTitle(const StreamEditorView& view, const std::string& fileName) {
  // The name is added to WindowTitle rather than Title, so names do not pile up over several
  // loads.
  if (fileName.empty()) return view.WindowTitle;
  return view.WindowTitle + " - " + fileName;
}

void OpenStreamLibraryEditor(StreamLibraryForm& form, Session& s) {
  Module1Module& module1 = s.Module1;
  form.DumStream = StreamLibraryForm::NewDumStream();
  form.iSetIndex = 0;
  RequestBareGrid(form);
  RefreshStreamList(form, s, form.iSetIndex);
  RefreshPeriodAndNavigation(form, module1);
  RequestDrawStreams(form, 0);
}

void SegCtrlLibrarySet_Action(StreamLibraryForm& form, Session& s, int64_t segment) {
  // The index is checked before it is stored, since the later steps pick the current set by it.
  if (segment < 0 || segment > 3) return;
  Module1Module& module1 = s.Module1;
  form.iSetIndex = segment;
  RefreshStreamList(form, s, segment);
  RefreshPeriodAndNavigation(form, module1);
  RequestDrawStreams(form, 0);
}

void ScrollOverFrames_ValueChanged(StreamLibraryForm& form, int64_t value) {
  form.iFrameID = value;
  form.ScrollOverFramesValue = value;
  form.L_FrameCounter = FrameCounterText(form.iFrameID, form.iMaxNbFrames);
  RequestDrawStreams(form, 0);
}

void ListDataStream_KeySelect(StreamLibraryForm& form, Module1Module& module1, int64_t row) {
  if (row < 0) {
    ListDataStream_Change(form, -1);
    return;
  }
  // Column 1 loads the stream without opening its description, as column 3 would.
  ListDataStream_CellClick(form, module1, row, 1);
}

void ShowLoadedStreamLibrary(StreamLibraryForm& form, Session& s) {
  Module1Module& module1 = s.Module1;
  RefreshStreamList(form, s, form.iSetIndex);
  form.iMaxNbFrames = FindMaxNbrFrames(CurrentSet(form, module1), form.iFrameRows, form.iFrameCols);
  // The old frame number may lie beyond the new library's period, so it returns to 0 before the
  // navigation is built.
  form.iFrameID = 0;
  ApplyNavigation(form, NavigationRefresh(form.iMaxNbFrames, form.iFrameID));
}

}  // namespace corvalis
