// Shared module state of the event list: the events, the expanded script,
// the generator stream list, the clipboard copy of events and the template
// events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/model/content.h"
#include "core/model/event_records.h"

namespace corvalis {

struct Window1State;

struct MessagesModule {
  std::vector<std::shared_ptr<MsgEvent>> EventList;
  int64_t EventItemCount = 0;
  std::vector<std::shared_ptr<MsgEvent>> ScriptList;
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

  int64_t AddScriptItem(std::shared_ptr<MsgEvent> event);
  void ClearScript();
  void SetScript(std::vector<std::shared_ptr<MsgEvent>> script);

  int64_t AddContent(std::shared_ptr<Content> row);
  void InsertContent(int64_t index, std::shared_ptr<Content> row);
  void RemoveContent(int64_t index);
  void ClearContent();
  void SetContent(std::vector<std::shared_ptr<Content>> rows);

  // ---- Event builders ----
  // One builder per event type. Each appends a new event of its type with
  // the type's kind code, parameters, defaults and edit kinds, and for a
  // macro event its frames as new copies of the template frames; runs the
  // macro expansion on it where the type asks for it (before anyone is told
  // of the event); keeps EventItemCount in step; then calls OnEventAdded with
  // the new event's index. Returns the appended event object. When
  // OnEventAdded moves the new event behind a selected one, that object stays
  // the last element and then holds the contents shifted into the last place.
  // Should the macro expansion throw (a stream-library set missing), the new
  // event is taken out again and the exception passes on.
  std::shared_ptr<MsgEvent> F_Write(Window1State& w);
  std::shared_ptr<MsgEvent> F_Read(Window1State& w);
  std::shared_ptr<MsgEvent> F_Ping(Window1State& w);
  std::shared_ptr<MsgEvent> F_UserDef(Window1State& w);
  std::shared_ptr<MsgEvent> F_AddComment(Window1State& w);
  std::shared_ptr<MsgEvent> F_FrameBegin(Window1State& w);
  std::shared_ptr<MsgEvent> F_LoopBegin(Window1State& w);
  std::shared_ptr<MsgEvent> F_LoopEnd(Window1State& w);
  std::shared_ptr<MsgEvent> F_BusReset(Window1State& w);
  std::shared_ptr<MsgEvent> F_ClockPause(Window1State& w);
  std::shared_ptr<MsgEvent> F_SetSSP(Window1State& w);
  std::shared_ptr<MsgEvent> F_InsertError(Window1State& w);
  std::shared_ptr<MsgEvent> F_StartStream(Window1State& w);
  std::shared_ptr<MsgEvent> F_StopStream(Window1State& w);
  std::shared_ptr<MsgEvent> F_SetPDM(Window1State& w);
  std::shared_ptr<MsgEvent> F_SetFrameShape(Window1State& w);
  std::shared_ptr<MsgEvent> F_DataPortSetup(Window1State& w);
  std::shared_ptr<MsgEvent> F_DeviceEnumeration(Window1State& w);
  std::shared_ptr<MsgEvent> F_PrepareChannels(Window1State& w);
  std::shared_ptr<MsgEvent> F_ConfigureChannels(Window1State& w);
  std::shared_ptr<MsgEvent> F_SendMessage(Window1State& w);
  std::shared_ptr<MsgEvent> F_SetPageAddress(Window1State& w);
  std::shared_ptr<MsgEvent> F_PrepareClockStop(Window1State& w);
  std::shared_ptr<MsgEvent> F_ActivateClockStop(Window1State& w);
  std::shared_ptr<MsgEvent> F_SetPcmoClock(Window1State& w);
  std::shared_ptr<MsgEvent> F_ChangeClockGear(Window1State& w);

  // Told by every builder of the event it has just appended (the last
  // element of EventList, counted by EventItemCount). The main window adds
  // the event's row and moves the event behind the selected one from here.
  // Empty: nobody is told. reset() empties it as well, like every other
  // member; the main window sets it once when it opens.
  std::function<void(int64_t index)> OnEventAdded;

  // Restores the program-start values (tests).
  void reset();
};

extern MessagesModule Messages;

}  // namespace corvalis
