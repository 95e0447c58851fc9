// State of the main window that core code reads and writes; the window owns
// one instance. Fields keep their values from the window's creation until it
// closes; other windows and modules read and write them directly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/model/module1.h"
#include "core/model/xml_text.h"

namespace corvalis {

// A calendar date with its time of day, or none (isSet false).
struct DateTime {
  bool isSet = false;
  int64_t Year = 0;
  int64_t Month = 0;
  int64_t Day = 0;
  int64_t Hour = 0;
  int64_t Minute = 0;
  int64_t Second = 0;

  // Sets the calendar date and marks the value as set; the time of day stays.
  void SetDate(int64_t year, int64_t month, int64_t day) {
    isSet = true;
    Year = year;
    Month = month;
    Day = day;
  }
};

// The parts that Window1State is made of. Each part is a plain value, so a
// snapshot of one part or a staged load of it is one assignment
// (`w.Settings() = staged`); the fields keep their names on Window1State
// (`w.iSWLevel`).

// Traffic-generator settings: hardware, boot, multi-purpose connector, PCM
// clock, output-port tracking and clock-stop restart.
struct GeneratorSettings {
  // ---- Hardware (mV, Hz) ----
  int64_t iSWLevel = 1800;        // bus signalling level
  int64_t iExtClockLevel = 3300;  // external clock signalling level
  int64_t iBusHold = 1;           // flag
  int64_t iClockSource = 0;       // 0 internal, 1 external
  int64_t iPllBypass = 0;         // flag
  int64_t iClkZin = 1;            // flag: external clock input terminated with 50 ohms
  uint32_t iAuxFreq = 0;          // auxiliary clock; the settings reset makes it 3072000
  uint8_t iClockOutput = 0;       // 0 bus clock, 1 auxiliary
  int64_t iNbrOfIgnoredSyncLoss = 0;

  // ---- Boot ----
  int64_t iBootFrequency = 12288000;
  int64_t iBootRows = 0;  // position in the boot-rows list (the row code skips 15)
  int64_t iBootCols = 0;  // column-control code

  // ---- Multi-purpose connector ----
  int64_t iGPILevel = 1800;
  // 0 general-purpose inputs, 1 PDM 8 in, 2 PDM 4 in and 4 out, 3 PDM 8 out,
  // 4 PCM 8 in, 5 PCM 8 out.
  int64_t iPDMSetup = 0;
  int64_t iPCMClockMode = 0;  // 0 bus clock, 1 internal PLL, 2 MCLK on GPI0
  // The creation values below do not agree with each other: position 2 of
  // the sample-rate list is "48" (3,072,000 Hz) while iPCMFreq starts at the
  // value of "192"; position 3 of the divider list is "4" while iPCMDivider
  // starts at 0, which no entry gives. Both derived values follow once an
  // entry is selected.
  int64_t iPCMSampleRate = 2;   // position in the sample-rate list
  int64_t iPCMFreq = 12288000;  // PCM bit clock: sample rate in kHz x 64000
  int64_t iPCMClockDiv = 3;     // position in the MCLK divider list
  int64_t iPCMDivider = 0;      // the chosen MCLK divider

  // ---- Output-port tracking and clock-stop restart ----
  int64_t flgPxMOTrack = 0;  // PCM/PDM output port tracks a slave port
  int64_t iTrackAddress = 1;
  int64_t iTrackPort = 1;
  int64_t flgEnableAutoRestart = 0;
  int64_t iRestartDelay = 200;  // ms
};

// Support files, the configuration file and the message tables read from the
// message files.
struct MessageTables {
  // Entries of the message tables: message values 0 to 256.
  static constexpr size_t kMessageEntries = 257;

  std::filesystem::path fileUserMsg;       // user message file
  std::filesystem::path fileI2CScript;     // I2C script (only its path is used)
  std::filesystem::path fileUserDLL;       // user library (only its path is used)
  std::filesystem::path fileUserRegister;  // user register file (only its path is used)
  int64_t flgFileReload = 0;               // 1: take the four files above from the configuration file
  std::filesystem::path fileQorMsg;        // the maker's message file "qor.msg"

  // Short lists: 0 maker's file, 1 user's file, 2 unused.
  std::vector<int64_t> iMsgDevID = std::vector<int64_t>(3, 0);  // device address of each file
  std::vector<int64_t> iMsgRegID = std::vector<int64_t>(3, 0);  // register address of each file
  std::vector<std::string> strQorMsg = std::vector<std::string>(kMessageEntries);   // by message value
  std::vector<std::string> strUserMsg = std::vector<std::string>(kMessageEntries);  // by message value
  std::vector<int64_t> iNbrMsg = std::vector<int64_t>(3, 0);  // message lines read from each file
};

// Script post-processing settings.
struct PostProcessing {
  int64_t iInsertPing = 0;  // 0 off, else the PING interval in frames (at least 2)
  int64_t iInsertSSP = 0;
  int64_t flgAckAllFrames = 0;
  int64_t flgEnableVCD = 0;
  int64_t flgGenerationTarget = 0;  // 1 finalize-script window, 0 traffic generator
  // 1: every insertion runs the protocol checker; batch insertions clear it.
  int64_t flgSpotError = 1;
  // Text of T_PingFrame: while insertion is on, the interval in effect once
  // the field is left (as typed while the user types); while it is off, as
  // typed.
  std::string strPingFrame = "32";
};

// The PING interval that a build inserts with for the setting `iInsertPing`: 0 (no insertion) for 0,
// any other value at least 2. The build, the interval field and its check box all follow it.
inline int64_t PingIntervalInEffect(int64_t iInsertPing) {
  if (iInsertPing == 0) return 0;
  return iInsertPing < 2 ? 2 : iInsertPing;
}

// What the last generation run produced.
struct GenerationOutput {
  XmlText strXML;                 // the last XML script, line by line
  // Why the last build of strXML stopped short; empty when strXML holds a
  // whole document.
  std::string strXMLFailure;
  int64_t iCurrentEventList = 0;    // event being written, for the progress bar
};

// What the protocol checker found.
struct CheckerOutput {
  std::vector<int64_t> iEventErrorID;      // events with findings
  std::vector<std::string> strEventError;  // their finding texts, parallel to iEventErrorID
  // Mark of each event as the last run left it, by event index: "" none,
  // "W" warnings only, "E" at least one error. The event list shows it in
  // column 1 of the event's row.
  std::vector<std::string> strEventMark;
};

// Remote-command state.
struct RemoteState {
  int64_t flgRemoteCommandRunning = 0;
  std::filesystem::path CmdFolderItem;
  std::filesystem::path StatusFolderItem;
  std::filesystem::path BusyFolderItem;
};

// Editing state of the event list and the current files.
struct EditingState {
  std::string MainWindowTitle = "Qor DododOzer Corvalis";
  std::filesystem::path FileToSave;           // current event-list file
  std::filesystem::path StreamLibFileToSave;  // current stream-library file
  // 1 once the event list has changed since it was last saved.
  int64_t flgScriptWasEdited = 0;
  int64_t flgKeyDown = 0;        // a key was typed into the cell being edited
  int64_t iMenuType = 0;         // 1 finding texts, 0 value menu
  int64_t iSelectedStream = 0;   // stream-list row edited by the channel feed selector
  int64_t iSelectedChannel = 0;  // its channel
  int64_t flgScriptViewOpen = 0;
  // Automator settings: loading replaces automator tags and re-expands
  // macros; the XML flag of the definition file.
  int64_t flgAutomatorReplace = 0;
  int64_t flgAutomatorXML = 0;
};

// The description that an event-list file carries besides its events.
struct ScriptDescription {
  DateTime dCreationDate;      // none until the opening sequence sets it
  DateTime dModificationDate;  // none until the opening sequence sets it
  std::string strCreator;
  std::vector<std::string> strScriptDefArray;
};

// State of the main window that core code reads and writes; the program's
// Session holds one instance. Fields keep their values from the window's
// creation until it closes.
struct Window1State : GeneratorSettings,
                      MessageTables,
                      PostProcessing,
                      GenerationOutput,
                      CheckerOutput,
                      RemoteState,
                      EditingState,
                      ScriptDescription {
  GeneratorSettings& Settings() { return *this; }
  const GeneratorSettings& Settings() const { return *this; }
  MessageTables& MessageFiles() { return *this; }
  const MessageTables& MessageFiles() const { return *this; }
  PostProcessing& PostProcess() { return *this; }
  const PostProcessing& PostProcess() const { return *this; }
  GenerationOutput& Generation() { return *this; }
  const GenerationOutput& Generation() const { return *this; }
  CheckerOutput& Checker() { return *this; }
  const CheckerOutput& Checker() const { return *this; }
  RemoteState& Remote() { return *this; }
  const RemoteState& Remote() const { return *this; }
  EditingState& Editing() { return *this; }
  const EditingState& Editing() const { return *this; }
  ScriptDescription& Description() { return *this; }
  const ScriptDescription& Description() const { return *this; }

  // The main window's number parser; reads the same as Module1's.
  static uint64_t StringValue(const std::string& text) { return Module1Module::StringValue(text); }

  // Code of a clock divider given as decimal text ("8" gives 0x13); -1 for
  // any text without a code.
  static int64_t GetClockDiv(const std::string& divider);
};

}  // namespace corvalis
