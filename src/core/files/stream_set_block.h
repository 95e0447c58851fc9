// Text files of the event-list family (event-list file, stream-library file,
// CSV export of the event list): the line output and the file writing shared
// by their writers, the line input of their readers, and the stream-set block
// that the event-list and stream-library files both carry.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/fileio/file_replace.h"
#include "core/fileio/line_reader.h"
#include "core/model/module1.h"

namespace corvalis {

struct StreamCollection;

// ---- Hooks ----------------------------------------------------------------
// What the file operations ask of the windows. Every hook may be empty.
struct FileHooks {
  // Shows a message box with the text.
  std::function<void(const std::string& text)> ShowMessage;
  // Puts the file at the top of the recent-files list with its type (0 event
  // list, 1 stream library).
  std::function<void(const std::filesystem::path& file, int64_t type)> SetOpenRecent;
  // The stream library editor names the file in its title ("DododOzer Data
  // Stream Library Editor - " and the file name), opening the editor when it
  // is closed.
  std::function<void(const std::string& fileName)> SetStreamEditorTitle;
  // As SetStreamEditorTitle, then the editor shows the sets just read (the
  // set on display, its frame count, scroll bar and frame counter).
  std::function<void(const std::string& fileName)> ShowStreamLibrary;
};

// ---- Output ---------------------------------------------------------------
// The first line of the three files: "[DododOzer][Corvalis][Rev ", the
// program's version, "] " and the kind ("Event List", "Stream Library").
std::string FileHeaderLine(std::string_view kind);

// A file that its own reader would not take back whole: `reason` names what
// goes beyond which of the reader's limits ("the value of parameter 1
// (Comment) of event 3 (COMMENT) would be a line of 1200000 characters, ...").
// The writer writes nothing then and returns kInvalidFormat.
struct FileWriteRefused {
  std::string reason;
};

// The heading of the message after a save that FileWriteRefused stopped; the
// reason follows on the next line.
inline constexpr const char* kFileNotSavedText =
    "The file was not saved, since the file cannot hold this; the old file was left as it was:\n";

// The lines of a text file being written: UTF-8 as held, each line ended by
// CR LF. A value never spans lines: a line break inside a value is written as
// a blank, so that it cannot shift the lines behind it. Any other control
// character below 0x20 but the tab is written as a blank too, since the
// readers refuse a line that holds one.
class LineOutput {
 public:
  // From here on each line is checked as written against the line reader's
  // limit (TextLineReader::kMaxLineLength): a longer one throws
  // FileWriteRefused, naming it by `what()` or else by its number. For the
  // files that the program reads back.
  void LimitLineLength() { limited_ = true; }
  void Line(std::string_view text);
  template <typename What>
  void Line(std::string_view text, const What& what) {
    if (!Append(text)) Refuse(what());
  }
  void Int(int64_t value);
  void UInt(uint64_t value);
  const std::string& Text() const { return text_; }
  int64_t LineCount() const { return lines_; }

 private:
  // Adds the line; false, with nothing added, for a line beyond the limit.
  bool Append(std::string_view text);
  [[noreturn]] void Refuse(const std::string& what) const;

  std::string text_;
  int64_t lines_ = 0;
  bool limited_ = false;
  // The length of the last line refused.
  size_t refusedLength_ = 0;
};

// Failure raised while the lines of a file are produced: the writer stops and
// returns its code.
// A record missing where a section needs one counts as a failed write
// (FileResult::kInputOutputError).
struct FileWriteError {
  FileResult code = FileResult::kInputOutputError;
};

// The record that `record` holds; FileWriteError when it is missing.
template <typename T>
const T& Need(const std::shared_ptr<T>& record) {
  if (!record) throw FileWriteError{};
  return *record;
}

// The record at `index` of `list`; FileWriteError when the index is out of
// range or the record is missing.
template <typename T>
const T& NeedAt(const std::vector<std::shared_ptr<T>>& list, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(list.size())) throw FileWriteError{};
  return Need(list[static_cast<size_t>(index)]);
}

// Writes a file of the family through a ReplacingFile. When the temporary
// file cannot be created, returns kNotCreated and does nothing else.
// Otherwise `write` produces the lines, they replace the target, and then
// `written` runs. A failure in any of these gives its code (a FileWriteError
// its own, any other exception kInputOutputError); unless `quiet`, the code is
// then shown through hooks.ShowMessage as FileAccessErrorText. A
// FileWriteRefused gives kInvalidFormat with nothing written and the target as
// it was; unless `quiet`, kFileNotSavedText and the reason are shown. Returns
// kOk or the code. When `creationError` is given, it receives the system error of a
// creation that failed (ReplacingFile::CreateError) beside kNotCreated.
FileResult WriteLineFile(const std::filesystem::path& target, const FileHooks& hooks, bool quiet,
                      const std::function<void(LineOutput& out)>& write,
                      const std::function<void()>& written = {}, FileResult* creationError = nullptr);

// ---- Input ------------------------------------------------------------------
// TextLineReader (core/fileio/line_reader.h) reads the lines.

// ---- Stream-set block -------------------------------------------------------
// The four stream-library sets A to D (elements 0 to 3 of Module1.Streams).
using StreamSets = std::array<std::shared_ptr<StreamCollection>, 4>;

// Largest stream count of a set that a reader accepts: one slot colour of the
// colour table per stream.
inline constexpr int64_t kMaxStreamsPerSet = 257;

// Writes the stream-set block of sets 0 to 3 of `module1.Streams`: per set its
// stream count, bus frequency, column-control code and row-control code, then
// 15 lines per stream. Throws FileWriteError when a set, or a stream below its
// set's count, is missing, and FileWriteRefused for a set of more than
// kMaxStreamsPerSet streams.
void WriteStreamSets(LineOutput& out, const Module1Module& module1);

// Reads a stream-set block into `sets` (four new sets; nothing else is
// touched). `nextLine` gives the next line of the file and false at its end.
// Every stream gets Enable 1, the slot colour of its index in `colors`
// and its sample rate in kHz (0 for a sample interval of 0). Returns kOk, or
// kInvalidFormat for a block that ends early, a stream count above
// kMaxStreamsPerSet, or a number line that is not a decimal integer (an empty
// number line reads as 0). A negative stream count is kept and reads no stream.
FileResult ReadStreamSets(const std::function<bool(std::string&)>& nextLine, const ColorTable& colors,
                          StreamSets& sets);

// Parses one integer line of the event-list family: blanks around an
// optional sign and decimal digits; an empty (or blank) line gives 0. False
// for any other text or a value beyond 64 bits.
bool ParseIntegerLine(std::string_view line, int64_t& value);

}  // namespace corvalis
