// Program states and hand-built script entries for the tests of the XML
// script writer (core and GUI tests share them).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/events/event_types.h"
#include "core/files/startup.h"
#include "core/events/macro_expansion.h"
#include "core/generation/xml_writer.h"
#include "core/model/content.h"
#include "core/model/event_records.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"
#include "core/model/stream.h"

namespace corvalis::xml_test {

// A script entry with the given name and parameter texts.
inline std::shared_ptr<MsgEvent> Entry(const std::string& name, std::initializer_list<std::string> values) {
  auto e = std::make_shared<MsgEvent>(name);
  size_t k = 0;
  for (const std::string& value : values) e->ParameterValue[k++] = value;
  e->ParameterCount = static_cast<int64_t>(values.size());
  return e;
}

// The entries as the event builders make them.
inline std::shared_ptr<MsgEvent> FrameStart() {
  return Entry("Frame Start", {"1", "0 - 48 Rows", "0 - 2 Columns", "0 - No", "0xB1", "Repeat - previous value",
                               "Valid", "Valid", "0 - No", "0 - No"});
}
inline std::shared_ptr<MsgEvent> Ping() {
  return Entry("PING", {"0 - No", "0 - No", "0 - No"});
}
inline std::shared_ptr<MsgEvent> Write(const std::string& da, const std::string& ra, const std::string& data) {
  return Entry("WRITE", {da, ra, data});
}
inline std::shared_ptr<MsgEvent> Read(const std::string& da, const std::string& ra, const std::string& data) {
  return Entry("READ", {da, ra, data});
}

// A program state as the program opens it, with the generator settings of
// the settings reset, fixed dates and the two connector rows.
inline Session XmlSession() {
  Session s;
  InitSharedState(s, ".");
  MessagesModule& messages = s.Messages;
  AddConnectorPortRows(messages);
  InitVariables(s);
  Window1State& w = s.Window1;
  w.iPCMFreq = 12288000;
  w.dCreationDate.SetDate(2017, 3, 5);
  w.dModificationDate.SetDate(2018, 11, 12);
  w.strCreator = "Lab A";
  w.FileToSave = "/data/Tests/Ping.lst";
  return s;
}

// A library stream appended to set `set`; returns it.
inline std::shared_ptr<Stream> AddLibraryStream(Session& s, size_t set, const std::string& name) {
  Module1Module& module1 = s.Module1;
  StreamCollection& collection = *module1.Streams[set];
  auto stream = std::make_shared<Stream>();
  stream->Name = name;
  collection.DataStream.push_back(stream);
  collection.iNumberOfStream = static_cast<int64_t>(collection.DataStream.size());
  return stream;
}

// A generator stream row naming `reference` with the given channel feeds.
inline std::shared_ptr<Content> AddStreamRow(Session& s, const std::string& reference, const std::string& lane,
                                             std::initializer_list<std::string> feeds) {
  auto row = std::make_shared<Content>();
  row->Name = "Set TG Stream";
  row->ParameterValue[0] = reference;
  row->ParameterValue[1] = lane;
  size_t k = 2;
  for (const std::string& feed : feeds) row->ParameterValue[k++] = feed;
  row->ParameterCount = static_cast<int64_t>(k);
  MessagesModule& messages = s.Messages;
  messages.AddContent(row);
  return row;
}

inline XmlOptions TestOptions() {
  XmlOptions options;
  options.decimalSeparator = ".";
  options.programFolder = "/opt/corvalis";
  return options;
}

// The event list of the end-to-end runs: Frame Start, WRITE, READ, a loop of
// two with a PING, a Comment and a Start Stream of A0 (expanded).
inline void BuildFinalizeEventList(Session& s) {
  AddNewEvent(s, EventKind::FrameStart);
  auto write = AddNewEvent(s, EventKind::Write);
  write->ParameterValue[0] = "1 - Device 1";
  write->ParameterValue[1] = "0x0010";
  write->ParameterValue[2] = "0x55";
  auto read = AddNewEvent(s, EventKind::Read);
  read->ParameterValue[0] = "1 - Device 1";
  read->ParameterValue[1] = "0x0010";
  AddNewEvent(s, EventKind::LoopBegin)->ParameterValue[0] = "2";
  AddNewEvent(s, EventKind::Ping);
  AddNewEvent(s, EventKind::LoopEnd);
  AddNewEvent(s, EventKind::Comment)->ParameterValue[0] = "streams & <BRA>";
  auto start = AddNewEvent(s, EventKind::StartStream);
  start->ParameterValue[0] = "A0 - Audio";
  const MessagesModule& messages = s.Messages;
  SetMacroParameters(s, messages.EventItemCount - 1);
}

}  // namespace corvalis::xml_test
