/*
 * Keeps at most one open analyser per parser window, driven by three window hooks. Show reuses the
 * open view or makes one if the capture allows it, then raises it and moves it to the frame;
 * flgShowGPI is 1 once shown and 0 after a refusal or the view's closing callback.
 */
#include "gui/capture/gpi_link.h"

#include "gui/task_pump.h"

namespace corvalis {

GpiAnalyzerLink::GpiAnalyzerLink(ZelParser& window) : ParserPageController(window) {
  ZelParserHooks& hooks = window.Hooks();
  hooks.ShowGpiAnalyzer = [this] { Show(0); };
  hooks.ShowGpiAnalyzerAt = [this](uint32_t frame) { Show(frame); };
  hooks.CloseGpiAnalyzer = [this] { Close(); };
}

GpiAnalyzerLink::~GpiAnalyzerLink() { Close(); }

void GpiAnalyzerLink::Closing() { Close(); }

// A closed view can exist until Qt deletes it, so it counts as none.
GpiView* GpiAnalyzerLink::View() const {
  return view_.isNull() || view_->IsClosed() ? nullptr : view_.data();
}

void GpiAnalyzerLink::Show(int64_t frame) {
  ZelParserState& state = window_.State();
  GpiView* view = View();
  if (view == nullptr) {
    // Only over a whole decoded capture: while a load runs the capture is being replaced.
    TaskPump& load = window_.TaskLoadZel();
    if (state.flgFileDecoded != 1 || load.GetTask().IsRunning() || load.IsArmed() || window_.IsClosed()) {
      state.flgShowGPI = 0;
      return;
    }
    // The view has no parent, so its callback must cope with a parser already gone.
    QPointer<ZelParser> parser(&window_);
    view = new GpiView(
        window_.GetSession(), window_.Capture(),
        [parser] {
          if (!parser.isNull()) parser->State().flgShowGPI = 0;
        },
        &window_.Dialogs());
    view_ = view;
  }
  state.flgShowGPI = 1;
  view->show();
  view->raise();
  view->activateWindow();
  view->ShowFrom(frame);
}

void GpiAnalyzerLink::Close() {
  if (GpiView* view = View()) view->close();
}

}  // namespace corvalis
