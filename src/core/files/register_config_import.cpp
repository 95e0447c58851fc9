#include "core/files/register_config_import.h"

#include <cerrno>
#include <fstream>
#include <string_view>
#include <system_error>

#include "core/fileio/line_reader.h"
#include "core/files/work_folder.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

// The stream tags in the order in which a later one wins.
constexpr std::string_view kStreamKinds[] = {"PDM IN", "PDM OUT", "PCM IN", "PCM OUT", "TG STREAM"};

// `text` without the first occurrence of `find`, letter case ignored.
std::string RemoveFirstNoCase(const std::string& text, const std::string& find) {
  const int64_t at = InStrNoCase(text, find);
  if (at == 0 || find.empty()) return text;
  return Left(text, at - 1) + Mid(text, at + static_cast<int64_t>(find.size()));
}

// `text` cut at every `separator` (one character) into fields; "" gives none.
std::vector<std::string> Fields(const std::string& text, char separator) {
  std::vector<std::string> fields;
  if (text.empty()) return fields;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == std::string::npos) {
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// The loop count written after "[LOOP]", as the LOOP row's Reg Data: "-1"
// for "INFINITE"; else the whole number at the start of the trimmed text
// (hexadecimal after "0x", "0X", "&h" or "&H", as the program's counts are
// read elsewhere), every digit kept so that a count no loop can run stays one
// and the conversion and the checker say so; empty for 0 or no number. A
// hexadecimal count that a loop can hold is written in decimal; a larger one
// keeps its digits after "0x".
std::string LoopCountOf(const std::string& afterTag) {
  if (InStrNoCase(afterTag, "INFINITE") > 0) return "-1";
  const std::string text = Trim(afterTag);
  const auto isHex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  const auto isDecimal = [](char c) { return c >= '0' && c <= '9'; };
  const auto hexAt = [&text](size_t at) {
    if (at + 1 >= text.size()) return false;
    const char second = text[at + 1];
    return (text[at] == '&' && (second == 'h' || second == 'H')) ||
           (text[at] == '0' && (second == 'x' || second == 'X'));
  };
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = hexAt(i);
  if (hex) i += 2;
  std::string digits;
  for (; i < text.size() && (hex ? isHex(text[i]) : isDecimal(text[i])); ++i) {
    if (digits.empty() && text[i] == '0') continue;  // leading zeros
    digits += text[i];
  }
  if (digits.empty()) return {};
  const std::string sign = negative ? "-" : "";
  if (!hex) return sign + digits;
  const bool beyondLoops = digits.size() > 16 || (digits.size() == 16 && digits[0] > '7');
  if (beyondLoops) return sign + "0x" + digits;
  return sign + std::to_string(std::stoull(digits, nullptr, 16));
}

// The text after the tag that starts at 1-based `at`.
std::string AfterTag(const std::string& line, int64_t at, std::string_view tag) {
  return Mid(line, at + static_cast<int64_t>(tag.size()));
}

// A "name = address" entry after a tag; false when no "=" follows the tag.
bool NamedEntry(const std::string& afterTag, std::string& name, std::string& address) {
  const int64_t equals = InStr(afterTag, "=");
  if (equals == 0) return false;
  name = Trim(Left(afterTag, equals - 1));
  address = Trim(Mid(afterTag, equals + 1));
  return true;
}

// The value of a stream line's field: what follows its first "=", or the
// whole field; not trimmed.
std::string FieldValue(const std::string& field) {
  const int64_t equals = InStr(field, "=");
  return equals == 0 ? field : Mid(field, equals + 1);
}

// The result of a failed line reader: a line beyond the reader's length is
// invalid; anything else is a read error.
FileResult ReaderFailure(const std::istream& in) {
  return in.bad() ? FileResult::kInputOutputError : FileResult::kInvalidFormat;
}

// Stages a row unless the import holds its most rows already.
bool Stage(RegisterConfigRows& staged, RegisterConfigRow row) {
  if (staged.size() >= kMaxRegisterImportRows) return false;
  staged.push_back(std::move(row));
  return true;
}

// One preference line; false when it is invalid (or a row too many).
bool PreferenceLine(const std::string& line, RegisterImportState& state, RegisterConfigRows& staged) {
  if (const int64_t at = InStrNoCase(line, "[LOOP]"); at > 0)
    state.loopCount = LoopCountOf(AfterTag(line, at, "[LOOP]"));
  if (const int64_t at = InStrNoCase(line, "[BOOT]"); at > 0) {
    const std::string after = AfterTag(line, at, "[BOOT]");
    const int64_t equals = InStr(after, "=");
    const std::string value = equals > 0 ? Trim(Mid(after, equals + 1)) : Trim(line);
    if (!Stage(staged, {"BOOT", "", value, ""})) return false;
  }
  std::string name, address;
  if (const int64_t at = InStrNoCase(line, "[SLAVE]"); at > 0) {
    if (NamedEntry(AfterTag(line, at, "[SLAVE]"), name, address)) {
      if (state.aliases.size() >= kMaxRegisterAliases) return false;
      state.aliases.emplace_back(name, address);
    }
  }
  if (const int64_t at = InStrNoCase(line, "[ENUM]"); at > 0) {
    if (NamedEntry(AfterTag(line, at, "[ENUM]"), name, address)) {
      if (state.aliases.size() >= kMaxRegisterAliases) return false;
      state.aliases.emplace_back(name, address);
      if (!Stage(staged, {"ENUM", "", "", address})) return false;
    }
  }
  if (const int64_t at = InStrNoCase(line, "[READ]"); at > 0)
    state.readKeyword = Trim(AfterTag(line, at, "[READ]"));
  if (const int64_t at = InStrNoCase(line, "[WRITE]"); at > 0)
    state.writeKeyword = Trim(AfterTag(line, at, "[WRITE]"));

  std::string_view kind;
  for (std::string_view candidate : kStreamKinds)
    if (InStrNoCase(line, "[" + std::string(candidate) + "]") > 0) kind = candidate;
  if (kind.empty()) return true;
  const std::vector<std::string> fields = Fields(RemoveFirstNoCase(line, "[" + std::string(kind) + "]"), ',');
  if (fields.size() < 2) return false;
  std::string writes;
  for (size_t i = 2; i < fields.size(); ++i) writes += fields[i] + ";";
  return Stage(staged, {std::string(kind), std::move(writes), FieldValue(fields[1]), FieldValue(fields[0])});
}

// The current slave as the text of a row: empty while none is current.
std::string SlaveText(int64_t slave) {
  return slave == -1 ? std::string() : std::to_string(slave);
}

// One line of the user's file; false when it is invalid (or a row too many).
bool ConfigurationLine(const std::string& line, const RegisterImportState& state, int64_t& slave,
                       RegisterConfigRows& staged) {
  const bool keywordLine =
      (!line.empty() && (line[0] == ';' || line[0] == '#')) || InStrNoCase(line, "I2C") > 0;
  if (!keywordLine) {
    const std::vector<std::string> fields = Fields(line, ',');
    if (fields.size() < 3) return false;
    return Stage(staged, {Trim(fields[0]), Trim(fields[1]), Trim(fields[2]),
                          fields.size() == 5 ? Trim(fields[4]) : std::string()});
  }

  // Of the aliases named in the line the one defined last wins: searched from the end. An empty
  // alias name or keyword would be found in every line: it matches none.
  for (auto alias = state.aliases.rbegin(); alias != state.aliases.rend(); ++alias) {
    if (!alias->first.empty() && InStrNoCase(line, alias->first) > 0) {
      slave = static_cast<int64_t>(Module1Module::StringValue(alias->second));
      break;
    }
  }

  const std::string& write = state.writeKeyword;
  if (!write.empty() && InStrNoCase(line, write) > 0) {
    const std::vector<std::string> parts = Fields(line, ';');
    if (parts.size() == 3) {
      const std::string address = Trim(RemoveFirstNoCase(RemoveFirstNoCase(parts[1], write), "="));
      const std::string data =
          Trim(ReplaceAll(RemoveFirstNoCase(RemoveFirstNoCase(parts[2], "DATA"), "="), ",", ""));
      if (!Stage(staged, {"Reg_Write", address, data, SlaveText(slave)})) return false;
    }
  }
  const std::string& read = state.readKeyword;
  if (!read.empty() && InStrNoCase(line, read) > 0) {
    const std::vector<std::string> parts = Fields(line, ';');
    if (parts.size() == 3) {
      const std::string address = Trim(RemoveFirstNoCase(RemoveFirstNoCase(parts[1], read), "="));
      if (!Stage(staged, {"Reg_Read", address, "0x00", SlaveText(slave)})) return false;
    }
  }
  return true;
}

// Opens `file` for reading; on failure `result` holds the system error.
bool OpenInput(const fs::path& file, std::ifstream& in, RegisterImportResult& result) {
  errno = 0;
  in.open(file, std::ios::binary);
  if (in.is_open()) return true;
  result = {SystemError(errno), file, 0};
  return false;
}

}  // namespace

RegisterReadResult ReadRegisterPreferences(std::istream& in, RegisterImportState& state,
                                           RegisterConfigRows& staged) {
  TextLineReader reader(in);
  std::string line;
  int64_t number = 0;
  while (reader.Next(line)) {
    ++number;
    if (HoldsControlCharacter(line) || !PreferenceLine(line, state, staged))
      return {FileResult::kInvalidFormat, number};
  }
  if (reader.Failed()) return {ReaderFailure(in), number + 1};
  return {};
}

RegisterReadResult ReadRegisterConfiguration(std::istream& in, const RegisterImportState& state,
                                             RegisterConfigRows& staged) {
  TextLineReader reader(in);
  std::string line;
  int64_t number = 0;
  int64_t slave = -1;
  while (reader.Next(line)) {
    ++number;
    if (HoldsControlCharacter(line) || !ConfigurationLine(line, state, slave, staged))
      return {FileResult::kInvalidFormat, number};
  }
  if (reader.Failed()) return {ReaderFailure(in), number + 1};
  return {};
}

void AppendLoopRow(const RegisterImportState& state, RegisterConfigRows& staged) {
  if (!state.loopCount.empty()) staged.push_back({"LOOP", "", state.loopCount, ""});
}

fs::path RegisterPreferenceFile(const fs::path& home) {
  return WorkFolder(home) / "libs" / kRegPrefFileName;
}

RegisterImportResult ImportRegisterConfiguration(const fs::path& home, const fs::path& file,
                                                 RegisterConfigRows& rows) {
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) return {FileResult::kFileNotFound, file, 0};

  RegisterImportState state;
  RegisterConfigRows staged;
  RegisterImportResult result;
  const fs::path preferences = RegisterPreferenceFile(home);
  if (fs::is_regular_file(preferences, ec)) {
    std::ifstream in;
    if (!OpenInput(preferences, in, result)) return result;
    const RegisterReadResult read = ReadRegisterPreferences(in, state, staged);
    if (read.code != FileResult::kOk) return {read.code, preferences, read.line};
  }

  std::ifstream in;
  if (!OpenInput(file, in, result)) return result;
  const RegisterReadResult read = ReadRegisterConfiguration(in, state, staged);
  if (read.code != FileResult::kOk) return {read.code, file, read.line};
  if (!state.loopCount.empty() && staged.size() >= kMaxRegisterImportRows)
    return {FileResult::kInvalidFormat, file, 0};
  AppendLoopRow(state, staged);

  rows.reserve(rows.size() + staged.size());
  rows.insert(rows.end(), std::make_move_iterator(staged.begin()), std::make_move_iterator(staged.end()));
  return {FileResult::kOk, file, 0};
}

std::string RegisterImportMessage(const RegisterImportResult& result) {
  const std::string name = result.file.filename().string();
  switch (result.code) {
    case FileResult::kOk:
      return {};
    case FileResult::kFileNotFound:
      return "File not found";
    case FileResult::kInvalidFormat:
      return result.line > 0 ? Fmt("Invalid File Format\n%s, line %lld", name.c_str(),
                                   static_cast<long long>(result.line))
                             : "Invalid File Format\n" + name;
    default:
      return FileAccessErrorText(result.code) + "\n" + name;
  }
}

}  // namespace corvalis
