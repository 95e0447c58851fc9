// The capture parser's side of the GPI logic analyser: its Tools item "GPI Logic Analyzer" and the
// command lists' "Show in GPI logic analyzer" show the analyser (made when none is open) at frame 0
// or at the frame of the frame view; the parser's close and the load of another capture close it.
// The analyser opens only over a capture that is loaded whole and decoded (flgFileDecoded 1 and no
// load running), so the frames never change under it.
#pragma once

#include <QPointer>
#include <cstdint>

#include "gui/capture/gpi_view.h"
#include "gui/capture/parser_window.h"

namespace corvalis {

class GpiAnalyzerLink : public ParserPageController {
 public:
  explicit GpiAnalyzerLink(ZelParser& window);
  ~GpiAnalyzerLink() override;

  void Closing() override;
  // The analyser this parser opened, while it is open.
  GpiView* View() const;

 private:
  void Show(int64_t frame);
  void Close();

  QPointer<GpiView> view_;
};

}  // namespace corvalis
