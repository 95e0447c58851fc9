#include "core/model/startup_state.h"

#include <memory>

#include "core/model/device.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/stream.h"

namespace corvalis {

namespace {

void NewStreamSets() {
  for (size_t i = 0; i < 4; ++i) Module1.Streams[i] = std::make_shared<StreamCollection>();
}

}  // namespace

void InitSharedState(const std::string& decimalSeparator) {
  Module1.strDecimalSeparator = decimalSeparator;
  if (decimalSeparator == ",") {
    Module1.strThousandSeparator = ".";
  } else if (decimalSeparator == ".") {
    Module1.strThousandSeparator = ",";
  }
  NewStreamSets();
  Messages.BuildTemplates();
  Module1.FillColorTable();
}

void InitSharedState() {
  InitSharedState(Module1Module::GetDecimalSeparator());
}

void ResetAllArray() {
  Messages.ClearEvents();
  Messages.ClearScript();
  NewStreamSets();
  Messages.ClearContent();
  Module1.Devices.clear();
}

}  // namespace corvalis
