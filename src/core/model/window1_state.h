// State of the main window that core code reads and writes; the window owns
// one instance.
#pragma once

#include <cstdint>
#include <string>

#include "core/model/module1.h"

namespace corvalis {

struct Window1State {
  // 1: every insertion runs the protocol checker; batch insertions clear it.
  int64_t flgSpotError = 1;
  // 1 once the event list has changed since it was last saved.
  int64_t flgScriptWasEdited = 0;

  // The main window's number parser; reads the same as Module1's.
  static uint64_t StringValue(const std::string& text) { return Module1Module::StringValue(text); }
};

}  // namespace corvalis
