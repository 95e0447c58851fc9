/*
 * Reads a packet file line by line into a staging list and hands it to the module only when the
 * whole file was accepted. LoadBRAPackets feeds each line to PacketReading, which keeps the open
 * packet, the open value list and the running byte total from one line to the next. Inline values
 * and the bytes of value files both pass through AddValue, where the NB rule and the size limits
 * are applied. End has to run before TakePackets, since it completes a packet that the file left
 * open.
 */
#include "core/bra/bra_packets.h"

#include <cerrno>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "core/model/bra_records.h"
#include "core/fileio/line_reader.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

namespace fs = std::filesystem;

// The platform's text-to-integer conversion: decimal, or hexadecimal after
// "&h"; it stops at the first character that does not fit. Module1's number
// reader gives the same for a text without "x", and the text before an "x"
// is all that this conversion would read.
uint64_t PlainInteger(const std::string& text) {
  // Positions count from 1, and 0 means not found: "12x5" has its "x" at 3, so Left keeps "12".
  const int64_t x = InStrNoCase(text, "x");
  return Module1Module::StringValue(x == 0 ? text : Left(text, x - 1));
}

// kMalformed means that the name was found but no complete quoted value follows it. Callers refuse
// the file then, while kAbsent selects a default.
enum class AttributeState { kAbsent, kPresent, kMalformed };

// The value of attribute `name` ("START=") of an opening line: the text
// between the double quotes that follow the equals sign (blanks between
// them allowed).
AttributeState Attribute(const std::string& line, const std::string& name, std::string& value) {
  // The name includes its equals sign, so a blank before that sign makes the attribute count as
  // absent.
  const int64_t at = InStrNoCase(line, name);
  if (at == 0) return AttributeState::kAbsent;
  int64_t open = at + static_cast<int64_t>(name.size());
  while (Mid(line, open, 1) == " " || Mid(line, open, 1) == "\t") ++open;
  if (Mid(line, open, 1) != "\"") return AttributeState::kMalformed;
  const int64_t close = InStr(open + 1, line, "\"");
  if (close == 0) return AttributeState::kMalformed;
  // In <BRA SID="3"> the name starts at 6, the opening quote is at 6 + 4 = 10 and the closing one
  // at 12, so one character from 11 on is taken: "3".
  value = Mid(line, open + 1, close - open - 1);
  return AttributeState::kPresent;
}

// Reads errno, so it has to be called straight after the failed open, before another library call
// can overwrite it.
FileResult OpenFailure() {
  return SystemError(errno);
}

// State of one reading of a packet file.
class PacketReading {
 public:
  explicit PacketReading(fs::path folder) : folder_(std::move(folder)) {}

  // The order of the steps matters. Values are taken before the tags are looked at, and a line
  // with "<" is not read as a value, so numbers on the same line as a list tag are ignored.
  // Opening comes before closing, so a packet may open and close on one line.
  FileResult Line(const std::string& line) {
    FileResult result = FileResult::kOk;
    if (listOpen_ && InStr(line, "<") == 0) {
      const int64_t comment = InStr(line, "//");
      const std::string text = comment == 0 ? line : Left(line, comment - 1);
      // Only the low 8 bits are kept: 300 is stored as 300 - 256 = 44.
      result = AddValue(static_cast<uint8_t>(Module1Module::StringValue(text) & 0xFF));
      if (result != FileResult::kOk) return result;
    }
    if (elementOpen_) {
      // "</VALUELIST" does not contain "<VALUELIST" because of the slash, so the two searches do
      // not confuse each other. A line with both tags leaves the list closed.
      if (InStrNoCase(line, "<VALUELIST") != 0) listOpen_ = true;
      if (InStrNoCase(line, "</VALUELIST") != 0) listOpen_ = false;
      const int64_t valueFile = InStrNoCase(line, "<VALUEFILE");
      if (valueFile != 0) {
        result = ValueFile(line, valueFile);
        if (result != FileResult::kOk) return result;
      }
    }
    if (InStrNoCase(line, "<BRA") != 0) {
      result = Open(line);
      if (result != FileResult::kOk) return result;
    }
    if (InStrNoCase(line, "</BRA") != 0) return Close();
    return FileResult::kOk;
  }

  // The end of the file closes a packet left open.
  FileResult End() { return elementOpen_ ? Close() : FileResult::kOk; }

  // Moves the list out, so it is meant for one call at the end of the reading.
  std::vector<std::shared_ptr<BRA>> TakePackets() { return std::move(packets_); }

 private:
  FileResult Open(const std::string& line) {
    // The open packet must be finished first: Close works on the last packet with nbGiven_ and
    // nbLimit_, and both are overwritten below for the new one.
    if (elementOpen_) {
      const FileResult closed = Close();
      if (closed != FileResult::kOk) return closed;
    }
    if (packets_.size() >= kMaxBRAPackets) return FileResult::kInvalidFormat;
    auto packet = std::make_shared<BRA>();
    std::string value;

    switch (Attribute(line, "START=", value)) {
      case AttributeState::kMalformed:
        return FileResult::kInvalidFormat;
      case AttributeState::kPresent:
        packet->iStartAddress = static_cast<uint32_t>(Module1Module::StringValue(value));
        break;
      case AttributeState::kAbsent:
        packet->iStartAddress = 0;
        break;
    }
    switch (Attribute(line, "SID=", value)) {
      case AttributeState::kMalformed:
        return FileResult::kInvalidFormat;
      case AttributeState::kPresent: {
        const uint64_t sid = Module1Module::StringValue(value);
        // The range is tested on the 64-bit number, before narrowing: 259 cast to 8 bits would
        // pass as 3.
        if (sid > kMaxBRASid) return FileResult::kInvalidFormat;
        carriedSid_ = static_cast<uint8_t>(sid);
        break;
      }
      case AttributeState::kAbsent:
        break;
    }
    // A packet without SID takes the last one given earlier in the file, or 0 when there was none.
    packet->SID = carriedSid_;
    switch (Attribute(line, "NV=", value)) {
      case AttributeState::kMalformed:
        return FileResult::kInvalidFormat;
      case AttributeState::kPresent:
        // NV and NI keep their low 16 bits, so 65537 becomes 1 and 65536 becomes 0.
        packet->NV = static_cast<uint32_t>(Module1Module::StringValue(value) & 0xFFFF);
        break;
      case AttributeState::kAbsent:
        packet->NV = 1;
        break;
    }
    switch (Attribute(line, "NI=", value)) {
      case AttributeState::kMalformed:
        return FileResult::kInvalidFormat;
      case AttributeState::kPresent:
        packet->NI = static_cast<uint32_t>(Module1Module::StringValue(value) & 0xFFFF);
        break;
      case AttributeState::kAbsent:
        packet->NI = 0;
        break;
    }
    switch (Attribute(line, "BPB=", value)) {
      case AttributeState::kMalformed:
        return FileResult::kInvalidFormat;
      case AttributeState::kPresent:
        // -1 stands for an automatic block size, the same value that a missing BPB gives.
        packet->BytesPerBlock =
            Upper(value) == "AUTO" ? -1 : static_cast<int64_t>(Module1Module::StringValue(value));
        break;
      case AttributeState::kAbsent:
        packet->BytesPerBlock = -1;
        break;
    }
    switch (Attribute(line, "CMD=", value)) {
      case AttributeState::kMalformed:
        return FileResult::kInvalidFormat;
      case AttributeState::kPresent: {
        const std::string command = Upper(value);
        if (command != "WRITE" && command != "READ" && command != "IDLE") return FileResult::kInvalidFormat;
        // A given command is stored in upper case, the default below as "Write", so comparisons of
        // Cmd have to ignore letter case.
        packet->Cmd = command;
        break;
      }
      case AttributeState::kAbsent:
        packet->Cmd = "Write";
        break;
    }
    switch (Attribute(line, "NB=", value)) {
      case AttributeState::kMalformed:
        return FileResult::kInvalidFormat;
      case AttributeState::kPresent: {
        const uint64_t nb = Module1Module::StringValue(value);
        // Tested before the cast to 32 bits, which could turn a huge number into a small one.
        if (nb > kMaxBRAPacketBytes) return FileResult::kInvalidFormat;
        nbGiven_ = true;
        nbLimit_ = static_cast<uint32_t>(nb);
        packet->NB = nbLimit_;
        break;
      }
      case AttributeState::kAbsent:
        nbGiven_ = false;
        // This limit is not consulted while nbGiven_ is false; Close then sets NB from the values
        // read.
        nbLimit_ = 1;
        break;
    }

    // From here on the new packet is the last of the list, which is how AddValue and Close find
    // it.
    packets_.push_back(std::move(packet));
    elementOpen_ = true;
    listOpen_ = false;
    return FileResult::kOk;
  }

  // Finishes the current packet: zero bytes up to a given NB, else NB is the
  // number of values read. A closing line without any packet does nothing.
  FileResult Close() {
    elementOpen_ = false;
    if (packets_.empty()) return FileResult::kOk;
    BRA& packet = *packets_.back();
    if (nbGiven_) {
      if (packet.RegValue.size() < nbLimit_) {
        // With NB 6 and 2 values read, 4 zero bytes are added. They count towards the file total,
        // so a short file cannot claim unlimited memory through large NB values.
        const uint64_t fill = nbLimit_ - packet.RegValue.size();
        if (totalBytes_ + fill > kMaxBRAFileBytes) return FileResult::kInvalidFormat;
        totalBytes_ += fill;
        packet.RegValue.resize(nbLimit_, 0);
      }
    } else {
      packet.NB = static_cast<uint32_t>(packet.RegValue.size());
    }
    return FileResult::kOk;
  }

  // Adds a value to the current packet under the NB rule.
  FileResult AddValue(uint8_t value) {
    if (packets_.empty()) return FileResult::kOk;
    BRA& packet = *packets_.back();
    // Surplus values are dropped without an error: with NB 2, the third value and those after it
    // are ignored.
    if (nbGiven_ && packet.RegValue.size() >= nbLimit_) return FileResult::kOk;
    // Tested before the byte is added, so a packet of exactly kMaxBRAPacketBytes is accepted and
    // one byte more is refused.
    if (packet.RegValue.size() >= kMaxBRAPacketBytes || totalBytes_ >= kMaxBRAFileBytes) {
      return FileResult::kInvalidFormat;
    }
    ++totalBytes_;
    packet.RegValue.push_back(value);
    return FileResult::kOk;
  }

  // A "<VALUEFILE" line: reads the file named by FILE= after the keyword.
  FileResult ValueFile(const std::string& line, int64_t keyword) {
    // "<VALUEFILE" has 10 characters, so the search starts right behind it. The result counts from
    // there, and keyword + 10 + at - 1 turns it back into a position in the line: with the keyword
    // at 1 and at = 2, that is 12.
    const int64_t at = InStrNoCase(Mid(line, keyword + 10), "FILE=");
    if (at == 0) return FileResult::kOk;
    std::string name;
    if (Attribute(Mid(line, keyword + 10 + at - 1), "FILE=", name) != AttributeState::kPresent) {
      return FileResult::kInvalidFormat;
    }
    // The extension is the text after the first "." among the last six
    // characters of the name.
    const auto length = static_cast<int64_t>(name.size());
    // For "more.bin" the length is 8, the search starts at 3 and finds the dot at 5, which leaves
    // "bin". A name where no dot is found is compared as a whole.
    const int64_t dot = InStr(length - 5, name, ".");
    const std::string extension = dot == 0 ? name : Mid(name, dot + 1);

    fs::path path(name);
    if (path.is_relative()) path = folder_ / path;
    std::vector<uint8_t> values;
    // The loaders enforce only the limit of one packet. NB and the file total are applied value by
    // value below, so a value file may hold more bytes than NB asks for.
    const FileResult read = Upper(extension) == "BIN" ? LoadBinaryValues(path, values, kMaxBRAPacketBytes)
                                                      : LoadTextValues(path, values, kMaxBRAPacketBytes);
    // Translated so that kFileNotFound keeps one meaning for the caller of LoadBRAPackets: the
    // packet file itself is missing.
    if (read == FileResult::kFileNotFound) return FileResult::kInvalidFormat;
    if (read != FileResult::kOk) return read;
    for (const uint8_t value : values) {
      const FileResult added = AddValue(value);
      if (added != FileResult::kOk) return added;
    }
    return FileResult::kOk;
  }

  fs::path folder_;
  std::vector<std::shared_ptr<BRA>> packets_;
  bool elementOpen_ = false;
  bool listOpen_ = false;
  // Outlives the single packet, unlike nbGiven_ and nbLimit_, which Open sets anew each time.
  uint8_t carriedSid_ = 0;
  bool nbGiven_ = false;
  uint32_t nbLimit_ = 1;
  // Bytes of all packets so far, values read and zero fill alike.
  uint64_t totalBytes_ = 0;
};

// kOk for an existing plain file, else the failure of a value file.
FileResult CheckValueFile(const fs::path& name) {
  std::error_code ec;
  // The overload with an error code does not throw on a file system error; the decision rests on
  // the returned status. Links are followed, so a link to a plain file passes.
  const fs::file_status status = fs::status(name, ec);
  if (!fs::exists(status)) return FileResult::kFileNotFound;
  if (!fs::is_regular_file(status)) return FileResult::kInvalidFormat;
  return FileResult::kOk;
}

}  // namespace

// Bytes appended before a failure stay in values, so a caller that needs all or nothing has to
// pass a list of its own, as ValueFile does.
FileResult LoadTextValues(const fs::path& name, std::vector<uint8_t>& values, size_t maxValues) {
  const FileResult checked = CheckValueFile(name);
  if (checked != FileResult::kOk) return checked;
  std::ifstream in(name, std::ios::binary);
  if (!in) return OpenFailure();
  TextLineReader reader(in);
  std::string line;
  size_t added = 0;
  while (reader.Next(line)) {
    const int64_t comment = InStr(line, "//");
    // Skipped before the limit is tested, so comment lines after the last allowed value do no
    // harm. Only "//" in the first column skips a line.
    if (comment == 1) continue;
    if (added >= maxValues) return FileResult::kInvalidFormat;
    const std::string text = Trim(comment == 0 ? line : Left(line, comment - 1));
    values.push_back(static_cast<uint8_t>(PlainInteger(text) & 0xFF));
    ++added;
  }
  // A bad stream means that reading itself failed; otherwise the line reader refused the content.
  if (reader.Failed()) return in.bad() ? FileResult::kInputOutputError : FileResult::kInvalidFormat;
  return FileResult::kOk;
}

FileResult LoadBinaryValues(const fs::path& name, std::vector<uint8_t>& values, size_t maxValues) {
  const FileResult checked = CheckValueFile(name);
  if (checked != FileResult::kOk) return checked;
  std::error_code ec;
  const uintmax_t size = fs::file_size(name, ec);
  if (ec) return SystemError(ec.value());
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > maxValues) return FileResult::kInvalidFormat;
  std::ifstream in(name, std::ios::binary);
  if (!in) return OpenFailure();
  std::vector<char> bytes(static_cast<size_t>(size));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A count below the size means that the file became shorter after it was measured. values is
  // still untouched here.
  if (in.bad() || static_cast<uintmax_t>(in.gcount()) != size) return FileResult::kInputOutputError;
  values.insert(values.end(), bytes.begin(), bytes.end());
  return FileResult::kOk;
}

FileResult LoadBRAPackets(Module1Module& module1, const fs::path& file, int64_t* faultLine) {
  // Cleared first, so that each return that blames no line leaves 0.
  if (faultLine != nullptr) *faultLine = 0;
  std::error_code ec;
  if (file.empty() || !fs::exists(file, ec)) return FileResult::kFileNotFound;
  if (!fs::is_regular_file(file, ec)) return FileResult::kInvalidFormat;
  std::ifstream in(file, std::ios::binary);
  if (!in) return OpenFailure();

  PacketReading reading(file.parent_path());
  TextLineReader reader(in);
  std::string line;
  int64_t number = 0;
  const auto failedAt = [&](FileResult result, int64_t at) {
    if (faultLine != nullptr) *faultLine = at;
    return result;
  };
  while (reader.Next(line)) {
    ++number;
    // Nothing of the packets is text that may carry a control character.
    if (HoldsControlCharacter(line)) return failedAt(FileResult::kInvalidFormat, number);
    const FileResult result = reading.Line(line);
    if (result != FileResult::kOk) return failedAt(result, number);
  }
  if (reader.Failed()) {
    return failedAt(in.bad() ? FileResult::kInputOutputError : FileResult::kInvalidFormat, number + 1);
  }
  const FileResult ended = reading.End();
  if (ended != FileResult::kOk) return ended;
  // The only write to the module, reached after each check has passed.
  module1.BRAPacket = reading.TakePackets();
  return FileResult::kOk;
}

}  // namespace corvalis
