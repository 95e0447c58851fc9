// What an operation of the main window replaced, so that every open window that shows it follows.
#pragma once

namespace corvalis {

enum ReplacedPart : unsigned {
  kReplacedEventList = 1u << 0,      // the event list with its settings (load, append, new list)
  kReplacedDeviceLibrary = 1u << 1,  // the device library
  kReplacedStreamLibrary = 1u << 2,  // the stream library sets
  kReplacedScript = 1u << 3,         // the built script and its XML text
  kReplacedAutomator = 1u << 4,      // the automator definition
  kReplacedSupportFiles = 1u << 5,   // the four support files
};
using ReplacedParts = unsigned;

}  // namespace corvalis
