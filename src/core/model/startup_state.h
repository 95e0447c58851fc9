// Start-up and reset of the state held by Messages and Module1.
#pragma once

#include <string>

namespace corvalis {

struct Session;

// The core steps of the main window's opening, in order: the number
// separators, four new empty stream-library sets, the template events and
// the colour table.
void InitSharedState(Session& s, const std::string& decimalSeparator);
// As above with the separator of the user's locale.
void InitSharedState(Session& s);

// Empties the event list, the script, the generator stream list and the
// device library, and replaces the four stream-library sets by new empty
// ones. Templates, colour table, copy list and other settings stay.
void ResetAllArray(Session& s);

}  // namespace corvalis
