// Rules of the generator stream list: the generator stream rows, stream references typed or chosen
// from a value menu, the refresh after a library change, the value menus, deleting rows and the
// multi-purpose connector mode's effect on the two port rows. Rows of the list are views of
// Messages.ChannelContent; every rule changes the records and leaves the rows to the window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvalis {

struct Content;
struct MessagesModule;
struct Module1Module;
struct StreamCollection;

inline constexpr char kGeneratorStreamName[] = "Set TG Stream";
// Feed given to an empty channel when a stream is chosen from the value menu.
inline constexpr char kMenuFeedDefault[] = "Sine: 1kHz; -10dBFs";
// Feed given to an empty channel by the refresh and by a typed stream name.
inline constexpr char kTypedFeedDefault[] = "Sine: 1kHz; -3dBFs";
// Channels a generator stream row carries at most (the library streams' limit).
inline constexpr int64_t kMaxStreamChannels = 8;

// A new generator stream record: reference "None", data lane 0, two parameters.
std::shared_ptr<Content> GeneratorStreamContent();
// Appends a new generator stream record; returns its index.
int64_t F_AddStream(MessagesModule& messages);

// True for a generator stream record (name "Set TG Stream", letter case ignored).
bool IsGeneratorStream(const Content& row);
// Name of the channel feed parameter at index q (2 and up): "Channel 1 feed (Ch1)" for q = 2.
std::string ChannelFeedName(int64_t q);

// A stream of the library sets: set 0 to 3 (A to D) and its index.
struct StreamRef {
  int64_t set = 0;
  int64_t index = 0;
};
// Reads the stream name at the start of a text: its first character "A" to "D" and every digit
// after it ("A12 - x" names stream 12; no digit reads as stream 0); found when the set holds that
// stream.
std::optional<StreamRef> ResolveStreamName(const Module1Module& module1, const std::string& text);

// The refresh of one record after a library change: a generator stream whose reference names a
// library stream gets the stream's current name, its channel feed rows and the default feed
// "Sine: 1kHz; -3dBFs" for empty feeds. References that are "None", empty or name no stream, and
// port rows, stay as they are. Returns true when the record was resolved.
bool RefreshStreamContent(Content& row, const Module1Module& module1);

// How a stream definition reached the record.
enum class StreamChoice { Menu, Typed };

// Stores a value for parameter p of a record, from a value menu or typed in place. Parameter 0 is
// resolved as a stream reference: a generator stream gets its channel feed rows (empty feeds become
// "Sine: 1kHz; -10dBFs" from the menu, "Sine: 1kHz; -3dBFs" when typed); a typed stream on a port
// row must fit the connector mode `pdmSetup` (one-bit streams in modes 1 to 3, multi-bit streams in
// modes 4 and 5); an unresolved text stores "None" and cuts a generator stream to 2 parameters.
// Other parameters store the text as it is. Returns false (and changes nothing) for an index
// outside 0 to 15.
bool SetStreamParameter(Content& row, int64_t p, const std::string& text, const Module1Module& module1,
                        int64_t pdmSetup, StreamChoice how);

// Value menu of a parameter row.
struct StreamMenuItem {
  std::string text;
  bool enabled = true;
};
// The label of a parameter name: the text before the blank that precedes its first "(" ("Stream
// Definition (S)" gives "Stream Definition"); the whole name when "(" stands at position 1 or 2 or
// is missing.
std::string ParameterLabel(const std::string& name);
// Header item of a library set: "Set A - 12.288 MHz, 48 x 2".
std::string SetHeaderText(const StreamCollection& set, int64_t setIndex);
// The items of the value menu of the parameter named `parameterName` on a row of record index
// `owningRow` (0 and 1 the port rows), in menu order.
std::vector<StreamMenuItem> StreamListMenuItems(const Module1Module& module1, int64_t owningRow,
                                                const std::string& parameterName, int64_t pdmSetup);

// Removes generator stream `index` (2 and up) from the list; false for a port row or an index
// outside the list.
bool DeleteGeneratorStream(MessagesModule& messages, int64_t index);

// What the connector mode makes of the two port rows' display.
struct PortRowForm {
  bool inputFolder = true;   // row 0 can be expanded
  bool outputFolder = true;  // row 1 can be expanded
  bool deselect = false;     // the port rows lose their selection (PCM modes)
};
// Applies connector mode `mode` (0 to 5) to records 0 and 1: names between "PDM" and "PCM",
// parameter counts 14 or 10, and "None" as the stream definition of a port that the mode switches
// off. Returns the rows' form; nothing for a mode outside 0 to 5 or a list without port rows.
std::optional<PortRowForm> ApplyConnectorMode(MessagesModule& messages, int64_t mode);
// The rows' form of connector mode `mode` alone, the records as they are (a list shown as it was
// read); nothing where ApplyConnectorMode gives nothing.
std::optional<PortRowForm> ConnectorModeForm(const MessagesModule& messages, int64_t mode);

}  // namespace corvalis
