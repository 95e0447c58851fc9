/*
 * Fills the automator table with its built-in tags and moves the table, two flags and two folders
 * between the session and a text file. The file has no keys: an item is known only by its line
 * position, so load and save must go through the same items in the same order. Loading then checks
 * both folders against the disk, while saving writes them as they stand.
 */
#include "core/files/automator_file.h"

#include <array>
#include <string>
#include <system_error>
#include <vector>

#include "core/files/support_text_file.h"
#include "core/model/session.h"
#include "core/model/text.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

struct DefaultTag {
  const char* tag;
  const char* value;
  const char* description;
};

// The position here is the row in the table. Removing an entry without lowering
// kDefaultAutomatorTags would leave null pointers that SetDefaultAutomatorTags assigns to strings.
constexpr std::array<DefaultTag, kDefaultAutomatorTags> kDefaultTags = {{
    {"%DA1", "1", "Device address 1"},
    {"%DA2", "2", "Device address 2"},
    {"%STR1", "A0", "Data Stream 1"},
    {"%STR2", "B0", "Data Stream 2"},
    {"%DP1", "1", "Data Port 1"},
    {"%DP2", "1", "Data Port 2"},
    {"%RA1", "0x00", "Register Address 1"},
    {"%RA2", "0x00", "Register Address 2"},
    {"%RD1", "0x00", "Register Data 1"},
    {"%RD2", "0x00", "Register Data 2"},
    {"%COL1", "0", "Frame columns code 1"},
    {"%ROW1", "0", "Frame row code  1"},
    {"%COL2", "0", "Frame columns code 2"},
    {"%ROW2", "0", "Frame row code  2"},
}};

// Blanks only decide whether there is a folder; a line with other text is used untrimmed.
fs::path FolderOfLine(const std::string& line) {
  if (Trim(line).empty()) return {};
  return fs::path(line);
}

// The single blank keeps the line in place, and FolderOfLine turns it back into no folder.
std::string LineOfFolder(const fs::path& folder) {
  const std::string text = SingleLine(folder.string());
  return text.empty() ? " " : text;
}

bool IsFolder(const fs::path& folder) {
  std::error_code ec;
  return fs::is_directory(folder, ec);
}

// Counts direct entries only, without going into subfolders. An error ends the loop, so a folder
// that cannot be opened gives 0 and a later failure gives the count so far.
int64_t ItemCount(const fs::path& folder) {
  std::error_code ec;
  int64_t count = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++count;
  return count;
}

}  // namespace

void SetDefaultAutomatorTags(Module1Module& module1) {
  for (size_t row = 0; row < kAutomatorRows; ++row) {
    auto& cells = module1.strAutomator[row];
    if (row < kDefaultTags.size()) {
      cells[0] = kDefaultTags[row].tag;
      cells[1] = kDefaultTags[row].value;
      cells[2] = kDefaultTags[row].description;
    } else {
      cells[0].clear();
      cells[1].clear();
      cells[2].clear();
    }
  }
}

// The status is checked before the session is touched, which is why a failed read changes nothing.
FileResult FileDefinitionLoad(Session& s, const fs::path& file) {
  SupportTextFile in(file);
  if (in.Status() == SupportFileStatus::kNotFound) return FileResult::kFileNotFound;
  if (in.Status() != SupportFileStatus::kRead) return FileResult::kInvalidFormat;
  Module1Module& m = s.Module1;
  Window1State& w = s.Window1;

  for (size_t row = 0; row < kAutomatorRows; ++row) {
    for (size_t column = 0; column < 3; ++column) m.strAutomator[row][column] = in.Next();
  }
  // Each item has its own end test, so a file of 154 lines (153 cells and one more) sets the
  // replace flag and leaves the other three items alone.
  if (!in.AtEnd()) w.flgAutomatorReplace = LeadingInteger(in.Next());
  if (!in.AtEnd()) m.TemplateDir = FolderOfLine(in.Next());
  if (!in.AtEnd()) m.TargetDir = FolderOfLine(in.Next());
  if (!in.AtEnd()) w.flgAutomatorXML = LeadingInteger(in.Next());

  // The folder checks also cover a folder kept from before because the file ended early, so a
  // stale one is dropped too.
  if (!m.TemplateDir.empty()) {
    if (IsFolder(m.TemplateDir)) {
      m.TemplateDirItemCount = ItemCount(m.TemplateDir);
    } else {
      m.TemplateDir.clear();
      m.TemplateDirItemCount = 0;
    }
  }
  if (!m.TargetDir.empty() && !IsFolder(m.TargetDir)) m.TargetDir.clear();
  m.flgAutomatorToSave = true;
  return FileResult::kOk;
}

FileResult FileDefinitionSave(const Session& s, const fs::path& file) {
  if (file.empty()) return FileResult::kOk;
  const Module1Module& m = s.Module1;
  const Window1State& w = s.Window1;
  std::vector<std::string> lines;
  // 51 rows of three cells and four more items make 157 lines.
  lines.reserve(kAutomatorRows * 3 + 4);
  for (size_t row = 0; row < kAutomatorRows; ++row) {
    for (size_t column = 0; column < 3; ++column)
      lines.push_back(SingleLine(m.strAutomator[row][column]));
  }
  // These four lines must keep the order in which FileDefinitionLoad takes them.
  lines.push_back(std::to_string(w.flgAutomatorReplace));
  lines.push_back(LineOfFolder(m.TemplateDir));
  lines.push_back(LineOfFolder(m.TargetDir));
  lines.push_back(std::to_string(w.flgAutomatorXML));
  return WriteSupportTextFile(file, lines);
}

}  // namespace corvalis
