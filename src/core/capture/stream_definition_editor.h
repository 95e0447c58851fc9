// The stream-definition editor of the "Data Streams" page: its fields as
// plain values, the change handler of each field, the fill from a row of the
// captured port list (RefreshStreamDef) and what the list's clicks, keys and
// context menu do.
//
// The editor works on the window state's dumManualStream, iDumSlaveAddr and
// iDumPortNbr. Setting a field from code runs that field's handler at once,
// nested in the code that set it, as a user edit does; the window mirrors
// the fields into its controls without letting them signal, so a user edit
// runs its handler exactly once (UserText / UserSelect).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/parser_state.h"
#include "core/capture/port_list_rows.h"

namespace corvalis {

inline constexpr const char* kCreateStreamCaption = "Create New Stream Definition";
inline constexpr const char* kUpdateStreamCaption = "Update Stream Definition";
inline constexpr const char* kSamplingRateCaption = "Sampling Rate :";
inline constexpr const char* kBraBandwidthCaption = "Max BRA net bandwidth :";
inline constexpr const char* kRefreshStreamDefError = "Error in RefreshStreamDef";
// The number shown in the span and payload read-outs of a stream whose
// interval, group count or frame shape leaves them without a value.
inline constexpr const char* kNoValueText = "-";

enum class EditorText { T_StartFrame, T_EndFrame, T_SampleSize, T_SampleInterval, T_BlockOffset, T_SubBlockOffset };
enum class EditorPopup {
  PopDevAddr,
  PopPortNbr,
  PopBlockPackingMode,
  PopBlockGroupCount,
  PopPortFlowMode,
  PopActiveChannels,
  PopHStart,
  PopHStop
};

// The items of a popup, in order.
const std::vector<std::string>& PopupItems(EditorPopup popup);

// The texts of a row of the captured port list that the handlers read.
struct PortRowCells {
  std::string Marker;       // column 2: "M" or "A"
  std::string Slv;          // column 3
  std::string DP;           // column 4
  std::string Number;       // column 5
  std::string Description;  // column 6
};

struct StreamDefinitionEditor {
  // ---- Text fields ----
  std::string T_StartFrame = "0";
  std::string T_EndFrame = "0";
  std::string T_SampleSize = "1";
  std::string T_SampleInterval = "1";
  std::string T_BlockOffset = "0";
  std::string T_SubBlockOffset = "0";
  // ---- Popups: index of the chosen item, -1 none ----
  int64_t PopDevAddr = 0;
  int64_t PopPortNbr = 1;
  int64_t PopBlockPackingMode = 0;
  int64_t PopBlockGroupCount = 0;
  int64_t PopPortFlowMode = 0;
  int64_t PopActiveChannels = 0;
  int64_t PopHStart = 1;
  int64_t PopHStop = 1;
  // ---- Mode, enabling and visibility ----
  std::string B_CreateNewStream = kCreateStreamCaption;
  bool PopDevAddrEnabled = true;  // PopDevAddr and PopPortNbr
  bool SubBlockVisible = false;   // T_SubBlockOffset, Label20, Label25
  bool BraVisible = false;        // L_SR2, L_BRACapacity
  // ---- Read-outs ----
  std::string L_StartShape = "-";
  std::string L_SR1 = kSamplingRateCaption;
  std::string L_SampleRate = "0 kHz";
  std::string L_PayloadRate = "0 kHz";
  std::string L_BRACapacity = "14 to 15 bytes";
  std::string L_XBlocks = "0 blocks";
  std::string L_YFrames = "0 frames";
  // The shape of the start frame could not be read: the capture file no
  // longer holds its record (it has been shortened since the load). Set by
  // the start frame's handler and RefreshStreamDef; the window tells the
  // user and clears it.
  bool FileShortened = false;

  std::string& Text(EditorText field);
  const std::string& Text(EditorText field) const;
  int64_t& Selected(EditorPopup popup);
  int64_t Selected(EditorPopup popup) const;
  // The number the chosen item of a popup spells (its index for the packing
  // and flow modes); 0 without a chosen item.
  int64_t PopupNumber(EditorPopup popup) const;

  // Code sets a field: the text is stored and the field's handler runs.
  void SetText(ZelParserState& s, EditorText field, const std::string& text);
  // Code chooses an item (an index without an item chooses none); the
  // handler runs when the choice changed, or always with `force`.
  void Select(ZelParserState& s, EditorPopup popup, int64_t index, bool force = false);
  // The user changed a field: stored, and its handler runs once.
  void UserText(ZelParserState& s, EditorText field, const std::string& text);
  void UserSelect(ZelParserState& s, EditorPopup popup, int64_t index);

  // Create mode (update false) or update mode: the button's caption and
  // whether PopDevAddr and PopPortNbr take input.
  void SetMode(bool update);
  bool UpdateMode() const;

  // ---- The handlers ----
  void T_StartFrame_TextChange(ZelParserState& s);
  void PopDevAddr_Change(ZelParserState& s);
  void PopPortNbr_Change(ZelParserState& s);
  void PopBlockPackingMode_Change(ZelParserState& s);
  void PopHStart_Change(ZelParserState& s);
  void PopHStop_Change(ZelParserState& s);
  void T_BlockOffset_TextChange(ZelParserState& s);
  void T_SubBlockOffset_TextChange(ZelParserState& s);
  void T_SampleInterval_TextChange(ZelParserState& s);
  void PopPortFlowMode_Change(ZelParserState& s);
  void T_SampleSize_TextChange(ZelParserState& s);
  void PopBlockGroupCount_Change(ZelParserState& s);
  void PopActiveChannels_Change(ZelParserState& s);

  // The rate refresh and the BRA display refresh the handlers share. The rate refresh ends with
  // the payload line and the span of blocks over frames, which follow every edit.
  void RateRefresh(ZelParserState& s);
  void BraDisplayRefresh(ZelParserState& s);

 private:
  void Run(ZelParserState& s, EditorText field);
  void Run(ZelParserState& s, EditorPopup popup);
  void SamplingRateLine(ZelParserState& s);
  void PayloadAndSpan(ZelParserState& s);
};

// The window's manual stream, made when there is none yet.
Stream& ManualStream(ZelParserState& s);

enum class FillResult { NoRows, Filled, Failed };

// RefreshStreamDef: loads the stream of a row into the editor. `row` holds
// the row's cells, or nothing for a row number outside the list. Failed:
// the window shows kRefreshStreamDefError; what was written before stays
// (with FileShortened set when the start frame's record is lost).
// The chosen stream is not changed.
FillResult RefreshStreamDef(StreamDefinitionEditor& editor, ZelParserState& s, int64_t rowCount,
                            const std::optional<PortRowCells>& row);

// The stream of a row as its "Slv", "DP" and "#" cells name it.
PortStreamRef RowStream(const ZelParserState& s, const PortRowCells& row);

// ---- The port list's handlers ----

// Cell click: the row's stream becomes the chosen stream as resolved (-1
// included) and the editor goes to update mode for an "M" row, else to
// create mode. The window then fills the editor from the row.
void ChooseRow(StreamDefinitionEditor& editor, ZelParserState& s, const PortRowCells& row);

// The row the up (or down) arrow fills the editor from: the selected row
// (-1 none) one up or down, kept within the list (-1 for an empty list).
int64_t ArrowRow(int64_t selected, int64_t rowCount, bool up);

// Backspace or Delete on a row: only a row marked "M" whose stream exists and
// was defined by hand. The stream leaves its port (the later ones move one
// index down), the editor goes to create mode, and the chosen streams of the
// page and of the "BRA Blocks" page keep naming what they named: the removed
// one becomes -1, a later one of that port moves one down. True when a
// stream was removed (the window relists). `beforeRemoval`, when given, runs once the stream is
// known to go, before anything changes.
bool RemoveRowStream(StreamDefinitionEditor& editor, ZelParserState& s, const PortRowCells& row,
                     const std::function<void()>& beforeRemoval = {});

// A capture was loaded: no stream is chosen on this page.
void ForgetChosenStream(ZelParserState& s);

// A capture was loaded: no stream chosen, and the editor as the window opens
// it (create mode, its first texts and read-outs, a new manual stream, device
// address and port 0), so that nothing of the capture before stays in it.
void ResetEditorForLoad(StreamDefinitionEditor& editor, ZelParserState& s);

inline constexpr const char* kAddToLibraryItem = "Add definition to Stream Library";
inline constexpr const char* kShowStreamContentItem = "Show Stream Content";

// The context menu of the row under the pointer: "Add definition to Stream
// Library", and "Show Stream Content" when the row's description does not
// contain "BRA". Below the rows (no `row`) there is no item: both act on the
// row the menu is opened on.
std::vector<std::string> PortListMenuItems(const std::optional<PortRowCells>& row);

// A chosen menu item, told by its text: "SHOW" starts the extraction, "ADD"
// adds the definition to the library.
struct PortListMenuAction {
  bool show = false;
  bool add = false;
};
PortListMenuAction PortListMenuActionOf(const std::string& item);

}  // namespace corvalis
