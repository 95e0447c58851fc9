// The value menus of the event list: the legal values of a list parameter,
// chosen by the parameter's lookup name, and the two menus built from data
// at the moment of the call (the streams of the four stream-library sets and
// the debug messages of the message files).
#pragma once

#include <string>
#include <vector>

namespace corvalis {

struct MessageTables;
struct Module1Module;

// One entry of a value menu: the value it stores, as shown. Headings of the
// stream and message menus are disabled.
struct ValueMenuEntry {
  std::string text;
  bool enabled = true;

  bool operator==(const ValueMenuEntry&) const = default;
};

// The name under which a parameter's menu is found: its display name cut
// before the blank that precedes its first "(" ("Device Address (DA)" gives
// "Device Address"); the whole name when there is no such parenthesis.
std::string LookupName(const std::string& parameterName);

// The entries of the value menu of `name` (a lookup name; letter case is
// ignored): the list of the first key that equals the name, then the two
// channel entries when the name contains "Channel". A name with no menu
// gives no entries. Reads the stream-library sets and the message tables
// and changes nothing.
std::vector<ValueMenuEntry> BuildEventListMenu(const Module1Module& module1, const MessageTables& messages,
                                               const std::string& name);

// The label of stream-library set `set` (0 to 3) in the stream menu:
// "Set A - 12.288 MHz, 48 x 16".
std::string StreamSetLabel(const Module1Module& module1, int set);

}  // namespace corvalis
