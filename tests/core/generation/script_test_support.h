// Shared helpers of the script expansion tests: event lists written as short
// tokens and scripts rendered as short tokens.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/events/event_types.h"
#include "core/generation/script_expansion.h"
#include "core/model/event_records.h"
#include "core/model/script.h"
#include "core/model/session.h"
#include "core/model/text.h"

namespace corvalis::script_test {

// Appends the events of `tokens` to the event list: "SSP4" Set SSP of period
// 4, "FS3" Frame Start of Repeat 3, "W" WRITE, "R" READ, "PING", "UD" USER
// DEFINED, "LB" Loop Begin, "LE" Loop End, "RST" RESET, "CP" Clock Pause,
// "SS" Start Stream, "C" Comment.
inline void AddEvents(Session& s, const std::string& tokens) {
  std::istringstream in(tokens);
  std::string token;
  while (in >> token) {
    if (token.rfind("SSP", 0) == 0) {
      AddNewEvent(s, EventKind::SetSSP)->ParameterValue[0] = token.substr(3);
    } else if (token.rfind("FS", 0) == 0) {
      AddNewEvent(s, EventKind::FrameStart)->ParameterValue[0] = token.substr(2);
    } else if (token == "W") {
      AddNewEvent(s, EventKind::Write);
    } else if (token == "R") {
      AddNewEvent(s, EventKind::Read);
    } else if (token == "PING") {
      AddNewEvent(s, EventKind::Ping);
    } else if (token == "UD") {
      AddNewEvent(s, EventKind::UserDefined);
    } else if (token == "LB") {
      AddNewEvent(s, EventKind::LoopBegin);
    } else if (token == "LE") {
      AddNewEvent(s, EventKind::LoopEnd);
    } else if (token == "RST") {
      AddNewEvent(s, EventKind::Reset);
    } else if (token == "CP") {
      AddNewEvent(s, EventKind::ClockPause);
    } else if (token == "SS") {
      AddNewEvent(s, EventKind::StartStream);
    } else if (token == "C") {
      AddNewEvent(s, EventKind::Comment);
    } else {
      ADD_FAILURE() << "unknown token " << token;
    }
  }
}

// One entry as a short token: a Frame Start as "F" and its Repeat, "!" when
// its ACK is "1" (or "?" and the value when it is neither "1" nor "0 - No");
// "P" PING ("P*" with its sync point), "W" WRITE, "R" READ, "S" and the period
// for Set SSP, "C" comment; other entries by their names.
inline std::string Token(const MsgEvent& e) {
  if (e.Name == "Frame Start") {
    const std::string& ack = e.ParameterValue[9];
    return "F" + e.ParameterValue[0] + (ack == "1" ? "!" : ack == "0 - No" ? "" : "?" + ack);
  }
  if (e.Name == "PING") return e.ParameterValue[0] == "1 - Yes" ? "P*" : "P";
  if (e.Name == "WRITE") return "W";
  if (e.Name == "READ") return "R";
  if (e.Name == "Set SSP") return "S" + e.ParameterValue[0];
  if (e.Name == "Comment") return "C";
  if (e.Name == "Loop Begin") return "LB";
  if (e.Name == "Loop End") return "LE";
  if (e.Name == "Start Stream") return "SS";
  if (e.Name == "Clock Pause") return "CP";
  return e.Name;
}

inline std::string Render(const Script& script) {
  std::string text;
  for (const auto& entry : script) {
    if (!text.empty()) text += ' ';
    text += Token(*entry);
  }
  return text;
}

// What the expansion of `s` refuses, as its failure says it; empty when it refuses nothing.
inline std::string Refusal(const Session& s, bool countOnly) {
  try {
    if (countOnly) {
      CountExpansion(s);
    } else {
      ExpandScript(s);
    }
  } catch (const ScriptExpansionFailure& failure) {
    return failure.what();
  }
  return {};
}

}  // namespace corvalis::script_test
