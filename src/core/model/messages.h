// Module state of the event list: the events, the expanded script, the
// generator stream list, the clipboard copy of events and the template
// events. A Session holds one instance.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/model/content.h"
#include "core/model/event_records.h"
#include "core/model/script.h"

namespace corvalis {

struct MessagesModule {
  std::vector<std::shared_ptr<MsgEvent>> EventList;
  int64_t EventItemCount = 0;
  Script ScriptList;  // the expanded script (compact entries, see script.h)
  int64_t ScriptListCount = 0;
  std::vector<std::shared_ptr<Content>> ChannelContent;
  int64_t iStreamCount = 0;
  std::vector<std::shared_ptr<MsgEvent>> CopyList;

  // Template frames and events, built at start-up and copied from.
  std::shared_ptr<Frame> DumSSP;
  std::shared_ptr<Frame> DumPause;
  std::shared_ptr<Frame> DumWrite;
  std::shared_ptr<Frame> DumRead;
  std::shared_ptr<Frame> DumPingCmd;
  std::shared_ptr<MsgEvent> DumPing;
  std::shared_ptr<MsgEvent> DumFrame;

  // Builds the seven template events, in the order DumSSP, DumPause,
  // DumWrite, DumRead, DumPingCmd, DumPing, DumFrame.
  void BuildTemplates();

  // The functions below change the arrays and keep EventItemCount,
  // ScriptListCount and iStreamCount in step. Out-of-range indices are
  // ignored (inserting at an index beyond the end appends).

  // Appends an event; returns its index.
  int64_t AddEvent(std::shared_ptr<MsgEvent> event);
  void InsertEvent(int64_t index, std::shared_ptr<MsgEvent> event);
  void RemoveEvent(int64_t index);
  void ClearEvents();
  void SetEvents(std::vector<std::shared_ptr<MsgEvent>> events);
  // The event at `index`, to be changed in place; null when there is none. A record that is read
  // elsewhere too (marked by a finalization run's snapshot, see ReadElsewhereMark) is first
  // replaced in the list by a copy of its own, so that the change reaches this list alone. Every
  // change to an event already in the list goes through here.
  MsgEvent* EditEvent(int64_t index);

  int64_t AddScriptItem(std::shared_ptr<MsgEvent> event);
  void ClearScript();
  // (A list of records converts to a script of those records as they are.)
  void SetScript(Script script);

  int64_t AddContent(std::shared_ptr<Content> row);
  void InsertContent(int64_t index, std::shared_ptr<Content> row);
  void RemoveContent(int64_t index);
  void ClearContent();
  void SetContent(std::vector<std::shared_ptr<Content>> rows);
};

}  // namespace corvalis
