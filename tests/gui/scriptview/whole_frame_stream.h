// A library stream for BRA tests: stream A0 "Mic" of set A (48 rows, 2 columns), owning every slot
// of the frame.
#pragma once

#include <memory>

#include "core/model/module1.h"
#include "core/model/stream.h"

namespace corvalis::gui_test {

inline Stream& SetWholeFrameStream(Module1Module& module1) {
  StreamCollection& set = *module1.Streams[0];
  set.iFrameRows = 0;
  set.iFrameColumns = 0;
  auto stream = std::make_shared<Stream>();
  stream->Name = "Mic";
  stream->iSampleInterval = 96;
  stream->iSampleLength = 96;
  stream->iHStart = 0;
  stream->iHStop = 15;
  stream->SlotColor = 0xFFC080;
  set.DataStream = {stream};
  set.iNumberOfStream = 1;
  return *stream;
}

}  // namespace corvalis::gui_test
