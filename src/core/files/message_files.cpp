/*
 * Loads message texts from a file into one of two sources of the tables. The new state is built in
 * locals and stored only after the last line is read, so a failed load leaves the tables alone and
 * neither support file depends on the other.
 */
#include "core/files/message_files.h"

#include <string>
#include <utility>
#include <vector>

#include "core/files/support_text_file.h"
#include "core/model/text.h"
#include "core/model/window1_state.h"

namespace corvalis {

namespace fs = std::filesystem;

FileResult LoadMessageFile(MessageTables& w, const fs::path& file, int64_t source) {
  if (source != 0 && source != 1) return FileResult::kNoFileGiven;
  SupportTextFile in(file);
  if (in.Status() == SupportFileStatus::kNotFound) return FileResult::kFileNotFound;
  if (in.Status() != SupportFileStatus::kRead) return FileResult::kInvalidFormat;

  // Starting from a copy keeps the old text of each value the file does not list; the resize keeps
  // the indexed store below in bounds.
  std::vector<std::string> texts = source == 0 ? w.strQorMsg : w.strUserMsg;
  texts.resize(MessageTables::kMessageEntries);
  const int64_t deviceID = LeadingInteger(Mid(in.Next(), 9));
  const auto registerID = static_cast<int64_t>(Window1State::StringValue(Mid(in.Next(), 18)));
  int64_t count = 0;
  while (!in.AtEnd()) {
    const std::string line = in.Next();
    const int64_t comma = InStr(line, ",");
    const std::string valueText = comma == 0 ? line : Left(line, comma - 1);
    const std::string text = Trim(ReplaceAll(comma == 0 ? line : Mid(line, comma + 1), "\"", ""));
    const uint64_t value = Window1State::StringValue(valueText);
    // A value listed twice keeps its last text but counts twice.
    if (value < MessageTables::kMessageEntries) texts[static_cast<size_t>(value)] = text;
    ++count;
  }

  (source == 0 ? w.strQorMsg : w.strUserMsg) = std::move(texts);
  const auto index = static_cast<size_t>(source);
  for (std::vector<int64_t>* list : {&w.iMsgDevID, &w.iMsgRegID, &w.iNbrMsg}) {
    if (list->size() <= index) list->resize(3, 0);
  }
  w.iMsgDevID[index] = deviceID;
  w.iMsgRegID[index] = registerID;
  w.iNbrMsg[index] = count;
  return FileResult::kOk;
}

void LoadSupportFiles(MessageTables& w) {
  if (!w.fileQorMsg.empty()) LoadMessageFile(w, w.fileQorMsg, 0);
  if (!w.fileUserMsg.empty()) LoadMessageFile(w, w.fileUserMsg, 1);
}

}  // namespace corvalis
