/*
 * Keeps the records behind the generator stream list in step with the stream library and the
 * connector mode. A reference from a menu or an edit goes through ResolveStreamName; a hit is
 * rewritten as set letter, index and current name, and on a generator row it also sizes the
 * channel feeds. A stored text that resolves to nothing becomes "None", while the refresh leaves
 * such a text alone. Records 0 and 1 of ChannelContent are the port rows and generator streams
 * start at 2, an order that the menus, deletion and the connector mode all rely on.
 */
#include "core/generation/stream_list_rules.h"

#include <algorithm>

#include "core/events/feed_text.h"
#include "core/events/stream_reference.h"
#include "core/model/content.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

// Only the count changes between the modes: the texts at index 10 to 13 stay in a port record of
// 10 parameters, and the XML writer's PortWords reads them whatever the count is.
constexpr int64_t kPortParameters = 14;
constexpr int64_t kPcmPortParameters = 10;

// Null stands both for a set number outside 0 to 3 and for an empty set slot, so callers need a
// single test.
const StreamCollection* SetOf(const Module1Module& module1, int64_t set) {
  if (set < 0 || set > 3) return nullptr;
  return module1.Streams[static_cast<size_t>(set)].get();
}

// May return null, but a reference that came from ResolveStreamName has passed the same tests, so
// its users below dereference the result at once.
const Stream* StreamOf(const Module1Module& module1, const StreamRef& ref) {
  const StreamCollection* set = SetOf(module1, ref.set);
  if (set == nullptr || ref.index < 0 || ref.index >= static_cast<int64_t>(set->DataStream.size()))
    return nullptr;
  return set->DataStream[static_cast<size_t>(ref.index)].get();
}

// Channel feed rows of a generator stream for a stream of `channels` channels; empty feeds get
// `defaultFeed`. Larger channel counts are cut to the library streams' limit.
void SetChannelRows(Content& row, int64_t channels, const char* defaultFeed) {
  // The loop writes up to index channels + 1, so the clamp is what keeps it inside the record: 8
  // channels end at index 9. A negative count gives two parameters and no feed rows.
  channels = std::clamp<int64_t>(channels, 0, kMaxStreamChannels);
  row.ParameterCount = channels + 2;
  for (int64_t q = 2; q < row.ParameterCount; ++q) {
    const auto i = static_cast<size_t>(q);
    row.ParameterName[i] = ChannelFeedName(q);
    // A feed that is already set survives a change of stream. Feeds beyond a smaller channel count
    // also stay in the record and show again when the count grows.
    if (row.ParameterValue[i].empty()) row.ParameterValue[i] = defaultFeed;
  }
}

// The first occurrence of `from` (letter case ignored) replaced by `to`.
std::string ReplaceFirstNoCase(const std::string& text, const std::string& from, const std::string& to) {
  // Positions count from 1 and 0 means not found. With "PCM" found at 5, Left keeps 4 characters
  // and Mid goes on at 8.
  const int64_t at = InStrNoCase(text, from);
  if (at == 0) return text;
  return Left(text, at - 1) + to + Mid(text, at + static_cast<int64_t>(from.size()));
}

// Mode 0 falls into the one-bit group here; SetStreamParameter skips the test in that mode, the
// value menu does not.
bool StreamFitsPort(const Stream& stream, int64_t pdmSetup) {
  if (pdmSetup > 3) return stream.iSampleLength >= 2;
  return stream.iSampleLength <= 1;
}

// "A0 - name": the stream name (set letter and index) and the stream's name.
std::string ReferenceText(const StreamRef& ref, const Stream& stream) {
  return std::string(1, static_cast<char>('A' + ref.set)) + std::to_string(ref.index) + " - " + stream.Name;
}

}  // namespace

// The count of 2 covers the reference and the data lane; SetChannelRows adds the feeds from index
// 2 once a stream is resolved.
std::shared_ptr<Content> GeneratorStreamContent() {
  auto row = std::make_shared<Content>();
  row->Name = kGeneratorStreamName;
  row->ParameterCount = 2;
  row->ParameterName[0] = "Stream Definition (S)";
  row->ParameterValue[0] = "None";
  row->ParameterEdit[0] = 1;
  row->ParameterName[1] = "Data Lane (L)";
  row->ParameterValue[1] = "0 - Primary Data Lane 0";
  row->ParameterEdit[1] = 1;
  return row;
}

int64_t F_AddStream(MessagesModule& messages) {
  return messages.AddContent(GeneratorStreamContent());
}

bool IsGeneratorStream(const Content& row) {
  return Upper(row.Name) == Upper(kGeneratorStreamName);
}

std::string ChannelFeedName(int64_t q) {
  return Fmt("Channel %lld feed (Ch%lld)", static_cast<long long>(q - 1), static_cast<long long>(q - 1));
}

std::optional<StreamRef> ResolveStreamName(const Module1Module& module1, const std::string& text) {
  if (text.empty()) return std::nullopt;
  // 'C' gives 2. A character before 'A' gives a negative number and a lower-case letter one of 32
  // or more, so SetOf turns both away.
  const int64_t set = static_cast<unsigned char>(text[0]) - 'A';
  const StreamCollection* collection = SetOf(module1, set);
  if (collection == nullptr) return std::nullopt;
  // Every digit after the letter counts ("A12" names stream 12); no digit reads as stream 0.
  const int64_t index = StreamReferenceIndex(text);
  // The set's stated count and its storage are separate values; the index must lie within both,
  // and the slot must be filled, before a reference is handed out.
  if (index < 0 || index >= collection->iNumberOfStream ||
      index >= static_cast<int64_t>(collection->DataStream.size()))
    return std::nullopt;
  if (collection->DataStream[static_cast<size_t>(index)] == nullptr) return std::nullopt;
  return StreamRef{set, index};
}

bool RefreshStreamContent(Content& row, const Module1Module& module1) {
  if (!IsGeneratorStream(row)) return false;
  const std::string reference = row.ParameterValue[0];
  if (reference.empty() || Upper(reference) == "NONE") return false;
  const std::optional<StreamRef> ref = ResolveStreamName(module1, reference);
  if (!ref) return false;
  const Stream& stream = *StreamOf(module1, *ref);
  // Letter and index identify the stream, and the name is only refreshed from it. A stream that
  // moved to another index is therefore not followed.
  row.ParameterValue[0] = ReferenceText(*ref, stream);
  SetChannelRows(row, stream.iNbrOfChannels, kTypedFeedDefault);
  return true;
}

bool SetStreamParameter(Content& row, int64_t p, const std::string& text, const Module1Module& module1,
                        int64_t pdmSetup, StreamChoice how) {
  if (p < 0 || p >= static_cast<int64_t>(Content::kParameterEntries)) return false;
  if (p != 0) {
    row.ParameterValue[static_cast<size_t>(p)] = text;
    return true;
  }
  const bool generator = IsGeneratorStream(row);
  std::optional<StreamRef> ref = ResolveStreamName(module1, text);
  // A stream typed on a port row must fit the connector mode; the menu offers only fitting streams.
  if (ref && how == StreamChoice::Typed && !generator && pdmSetup >= 1 &&
      !StreamFitsPort(*StreamOf(module1, *ref), pdmSetup))
    ref.reset();
  if (!ref) {
    // An unresolved or unfitting text is no error: the record takes "None" and the result is still
    // true. Feed texts from index 2 on are kept.
    row.ParameterValue[0] = "None";
    // A port row keeps its parameters: its channel and line set-ups are no stream channels.
    if (generator) row.ParameterCount = 2;
    return true;
  }
  const Stream& stream = *StreamOf(module1, *ref);
  row.ParameterValue[0] = ReferenceText(*ref, stream);
  // Port rows must not come here, because their entries from index 2 hold channel switches and
  // line set-ups that feed names would overwrite.
  if (generator)
    SetChannelRows(row, stream.iNbrOfChannels,
                   how == StreamChoice::Menu ? kMenuFeedDefault : kTypedFeedDefault);
  return true;
}

std::string ParameterLabel(const std::string& name) {
  const int64_t p = InStr(name, "(");
  // Two characters go, the "(" and the blank before it: "Data Lane (L)" has its "(" at 11 and
  // keeps 9. Without a "(" the position is 0 and the whole name is returned.
  return p - 2 > 0 ? Left(name, p - 2) : name;
}

std::string SetHeaderText(const StreamCollection& set, int64_t setIndex) {
  const std::string letter(1, static_cast<char>('A' + setIndex));
  const double mhz = static_cast<double>(set.iBusFrequency) / 1000000.0;
  return "Set " + letter + " - " + DecimalText(mhz, ".") + " MHz, " +
         std::to_string(Module1Module::GetRows(set.iFrameRows)) + " x " +
         std::to_string(Module1Module::GetColumns(set.iFrameColumns));
}

namespace {

struct FixedList {
  const char* label;
  std::vector<const char*> items;
};

// Built at the first call and shared afterwards. A list is found by its label, so a parameter
// whose name changes loses its menu unless the label here changes too.
const std::vector<FixedList>& FixedLists() {
  static const std::vector<FixedList> lists = {
      {"SDO1 Setup", {"0 - Ch1 & Ch2 DDR", "1 - Ch2 & Ch1 DDR", "2 - Ch1 SDR", "3 - Ch2 SDR"}},
      {"SDO2 Setup", {"0 - Ch3 & Ch4 DDR", "1 - Ch4 & Ch3 DDR", "2 - Ch3 SDR", "3 - Ch4 SDR"}},
      {"SDO3 Setup", {"0 - Ch5 & Ch6 DDR", "1 - Ch6 & Ch5 DDR", "2 - Ch5 SDR", "3 - Ch6 SDR"}},
      {"SDO4 Setup", {"0 - Ch7 & Ch8 DDR", "1 - Ch8 & Ch7 DDR", "2 - Ch7 SDR", "3 - Ch8 SDR"}},
      {"SDI1 Setup",
       {"0 - Ch1=SDI1.A & Ch2=SDI1.B", "1 - Ch1=Ch2=SDI1.B", "2 - Ch1=Ch2=SDI1.A",
        "3 - Ch1=SDI1.B & Ch2=SDI1.A"}},
      {"SDI2 Setup",
       {"0 - Ch3=SDI1.A & Ch4=SDI1.B", "1 - Ch3=Ch4=SDI1.B", "2 - Ch3=Ch4=SDI1.A",
        "3 - Ch3=SDI1.B & Ch4=SDI1.A"}},
      {"SDI3 Setup",
       {"0 - Ch5=SDI1.A & Ch6=SDI1.B", "1 - Ch5=Ch6=SDI1.B", "2 - Ch5=Ch6=SDI1.A",
        "3 - Ch5=SDI1.B & Ch6=SDI1.A"}},
      {"SDI4 Setup",
       {"0 - Ch7=SDI1.A & Ch8=SDI1.B", "1 - Ch7=Ch8=SDI1.B", "2 - Ch7=Ch8=SDI1.A",
        "3 - Ch7=SDI1.B & Ch8=SDI1.A"}},
      {"Data Lane",
       {"0 - Primary Data Lane 0", "1 - Secondary Data Lane 1", "2 - Secondary Data Lane 2",
        "3 - Secondary Data Lane 3", "4 - Secondary Data Lane 4", "5 - Secondary Data Lane 5",
        "6 - Secondary Data Lane 6"}},
  };
  return lists;
}

}  // namespace

std::vector<StreamMenuItem> StreamListMenuItems(const Module1Module& module1, int64_t owningRow,
                                                const std::string& parameterName, int64_t pdmSetup) {
  std::vector<StreamMenuItem> items;
  const std::string label = ParameterLabel(parameterName);
  if (InStrNoCase(label, "Stream Definition") > 0) {
    for (int64_t i = 0; i < 4; ++i) {
      const StreamCollection* set = SetOf(module1, i);
      if (set == nullptr || set->iNumberOfStream <= 0) continue;
      // Disabled because it is a heading; as a reference its "S" would lie outside sets A to D and
      // resolve to no stream.
      items.push_back({SetHeaderText(*set, i), false});
      const std::string letter(1, static_cast<char>('A' + i));
      const int64_t count =
          std::min<int64_t>(set->iNumberOfStream, static_cast<int64_t>(set->DataStream.size()));
      for (int64_t j = 0; j < count; ++j) {
        const Stream* stream = set->DataStream[static_cast<size_t>(j)].get();
        if (stream == nullptr) continue;
        // Generator rows take streams of any sample length. On a port row an unfitting stream is
        // still listed, but disabled.
        const bool enabled = owningRow >= 2 || StreamFitsPort(*stream, pdmSetup);
        items.push_back({letter + std::to_string(j) + " - " + stream->Name, enabled});
      }
    }
  }
  // "Channel 1 feed" contains "Channel" as well, so the second test keeps the on/off items away
  // from feed rows, which get "Source Selector" instead.
  if (InStrNoCase(label, "Channel") > 0 && InStrNoCase(label, "feed") == 0) {
    items.push_back({"0 - Deactivate", true});
    items.push_back({"1 - Activate", true});
  }
  if (InStrNoCase(label, "feed") > 0) items.push_back({"Source Selector", true});
  for (const FixedList& list : FixedLists()) {
    if (Upper(label) != Upper(list.label)) continue;
    for (const char* item : list.items) items.push_back({item, true});
  }
  return items;
}

bool DeleteGeneratorStream(MessagesModule& messages, int64_t index) {
  if (index < 2 || index >= static_cast<int64_t>(messages.ChannelContent.size())) return false;
  messages.RemoveContent(index);
  return true;
}

std::optional<PortRowForm> ConnectorModeForm(const MessagesModule& messages, int64_t mode) {
  if (mode < 0 || mode > 5 || messages.ChannelContent.size() < 2) return std::nullopt;
  PortRowForm form;
  // Mode 0 closes both rows, mode 4 leaves the input open and mode 5 the output; modes 1 to 3
  // return the defaults.
  if (mode == 0) {
    form.inputFolder = form.outputFolder = false;
  } else if (mode >= 4) {
    form.deselect = true;
    if (mode == 4)
      form.outputFolder = false;
    else
      form.inputFolder = false;
  }
  return form;
}

std::optional<PortRowForm> ApplyConnectorMode(MessagesModule& messages, int64_t mode) {
  // Computed first because it also validates: past the test below, the mode is 0 to 5 and records
  // 0 and 1 exist.
  const std::optional<PortRowForm> form = ConnectorModeForm(messages, mode);
  if (!form) return std::nullopt;
  Content& input = *messages.ChannelContent[0];
  Content& output = *messages.ChannelContent[1];
  // Names and parameter counts stay as the last mode left them; only the references are cleared.
  if (mode == 0) {
    input.ParameterValue[0] = "None";
    output.ParameterValue[0] = "None";
  } else if (mode <= 3) {
    for (Content* port : {&input, &output}) {
      // A name that already reads "PDM" comes back unchanged, so applying a mode twice gives the
      // same record.
      port->Name = ReplaceFirstNoCase(port->Name, "PCM", "PDM");
      port->ParameterCount = kPortParameters;
    }
  } else {
    for (Content* port : {&input, &output}) {
      port->Name = ReplaceFirstNoCase(port->Name, "PDM", "PCM");
      port->ParameterCount = kPcmPortParameters;
    }
    if (mode == 4)
      output.ParameterValue[0] = "None";
    else
      input.ParameterValue[0] = "None";
  }
  return form;
}

}  // namespace corvalis
