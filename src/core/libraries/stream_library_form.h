// The stream library editor as a plain value: its window state (the current
// set, the selected stream, the frame shape, the frame shown, the stream
// under definition) and the values of its controls. The handlers of the
// stream list, the definition controls, the bus configuration and the Add
// and Test buttons work on this form; the window shows it after each call
// and feeds the user's changes back through the same handlers.
//
// Setting a control's value in code raises that control's change handler as
// a user's change does. Here that is explicit: each `..._Change` and
// `..._TextChange` function stores the new value in its control field and
// then runs the handler, and code that sets a control calls that function.
// Loading a stream into the definition is the exception: it shows the
// stored stream in the controls without running their handlers, so that
// what the controls show is what is stored (ShowStreamUnderDefinition).
// The window sets its widgets from the form without raising their signals.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/libraries/stream_frame_occupancy.h"
#include "core/model/stream.h"

namespace corvalis {

struct Module1Module;
struct Session;

// Colour and identifier of the stream under definition when the editor opens.
inline constexpr uint32_t kNewDumColour = 0xFF0000;
inline constexpr uint8_t kNewDumID = 255;
// Colour of the stream under definition once loaded or tested.
inline constexpr uint32_t kDumColour = 0xFFA0A0;
// Streams a set can hold: identifiers 0 to 126 (127 marks the stream under
// definition in the frame picture).
inline constexpr int64_t kMaxLibraryStreams = 127;
// Bus frequency that the editor shows and works with for a set without one (0 Hz, as the program's
// new sets and the files written from them hold it).
inline constexpr int64_t kDefaultBusFrequency = 12288000;
// The bus frequency the editor works with for `set`: its own, kDefaultBusFrequency for 0 Hz. Showing
// a set stores nothing in it; a stream put into the set stores the frequency with it.
int64_t BusFrequencyInEffect(const StreamCollection& set);

inline constexpr uint32_t kTextBlack = 0x000000;
inline constexpr uint32_t kTextRed = 0xFF0000;

// The calls that the editor makes on the main window. Any may be empty.
struct StreamLibraryCalls {
  // Re-resolves the stream references of the events with the current names,
  // and rebuilds the channels of Start Stream events of modified streams.
  std::function<void()> UpdateEventList;
  // Recomputes the register frames of the macro event at the index.
  std::function<void(int64_t index)> SetMacroParameters;
  // Rewrites the rows of the event list.
  std::function<void()> EventListRefresh;
  // Rebuilds the generator stream list.
  std::function<void()> StreamListRefresh;
  // Shows a message box with the text.
  std::function<void(const std::string& text)> ShowMessage;
};

// One row of the stream list: column 1 the position, column 2 the enable
// mark, column 3 the description (column 0 is the colour cell).
struct StreamListRow {
  std::string idText;
  bool enabled = false;
  std::string description;
  bool operator==(const StreamListRow&) const = default;
};

// Captions of L_SR1, beside the rate readout: the sample rate of an audio
// stream, the net bandwidth of a BTP / BRA stream.
inline constexpr const char* kLibrarySampleRateCaption = "Sampling Rate";
inline constexpr const char* kLibraryBraBandwidthCaption = "Max BRA net bandwidth";

// Control names that take the keyboard focus.
inline constexpr const char* kFocusDum = "T_Dum";
inline constexpr const char* kFocusBusFrequency = "T_BusFrequency";

struct StreamLibraryForm {
  // ---- Window state ----
  int64_t iSetIndex = 0;         // current set, 0 to 3; the selected segment
  int64_t iSelectedStream = -1;  // stream to update, -1 none
  int64_t iFrameRows = 48;       // row count of the current set's shape
  int64_t iFrameCols = 2;        // column count
  int64_t iFrameID = 0;          // frame shown, 0-based
  int64_t iMaxNbFrames = 1;      // repeat period
  Stream DumStream = NewDumStream();

  // ---- Definition controls ----
  int64_t PopDataType = 0;
  int64_t PopBlockPackingMode = 0;
  int64_t PopupBlockGroupCount = 0;
  int64_t PopPortFlowMode = 0;
  int64_t PopActiveChannels = 0;
  int64_t PopHStart = 1;
  int64_t PopHStop = 1;
  std::vector<std::string> HStartItems = ColumnNumberItems(16);
  std::vector<std::string> HStopItems = ColumnNumberItems(16);
  // By popup name: the text a popup shows while it has no item selected
  // (index -1), a loaded value that none of its items stands for.
  std::map<std::string, std::string> PopupTexts;
  std::string T_SampleInterval = "1";
  std::string T_SampleSize = "1";
  uint32_t SampleSizeColour = kTextBlack;
  std::string T_BlockOffset = "0";
  std::string T_SubBlockOffset = "0";
  bool PackingEnabled = true;
  bool GroupCountEnabled = true;
  bool FlowEnabled = true;
  bool ChannelsEnabled = true;
  bool SubBlockOffsetShown = false;  // Label12, T_SubBlockOffset, Label26
  bool BraSizeShown = false;         // L_SR2, L_BRACapacity
  std::string L_SR1 = kLibrarySampleRateCaption;
  std::string L_SampleRate = "0 kHz";
  std::string L_PayloadRate = "0 kHz";
  std::string L_SampleWarning;
  std::string L_BRACapacity = "14 to 15 bytes";
  std::string AddCaption = "Add";  // B_Add

  // ---- Bus configuration controls ----
  int64_t PopRows = 0;
  int64_t PopColumns = 0;
  std::string T_BusFrequency = "12,288";
  std::string T_FrameRate = "256";
  bool DefineDown = false;          // B_SetDefine
  bool BusControlsEnabled = false;  // PopRows, PopColumns, T_FrameRate, T_BusFrequency

  // ---- Stream list ----
  std::vector<StreamListRow> ListRows;
  int64_t ListSelection = -1;       // highlighted row, -1 none
  int64_t EditingDescription = -1;  // row whose description is open for editing

  // ---- Frame navigation ----
  bool NavigationShown = false;  // ScrollOverFrames and L_FrameCounter
  int64_t ScrollOverFramesValue = 0;
  int64_t ScrollOverFramesMaximum = 0;
  std::string L_FrameCounter = "1/1";

  // ---- Requests to the window ----
  std::string Focus;          // control that takes the keyboard focus
  int64_t BareGridDraws = 0;  // pFrameSlots := DrawFrame(iFrameID, 0) was asked
  int64_t StreamDraws = 0;    // DrawStreams(iFrameID, DrawMode) was asked
  int64_t DrawMode = 0;       // mode of the last DrawStreams asked

  // The stream under definition as the editor opens: a new stream with
  // identifier 255 and colour &cFF0000.
  static Stream NewDumStream();
  // "0" to count - 1.
  static std::vector<std::string> ColumnNumberItems(int64_t count);
};

// The 24 items of the row menu ("0 - 48 rows" ... "15 - Reserved" ...) and
// the 8 of the column menu ("0 - 2 columns" ... "7 - 16 columns").
const std::vector<std::string>& RowItems();
const std::vector<std::string>& ColumnItems();
// The row count of a row item: the three characters two after its first "-",
// trimmed, as an integer ("10 - 120 rows" gives 120, "15 - Reserved" 0).
int64_t RowCountOfItem(const std::string& item);
// The column count of a column item: its characters 5 and 6, trimmed
// ("7 - 16 columns" gives 16).
int64_t ColumnCountOfItem(const std::string& item);
// Item `index` of a menu; "" outside it.
std::string ItemAt(const std::vector<std::string>& items, int64_t index);

// The current set of the form; std::out_of_range when it is missing.
StreamCollection& CurrentSet(const StreamLibraryForm& form, Module1Module& module1);

// Every change that the stream-set block of the files carries marks both the
// event list and the stream library as edited.
void MarkLibraryEdited(Session& s);

// The frame shown is drawn again: DrawStreams(iFrameID, mode).
void RequestDrawStreams(StreamLibraryForm& form, int64_t mode);
// The bare grid of the current shape is drawn again.
void RequestBareGrid(StreamLibraryForm& form);
// Applies the navigation refresh to the frame scroll bar and counter.
void ApplyNavigation(StreamLibraryForm& form, const FrameNavigation& navigation);

// A rate as the frame-rate field shows it: RateText with the locale's decimal
// separator.
std::string DisplayNumber(const Module1Module& module1, double value);

}  // namespace corvalis
