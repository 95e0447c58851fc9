/*
 * Gathers the script, its XML text, the failure text and the measured size into one shared object
 * that callers can only read.
 */
#include "core/generation/script_build.h"

#include "core/model/session.h"

namespace corvalis {

std::shared_ptr<const ScriptBuild> MakeScriptBuild(const Session& s) {
  auto build = std::make_shared<ScriptBuild>();
  build->script = s.Messages.ScriptList;
  build->xml = s.Window1.strXML;
  build->xmlFailure = s.Window1.strXMLFailure;
  build->size = MeasureScript(build->script);
  return build;
}

}  // namespace corvalis
