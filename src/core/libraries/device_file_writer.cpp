/*
 * Turns the devices of a library into XML files, one file name per device built from four of its
 * ID bytes. SaveDeviceXML walks the library; for each device DeviceFileText first checks the
 * record counts, then builds the complete text in memory, and after that the file is created and
 * the text committed. A count or line over the reader's limits is thrown as DeviceFileRefused,
 * which costs that one device its export, while any other failure ends the loop. Text from the
 * device passes through EscapeDeviceAttribute in attributes and through CommentText in the
 * manufacturer comment.
 */
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "core/fileio/file_replace.h"
#include "core/fileio/line_reader.h"
#include "core/files/stream_set_block.h"
#include "core/libraries/device_file.h"
#include "core/model/device.h"
#include "core/model/module1.h"
#include "core/model/text.h"
#include "core/model/window1_state.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

std::string Byte(uint8_t value) {
  return Module1Module::CHex(value);
}

std::string Address(uint32_t value) {
  return "0x" + Module1Module::CHex16(value);
}

// A text inside a comment: "--" may not stand there, so each such pair is
// parted by a blank.
std::string CommentText(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    // The test looks at the last character of the result, not of the input, so a run of dashes is
    // parted throughout: "---" becomes "- - -". A dash at the end of the text needs no care here,
    // because the caller puts a blank before the closing "-->".
    if (c == '-' && !result.empty() && result.back() == '-') result += ' ';
    result += c;
  }
  return result;
}

// ` key="value"` with the value escaped.
void Attribute(std::string& line, std::string_view key, std::string_view value) {
  // The leading blank lets calls be chained straight after the element name or a former attribute.
  // The key goes in as it stands, so it must be a plain XML name; the value is escaped.
  line += ' ';
  line += key;
  line += "=\"";
  line += EscapeDeviceAttribute(value);
  line += '"';
}

// The lines of a device file, each checked against the line reader's limit
// before it is added: `what` names the line in the refusal.
class DeviceLines {
 public:
  template <typename What>
  void Line(std::string_view text, const What& what) {
    // A text of exactly the limit still passes. `what` is called inside this branch alone, so
    // lines that fit never pay for building their description.
    if (text.size() > TextLineReader::kMaxLineLength) {
      throw DeviceFileRefused{Fmt("%s would be a line of %zu characters, more than the %zu a device file's "
                                  "line may hold",
                                  what().c_str(), text.size(), TextLineReader::kMaxLineLength)};
    }
    out_.Line(text);
  }
  // A line of fixed shape, always within the limit.
  void Line(std::string_view text) { out_.Line(text); }
  const std::string& Text() const { return out_.Text(); }

 private:
  LineOutput out_;
};

// `count` records of a kind against the reader's limit for them; `what`
// names the kind in the refusal.
template <typename What>
void CheckCount(size_t count, int64_t limit, const What& what) {
  // The count is cast so that both sides of the comparison are signed. A count equal to the limit
  // is accepted.
  if (static_cast<int64_t>(count) > limit) {
    throw DeviceFileRefused{Fmt("%zu %s, more than the %lld a device file holds", count, what().c_str(),
                                static_cast<long long>(limit))};
  }
}

// The counts of `device` against the reader's limits, before any line is built.
void CheckCounts(const Device& device) {
  CheckCount(device.Ports.size(), kMaxPortsPerDevice, [] { return std::string("data ports"); });
  CheckCount(device.Ranges.size(), kMaxRangesPerDevice, [] { return std::string("register ranges"); });
  CheckCount(device.Registers.size(), kMaxRegistersPerDevice, [] { return std::string("registers"); });
  for (size_t r = 0; r < device.Registers.size(); ++r) {
    const Register* reg = device.Registers[r].get();
    // A null entry has no bit fields to count and is passed over; DeviceFileText meets it again
    // through Need.
    if (reg == nullptr) continue;
    CheckCount(reg->BitFieldName.size(), kMaxBitFieldsPerRegister,
               [r, reg] { return Fmt("bit fields in register %zu at %s", r + 1, Address(reg->Address).c_str()); });
  }
}

// The message after an export that left devices out.
std::string RefusedDevicesText(const std::vector<std::string>& refusals) {
  std::string text = kDevicesNotExportedText;
  // The break goes before each refusal, so every refused device gets its own line and the message
  // ends without an empty one.
  for (const std::string& refusal : refusals) text += "\n" + refusal;
  return text;
}

}  // namespace

// Bytes 0 and 5 of the ID are left out of the name, although the DeviceID attribute holds them.
// Devices that differ in nothing but these two bytes therefore go to the same file, which is what
// DeviceFileCollisions looks for.
std::string DeviceFileName(const Device& device) {
  return "Dev_" + Byte(device.SCP_DevID_1) + Byte(device.SCP_DevID_2) + "_" + Byte(device.SCP_DevID_3) +
         Byte(device.SCP_DevID_4) + ".xml";
}

std::string EscapeDeviceAttribute(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  // One pass over the source characters, so the ampersand of an entity just added is not escaped
  // again: a<"b" becomes a&lt;&quot;b&quot;. An apostrophe can stay as it is because Attribute
  // delimits values with double quotes.
  for (const char c : text) {
    switch (c) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      case '"':
        result += "&quot;";
        break;
      default:
        result += c;
    }
  }
  return result;
}

std::string DeviceFileText(const Device& device, const DateTime& date) {
  // Checked first, so that an oversized device is refused before any of its text is built.
  CheckCounts(device);
  DeviceLines out;
  out.Line(kDeviceDescriptionComment);
  // Day, month and year without padding: 5 March 2024 gives 5-3-2024.
  out.Line(Fmt("<!-- Creation date : %lld-%lld-%lld -->", static_cast<long long>(date.Day),
               static_cast<long long>(date.Month), static_cast<long long>(date.Year)));
  out.Line("<!-- Creator : Corvalis " CORVALIS_VERSION " -->");
  out.Line("");
  out.Line("<!-- Manufacturer : " + CommentText(device.Manufacturer) + " -->",
           [] { return std::string("the manufacturer comment"); });

  std::string line = "<Device";
  Attribute(line, "Name", device.Name);
  // All six ID bytes in one hexadecimal number, byte 0 first.
  Attribute(line, "DeviceID",
            "0x" + Byte(device.SCP_DevID_0) + Byte(device.SCP_DevID_1) + Byte(device.SCP_DevID_2) +
                Byte(device.SCP_DevID_3) + Byte(device.SCP_DevID_4) + Byte(device.SCP_DevID_5));
  Attribute(line, "IconFile", device.Logo);
  line += ">";
  out.Line(line, [] { return std::string("the device line (name and icon)"); });

  for (size_t p = 0; p < device.Ports.size(); ++p) {
    const DataPort& port = Need(device.Ports[p]);
    line = "    <Port";
    Attribute(line, "ID", std::to_string(port.ID));
    Attribute(line, "Type", std::to_string(port.Type));
    Attribute(line, "Name", port.Name);
    Attribute(line, "IconFile", port.Logo);
    line += " >";
    out.Line(line, [p] { return Fmt("the line of data port %zu (name and icon)", p + 1); });
    // The position of a name in kPortRegisterNames is also the index into the port's PortRegImpl
    // and PortRegPreset, so the three must keep the same order and length.
    for (size_t k = 0; k < std::size(kPortRegisterNames); ++k) {
      line = "        <PortReg";
      Attribute(line, "Name", kPortRegisterNames[k]);
      Attribute(line, "Implemented", std::to_string(port.PortRegImpl[k]));
      Attribute(line, "PresetValue", "0x" + Byte(port.PortRegPreset[k]));
      line += " />";
      out.Line(line);
    }
    out.Line("    </Port>");
  }

  for (size_t r = 0; r < device.Ranges.size(); ++r) {
    const RegisterRange& range = Need(device.Ranges[r]);
    line = "    <Range";
    Attribute(line, "StartAddress", Address(range.StartAddress));
    Attribute(line, "EndAddress", Address(range.EndAddress));
    Attribute(line, "Name", range.Name);
    Attribute(line, "IconFile", range.Logo);
    line += " />";
    out.Line(line, [r] { return Fmt("the line of register range %zu (name and icon)", r + 1); });
  }

  for (size_t r = 0; r < device.Registers.size(); ++r) {
    const Register& reg = Need(device.Registers[r]);
    const size_t fields = reg.BitFieldName.size();
    // The name, start bit and stop bit of a field share one index in three vectors, so unequal
    // lengths would make the loop below read past an end. This is thrown as a write error and not
    // as a refusal, so SaveDeviceXML does not treat it as a device to leave out.
    if (reg.BitFieldStartBit.size() != fields || reg.BitFieldStopBit.size() != fields) throw FileWriteError{};
    // Holds `reg` by reference and is used within this pass of the loop, while the register is in
    // scope. Positions in messages count from 1: r = 4 is "register 5".
    const auto where = [r, &reg] { return Fmt("register %zu at %s", r + 1, Address(reg.Address).c_str()); };
    line = "    <Register";
    Attribute(line, "Address", Address(reg.Address));
    Attribute(line, "Attribute", reg.RW);
    Attribute(line, "Name", reg.Name);
    line += " >";
    out.Line(line, [&where] { return "the line of " + where() + " (name and access)"; });
    for (size_t i = 0; i < fields; ++i) {
      line = "        <BitField";
      Attribute(line, "Name", reg.BitFieldName[i]);
      Attribute(line, "StartBit", std::to_string(reg.BitFieldStartBit[i]));
      Attribute(line, "StopBit", std::to_string(reg.BitFieldStopBit[i]));
      line += " />";
      out.Line(line, [&where, i] { return Fmt("the line of bit field %zu of ", i + 1) + where() + " (name)"; });
    }
    out.Line("    </Register>");
  }

  out.Line("</Device>");
  return out.Text();
}

FileResult SaveDeviceXML(const Module1Module& module1, const fs::path& folder, const DateTime& date,
                         bool quiet, DeviceLibraryPrompts& prompts) {
  FileResult code = FileResult::kOk;
  std::vector<std::string> refusals;
  // Tells whether an earlier pass has created a file. It decides how a failed creation is reported
  // below.
  bool created = false;
  for (size_t index = 0; index < module1.Devices.size(); ++index) {
    try {
      const Device& device = Need(module1.Devices[index]);
      std::string text;
      try {
        text = DeviceFileText(device, date);
      } catch (const DeviceFileRefused& refused) {
        // Not written: its file stays as it was, and the export goes on.
        refusals.push_back(DeviceFileName(device) + " \"" + ShortName(device.Name) + "\": " + refused.reason);
        // `code` stays kOk here, so the loop goes on with the next device; the refusal shows in
        // the final result through `refusals`.
        continue;
      }
      ReplacingFile file;
      // Cleared so that a value above 0 after a failed Create stems from this attempt and not from
      // an earlier call.
      errno = 0;
      if (file.Create(folder / DeviceFileName(device)) != FileResult::kOk) {
        // Nothing of this export written yet: the export reports it with its own message.
        if (!created) code = FileResult::kNotCreated;
        else code = errno > 0 ? SystemError(errno) : FileResult::kInputOutputError;
        // Files committed in earlier passes stay in place; nothing is rolled back.
        break;
      }
      created = true;
      code = file.Commit(text);
    } catch (const FileWriteError& error) {
      code = error.code;
    } catch (...) {
      // Anything else thrown while a device is handled becomes a result code here, so the messages
      // after the loop are still reached.
      code = FileResult::kInputOutputError;
    }
    if (code != FileResult::kOk) break;
  }
  // Comes before the tests of `code`, so devices already refused are named even when a later
  // device ended the export with a failure.
  if (!refusals.empty() && !quiet) prompts.ShowMessage(RefusedDevicesText(refusals));
  // Returned without a message because ExportDevices shows its own text for this code; a second
  // one here would report the same failure twice.
  if (code == FileResult::kNotCreated) return code;
  if (code != FileResult::kOk) {
    if (!quiet) prompts.ShowMessage(FileAccessErrorText(code));
    return code;
  }
  // kInvalidFormat means that at least one device was left out, while the files of the others have
  // been written.
  return refusals.empty() ? FileResult::kOk : FileResult::kInvalidFormat;
}

}  // namespace corvalis
