#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "core/fileio/line_reader.h"
#include "core/libraries/device_file.h"
#include "core/model/device.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

// A line as read, and beside it the text in which keywords and keys are
// looked for: upper case, with every character inside a quoted value or a
// comment blanked out (the double quotes of a value stay, at the same
// positions). So neither a value nor a comment ever passes for a keyword, a
// key or the end of a tag, and a double quote inside a comment opens no
// value. A quoted value and a comment ("<!--" to "-->") end with their line
// at the latest: the writer puts a line break inside a value as a blank and
// every comment on one line.
class KeyedLine {
 public:
  explicit KeyedLine(const std::string& raw) : raw_(raw), keys_(raw.size(), '\0') {
    // A comment starts only where the line holds "<!--": a line without one
    // is read without looking for comments.
    if (std::string_view(raw).find(kCommentStart) == std::string_view::npos) {
      Scan<false>();
    } else {
      Scan<true>();
    }
  }

  // Whether the keyword (upper case) stands outside the values.
  bool Has(std::string_view keyword) const { return keys_.find(keyword) != std::string::npos; }

  // Whether the line stops inside a quoted value, inside a tag (a "<"
  // without its ">") or inside a comment: the end of a file cut short.
  bool EndsOpen() const { return open_; }

  // Whether the tag that begins at the keyword (upper case) ends on this
  // line with "/>": its own end, the first ">" after it outside the values,
  // is preceded by "/". Another element's "/>" later on the line does not
  // close it.
  bool SelfClosed(std::string_view keyword) const {
    const size_t k = keys_.find(keyword);
    if (k == std::string::npos) return false;
    const size_t end = keys_.find('>', k + keyword.size());
    return end != std::string::npos && keys_[end - 1] == '/';
  }

  // The value of the key (upper case, with its "="): the text between the
  // first double quote after the key and the next one (to the end of the
  // line when that one is missing), with the escapes decoded; nothing when
  // the key does not stand outside the values.
  std::optional<std::string> Value(std::string_view key) const {
    const size_t k = keys_.find(key);
    if (k == std::string::npos) return std::nullopt;
    const size_t q1 = raw_.find('"', k + key.size());
    if (q1 == std::string::npos) return std::string();
    const size_t q2 = raw_.find('"', q1 + 1);
    const size_t end = q2 == std::string::npos ? raw_.size() : q2;
    return Decode(std::string_view(raw_).substr(q1 + 1, end - q1 - 1));
  }

  std::string Text(std::string_view key) const { return Value(key).value_or(std::string()); }

 private:
  static constexpr std::string_view kCommentStart = "<!--";
  static constexpr std::string_view kCommentEnd = "-->";

  // Fills the keys and the open state from the line; kComments: the line
  // may hold comments.
  template <bool kComments>
  void Scan() {
    const std::string_view text(raw_);
    bool quoted = false;
    bool inTag = false;
    bool inComment = false;
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (kComments && inComment) {
        // The comment runs to its first "-->", else to the end of the line.
        const size_t end = text.find(kCommentEnd, i);
        if (end == std::string_view::npos) break;
        inComment = false;
        i = end + kCommentEnd.size() - 1;
      } else if (c == '"') {
        quoted = !quoted;
        keys_[i] = c;
      } else if (!quoted) {
        if (kComments && c == '<' && text.compare(i, kCommentStart.size(), kCommentStart) == 0) {
          inComment = true;
          i += kCommentStart.size() - 1;
          continue;
        }
        keys_[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (c == '<') inTag = true;
        if (c == '>') inTag = false;
      }
    }
    open_ = quoted || inTag || inComment;
  }

  static std::string Decode(std::string_view text) {
    static constexpr std::string_view kEscapes[4][2] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}};
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
      bool decoded = false;
      if (text[i] == '&') {
        for (const auto& escape : kEscapes) {
          if (text.substr(i, escape[0].size()) == escape[0]) {
            result += escape[1];
            i += escape[0].size();
            decoded = true;
            break;
          }
        }
      }
      if (!decoded) result += text[i++];
    }
    return result;
  }

  const std::string& raw_;
  std::string keys_;
  bool open_ = false;
};

// The number that one or two hexadecimal digits spell, up to the first
// other character (0 when there is none).
uint8_t HexPair(std::string_view pair) {
  unsigned value = 0;
  for (const char c : pair) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    value = value * 16 + digit;
  }
  return static_cast<uint8_t>(value);
}

uint8_t Low8(uint64_t value) {
  return static_cast<uint8_t>(value & 0xFF);
}

uint32_t Low32(uint64_t value) {
  return static_cast<uint32_t>(value & 0xFFFFFFFFu);
}

// A failure that makes the file invalid: the read stops.
struct InvalidLine {};

// The reader's place in the file: the records that the latest lines added.
class DeviceFileParser {
 public:
  explicit DeviceFileParser(std::vector<std::shared_ptr<Device>>& devices) : devices_(devices) {}

  void Line(const std::string& text) {
    const KeyedLine line(text);
    lineEndsOpen_ = line.EndsOpen();
    if (line.Has("<DEVICE")) {
      DeviceLine(line);
      // "<Device ... />" holds no more lines.
      deviceOpen_ = !line.SelfClosed("<DEVICE");
    }
    if (line.Has("</DEVICE")) deviceOpen_ = false;
    if (line.Has("<PORT ")) PortLine(line);
    if (line.Has("/PORT")) {
      inPort_ = false;
    } else if (inPort_ && line.Has("<PORTREG ")) {
      PortRegisterLine(line);
    }
    if (line.Has("<RANGE ")) RangeLine(line);
    if (line.Has("<REGISTER ")) RegisterLine(line);
    if (line.Has("<BITFIELD ")) BitFieldLine(line);
  }

  // Whether the lines so far make a whole file: no device is left without
  // its closing line, and the last line stops neither inside a quoted value
  // nor inside a tag. A file broken off anywhere after the start of a
  // "<Device" line fails this.
  bool Whole() const { return !deviceOpen_ && !lineEndsOpen_; }

 private:
  static void Within(size_t count, int64_t limit) {
    if (static_cast<int64_t>(count) >= limit) throw InvalidLine{};
  }

  Device& CurrentDevice() const {
    if (device_ == nullptr) throw InvalidLine{};
    return *device_;
  }

  void DeviceLine(const KeyedLine& line) {
    Within(devices_.size(), kMaxDevicesPerFile);
    auto device = std::make_shared<Device>();
    devices_.push_back(device);
    device_ = device.get();
    // The new device has no port or register yet.
    port_ = nullptr;
    register_ = nullptr;
    device->Name = line.Text("NAME=");
    const std::string id = line.Text("DEVICEID=");
    uint8_t* const bytes[6] = {&device->SCP_DevID_0, &device->SCP_DevID_1, &device->SCP_DevID_2,
                               &device->SCP_DevID_3, &device->SCP_DevID_4, &device->SCP_DevID_5};
    for (size_t i = 0; i < 6; ++i) {
      const size_t from = 2 + 2 * i;
      if (from < id.size()) *bytes[i] = HexPair(std::string_view(id).substr(from, 2));
    }
    device->Logo = line.Text("ICONFILE=");
  }

  void PortLine(const KeyedLine& line) {
    inPort_ = true;
    Device& device = CurrentDevice();
    Within(device.Ports.size(), kMaxPortsPerDevice);
    auto port = std::make_shared<DataPort>();
    device.Ports.push_back(port);
    port_ = port.get();
    port->ID = LeadingInteger(line.Text("ID="));
    port->Name = line.Text("NAME=");
    port->Logo = line.Text("ICONFILE=");
    port->Type = LeadingInteger(line.Text("TYPE="));
  }

  void PortRegisterLine(const KeyedLine& line) {
    CurrentDevice();
    if (port_ == nullptr) throw InvalidLine{};
    const std::optional<std::string> name = line.Value("NAME=");
    if (!name) return;
    const std::string upperName = Upper(*name);
    size_t k = 0;
    while (k < std::size(kPortRegisterNames) && Upper(std::string(kPortRegisterNames[k])) != upperName) ++k;
    if (k == std::size(kPortRegisterNames)) return;
    DataPort& port = *port_;
    port.PortRegEdited[k] = 0;
    port.PortRegImpl[k] = 0;
    if (const auto implemented = line.Value("IMPLEMENTED=")) {
      port.PortRegImpl[k] = Low8(Module1Module::StringValue(*implemented));
      port.PortRegEdited[k] = 1;
    }
    port.PortRegPreset[k] = 0;
    if (const auto preset = line.Value("PRESETVALUE=")) {
      port.PortRegPreset[k] = Low8(Module1Module::StringValue(*preset));
      port.PortRegEdited[k] = 1;
    }
  }

  void RangeLine(const KeyedLine& line) {
    Device& device = CurrentDevice();
    Within(device.Ranges.size(), kMaxRangesPerDevice);
    auto range = std::make_shared<RegisterRange>();
    device.Ranges.push_back(range);
    const auto start = line.Value("STARTADDRESS=");
    range->StartAddress = start ? Low32(Module1Module::StringValue(*start)) : 0x2000;
    const auto end = line.Value("ENDADDRESS=");
    range->EndAddress = end ? Low32(Module1Module::StringValue(*end)) : 0xFFFF;
    range->Name = line.Text("NAME=");
    range->Logo = line.Text("ICONFILE=");
  }

  void RegisterLine(const KeyedLine& line) {
    Device& device = CurrentDevice();
    Within(device.Registers.size(), kMaxRegistersPerDevice);
    auto reg = std::make_shared<Register>();
    device.Registers.push_back(reg);
    register_ = reg.get();
    reg->Address = Low32(Module1Module::StringValue(line.Text("ADDRESS=")));
    reg->RW = line.Value("ATTRIBUTE=").value_or("RW");
    reg->Name = line.Text("NAME=");
  }

  void BitFieldLine(const KeyedLine& line) {
    CurrentDevice();
    if (register_ == nullptr) throw InvalidLine{};
    Register& reg = *register_;
    Within(reg.BitFieldName.size(), kMaxBitFieldsPerRegister);
    reg.BitFieldStartBit.push_back(Low8(static_cast<uint64_t>(LeadingInteger(line.Text("STARTBIT=")))));
    reg.BitFieldStopBit.push_back(Low8(static_cast<uint64_t>(LeadingInteger(line.Text("STOPBIT=")))));
    reg.BitFieldName.push_back(line.Text("NAME="));
  }

  std::vector<std::shared_ptr<Device>>& devices_;
  Device* device_ = nullptr;
  DataPort* port_ = nullptr;
  Register* register_ = nullptr;
  bool inPort_ = false;
  bool deviceOpen_ = false;
  bool lineEndsOpen_ = false;
};

}  // namespace

FileResult ReadDeviceXML(std::istream& in, std::vector<std::shared_ptr<Device>>& devices) {
  devices.clear();
  TextLineReader reader(in);
  std::string line;
  if (!reader.Next(line)) return FileResult::kInvalidFormat;
  if (InStrNoCase(line, std::string(kDeviceDescriptionComment)) == 0) return FileResult::kInvalidFormat;
  if (HoldsControlCharacter(line)) return FileResult::kInvalidFormat;
  DeviceFileParser parser(devices);
  try {
    while (reader.Next(line)) {
      // A control character would reach the device files and the XML script.
      if (HoldsControlCharacter(line)) throw InvalidLine{};
      parser.Line(line);
    }
  } catch (const InvalidLine&) {
    return FileResult::kInvalidFormat;
  }
  if (reader.Failed() || !parser.Whole()) return FileResult::kInvalidFormat;
  return FileResult::kOk;
}

FileResult LoadDeviceXML(Module1Module& module1, const fs::path& file, bool quiet,
                         DeviceLibraryPrompts& prompts) {
  if (file.empty()) return FileResult::kFileNotFound;
  std::error_code ec;
  // Only a plain file: a folder or a device would never end.
  if (!fs::is_regular_file(file, ec)) return FileResult::kFileNotFound;
  FileResult code = FileResult::kOk;
  try {
    std::vector<std::shared_ptr<Device>> staged;
    {
      errno = 0;
      std::ifstream in(file, std::ios::binary);
      code = in.is_open() ? ReadDeviceXML(in, staged) : SystemError(errno);
    }
    if (code == FileResult::kOk) {
      module1.Devices.insert(module1.Devices.end(), staged.begin(), staged.end());
      return code;
    }
    if (!IsSystemError(code)) return code;
  } catch (...) {
    code = FileResult::kInputOutputError;
  }
  if (!quiet) prompts.ShowMessage(FileAccessErrorText(code));
  return code;
}

}  // namespace corvalis
