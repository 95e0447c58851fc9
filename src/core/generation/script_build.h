// What a build leaves for the finalize-script window: the script, its XML lines, why the XML
// stopped short (empty when it is whole) and the script's size. Made once from the state that
// holds the build and never changed: a window keeps it shared, and the script and the XML lines
// share their storage with the state they were taken from (copies of both share until one of
// them changes), so the build is held once however many hold it.
#pragma once

#include <memory>
#include <string>

#include "core/generation/script_listing.h"
#include "core/model/script.h"
#include "core/model/xml_text.h"

namespace corvalis {

struct Session;

struct ScriptBuild {
  Script script;
  XmlText xml;
  std::string xmlFailure;
  ScriptSize size;
};

// The build that `s` holds now. Its size is counted here, in one pass over the script: call it
// where that pass may run (the finalization's worker).
std::shared_ptr<const ScriptBuild> MakeScriptBuild(const Session& s);

}  // namespace corvalis
