/*
 * Sets a Session up for use and empties it again, with NewStreamSets as the step both paths share.
 * That step replaces the four set pointers instead of clearing the sets, so code still holding an
 * old pointer keeps the old streams.
 */
#include "core/model/startup_state.h"

#include <memory>

#include "core/model/device.h"
#include "core/model/session.h"
#include "core/model/stream.h"

namespace corvalis {

namespace {

void NewStreamSets(Module1Module& module1) {
  for (size_t i = 0; i < 4; ++i) module1.Streams[i] = std::make_shared<StreamCollection>();
}

}  // namespace

void InitSharedState(Session& s, const std::string& decimalSeparator) {
  Module1Module& module1 = s.Module1;
  module1.strDecimalSeparator = decimalSeparator;
  // Any other separator leaves strThousandSeparator as it was.
  if (decimalSeparator == ",") {
    module1.strThousandSeparator = ".";
  } else if (decimalSeparator == ".") {
    module1.strThousandSeparator = ",";
  }
  NewStreamSets(module1);
  MessagesModule& messages = s.Messages;
  messages.BuildTemplates();
  module1.FillColorTable();
}

void InitSharedState(Session& s) {
  InitSharedState(s, Module1Module::GetDecimalSeparator());
}

void ResetAllArray(Session& s) {
  MessagesModule& messages = s.Messages;
  Module1Module& module1 = s.Module1;
  messages.ClearEvents();
  messages.ClearScript();
  NewStreamSets(module1);
  messages.ClearContent();
  module1.Devices.clear();
}

}  // namespace corvalis
