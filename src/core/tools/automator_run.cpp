/*
 * Turns a folder of templates into a folder of finished copies, with optional XML scripts and an
 * index of them. MakeAutomatorJob freezes the inputs, PrepareAutomatorTask binds them to a task,
 * and RunAutomator walks the sorted template names, finishing one item before it starts the next.
 * The index comes last because it is built from a fresh listing of the target folder, so scripts
 * already there from before are listed too. Progress leaves through the post callback, while the
 * returned outcome tells how the run ended.
 */
#include "core/tools/automator_run.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "core/files/event_list_reader.h"
#include "core/fileio/file_replace.h"
#include "core/files/startup.h"
#include "core/generation/script_expansion.h"
#include "core/generation/xml_writer.h"
#include "core/model/task.h"
#include "core/model/text.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

std::string NativePath(const fs::path& path) {
  fs::path native = path;
  native.make_preferred();
  return native.string();
}

// True when `a` and `b` name one folder (also through different spellings or links).
bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec) && !ec) return true;
  // equivalent() gives an error when a path does not exist. weakly_canonical resolves the part
  // that does, so a folder still to be created can be compared: /a/x/../new and /a/new both become
  // /a/new.
  const fs::path ca = fs::weakly_canonical(a, ec);
  if (ec) return a.lexically_normal() == b.lexically_normal();
  const fs::path cb = fs::weakly_canonical(b, ec);
  if (ec) return false;
  return ca == cb;
}

// A target entry that is a link is never written.
bool IsLink(const fs::path& path) {
  std::error_code ec;
  // symlink_status looks at the entry itself, so a dangling link counts as a link too. A name that
  // does not exist yet is no link and may be written.
  return fs::is_symlink(fs::symlink_status(path, ec));
}

// Plain files only (links followed): a named pipe, a device or a socket would
// hold the run in its open or its read, beyond the reach of a stop request.
bool ReadWholeFile(const fs::path& file, std::string& bytes) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// One cell line of the index.
void AppendCell(std::string& out, int64_t row, int64_t column, const std::string& label, const std::string& path) {
  // Label and path go in unescaped, so the caller has to keep double quotes out of both. Row 0,
  // column 3 starts the line with 0,3, and the two quoted texts follow.
  out += std::to_string(row);
  out += ',';
  out += std::to_string(column);
  out += ",\"";
  out += label;
  out += "\",\"";
  out += path;
  out += "\",255,255,255\r\n";
}

struct IndexScript {
  std::string label;
  std::string path;
};

// Scripts whose upper-cased names differ only in their digits: TEST01.XML and TEST02.XML share the
// key TEST. Members keep the order of the listing.
struct IndexGroup {
  std::string key;
  std::vector<IndexScript> members;
};

constexpr int64_t kGroupColumns = 26;
constexpr int64_t kGridColumns = 20;

}  // namespace

std::shared_ptr<AutomatorJob> MakeAutomatorJob(const Session& live, bool generateXML,
                                               const std::string& decimalSeparator,
                                               const fs::path& programFolder) {
  auto job = std::make_shared<AutomatorJob>();
  const Module1Module& module1 = live.Module1;
  job->table = module1.strAutomator;
  job->templateDir = module1.TemplateDir;
  job->targetDir = module1.TargetDir;
  job->itemCount = module1.TemplateDirItemCount;
  job->generateXML = generateXML;
  job->basis = DeepCopy(live);
  // The reset works on the deep copy, so the live project keeps its events.
  NewEventList(job->basis);
  job->decimalSeparator = decimalSeparator;
  job->programFolder = programFolder;
  return job;
}

// InStr counts positions from 1 and gives 0 for no match. A name such as a.lst.bak passes and is
// cloned, but gets no XML script because AutomatorXmlName looks at the ending only.
bool IsAutomatorTemplateName(const std::string& name) {
  const std::string upper = Upper(name);
  return InStr(upper, ".LST") > 0 || InStr(upper, ".XML") > 0 || InStr(upper, ".SLB") > 0;
}

bool IsPlainItemName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Both separators are refused on every platform, although a backslash is legal in a POSIX file
  // name.
  if (name.find_first_of("/\\") != std::string::npos) return false;
  // The system's file calls end a path at a NUL, so such a name would reach a different file.
  if (name.find('\0') != std::string::npos) return false;
  // Catches what has no separator but still is not relative to the folder, such as the drive
  // prefix in C:x on Windows.
  const fs::path path(name);
  return !path.has_root_path() && path.filename() == path;
}

std::string CloneTemplateText(const std::string& templateBytes, const AutomatorTable& table) {
  std::string out;
  out.reserve(templateBytes.size() + templateBytes.size() / 16);
  size_t start = 0;
  const size_t size = templateBytes.size();
  while (start < size) {
    size_t end = templateBytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = size;
    out += ReplaceAutomatorTags(templateBytes.substr(start, end - start), table);
    out += "\r\n";
    // CR LF counts as one line end. The text a CR LF b LF LF c gives the lines a, b, an empty one
    // and c; without this step the LF would add an empty line after a. Tags are replaced within
    // one line, so a tag broken over two lines is not seen whole.
    if (end < size && templateBytes[end] == '\r' && end + 1 < size && templateBytes[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return out;
}

std::string AutomatorXmlName(const std::string& copyName) {
  if (copyName.size() < 4 || Upper(Right(copyName, 4)) != ".LST") return {};
  return Left(copyName, static_cast<int64_t>(copyName.size()) - 4) + ".xml";
}

std::vector<std::string> FolderItemNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  // Directory order is unspecified. Sorting fixes which items a limited run visits and the order
  // of groups and cells in the index. The comparison is by character code, so B.lst comes before
  // a.lst.
  std::sort(names.begin(), names.end());
  return names;
}

std::string AutomatorIndexText(const fs::path& targetDir, const std::vector<std::string>& itemNames,
                               std::vector<std::string>* leftOut) {
  const int64_t itemCount = static_cast<int64_t>(itemNames.size());
  std::vector<IndexGroup> groups;
  std::vector<IndexScript> scripts;
  for (const std::string& name : itemNames) {
    const std::string upper = Upper(name);
    // A name that begins with ".XML" is no script.
    if (InStr(2, upper, ".XML") == 0) continue;
    // The label is upper case, but the path keeps the name's own case, as file systems may tell
    // the two apart.
    IndexScript script{Replace(upper, ".XML", ""), NativePath(targetDir / name)};
    // The format has no escape for a double quote.
    if (script.path.find('"') != std::string::npos) {
      if (leftOut) leftOut->push_back(name);
      continue;
    }
    std::string key;
    for (char c : upper)
      if (c < '0' || c > '9') key += c;
    key = Replace(key, ".XML", "");
    // A linear search over a vector keeps the groups in the order in which their first script
    // appears.
    auto group = std::find_if(groups.begin(), groups.end(), [&](const IndexGroup& g) { return g.key == key; });
    if (group == groups.end()) {
      groups.push_back(IndexGroup{key, {}});
      // push_back may move the vector's storage, so the iterator is taken again.
      group = std::prev(groups.end());
    }
    // The copy into the group has to come before the move below, which empties script.
    group->members.push_back(script);
    scripts.push_back(std::move(script));
  }

  // The test below counts all items of the folder, not just scripts: 30 items in 2 groups give 2.5
  // > 2 and are grouped, while 24 give 2.0 and take the plain grid. Items without any script give
  // a grouped header with 0 rows and no cells.
  const int64_t groupCount = static_cast<int64_t>(groups.size());
  const std::string header = "\"" + NativePath(targetDir / kAutomatorIndexName) + "\",";
  std::string out;
  // Grouped when the folder holds more than 12 items per group.
  if (static_cast<double>(itemCount) / 12.0 > static_cast<double>(groupCount)) {
    // A group of more than 26 scripts goes on in the next row.
    int64_t rows = 0;
    for (const IndexGroup& g : groups)
      rows += std::max<int64_t>(1, (static_cast<int64_t>(g.members.size()) + kGroupColumns - 1) / kGroupColumns);
    out += header + std::to_string(rows) + ",25,20,100\r\n";
    int64_t row = 0;
    for (const IndexGroup& g : groups) {
      const int64_t members = static_cast<int64_t>(g.members.size());
      const int64_t groupRows = std::max<int64_t>(1, (members + kGroupColumns - 1) / kGroupColumns);
      for (int64_t r = 0; r < groupRows; ++r, ++row) {
        for (int64_t c = 0; c < kGroupColumns; ++c) {
          // r restarts for each group while row runs on through the whole index. With 27 members,
          // member 26 lands in column 0 of the group's second row, and the other 25 cells there
          // are blank.
          const int64_t m = r * kGroupColumns + c;
          if (m < members)
            AppendCell(out, row, c, g.members[static_cast<size_t>(m)].label, g.members[static_cast<size_t>(m)].path);
          else
            AppendCell(out, row, c, "", "");
        }
      }
    }
    return out;
  }
  // There is at least one row, and an exact multiple of 20 is followed by a blank one: 45 scripts
  // give 3 rows, 40 give 3 as well.
  const int64_t rows = static_cast<int64_t>(scripts.size()) / kGridColumns + 1;
  out += header + std::to_string(rows) + ",20,20,100\r\n";
  int64_t n = 0;
  for (const IndexScript& script : scripts) {
    AppendCell(out, n / kGridColumns, n % kGridColumns, script.label, script.path);
    ++n;
  }
  // n goes on from the last script, so 45 scripts leave cells 45 to 59 to be filled blank.
  for (; n < rows * kGridColumns; ++n) AppendCell(out, n / kGridColumns, n % kGridColumns, "", "");
  return out;
}

AutomatorOutcome RunAutomator(const AutomatorJob& job, const AutomatorPost& post, std::stop_token stop) {
  AutomatorOutcome outcome;
  if (job.templateDir.empty() || job.targetDir.empty()) return outcome;
  if (SameFolder(job.templateDir, job.targetDir)) {
    outcome.end = AutomatorEnd::kSameFolder;
    post(kAutomatorFailureKey, std::any(std::string(kAutomatorSameFolderText)));
    return outcome;
  }
  auto status = [&](const std::string& text) { post(kAutomatorStatusKey, std::any(text)); };
  // Returns the outcome so that a caller can report and leave in one statement; visited still
  // holds the number of the item that failed.
  auto fail = [&](const std::string& text) {
    outcome.end = AutomatorEnd::kFailed;
    outcome.failure = text;
    status(text);
    post(kAutomatorFailureKey, std::any(text));
    return outcome;
  };
  // Writes one file of the target folder under a plain listed name.
  auto writeTarget = [&](const std::string& name, const std::string& bytes) -> bool {
    if (!IsPlainItemName(name)) return false;
    const fs::path target = job.targetDir / name;
    if (IsLink(target)) return false;
    return ReplaceFile(target, bytes) == FileResult::kOk;
  };

  const std::vector<std::string> items = FolderItemNames(job.templateDir);
  // The recorded count may no longer match the folder: 10 recorded with 7 present visits 7, 5
  // recorded visits the first 5 by name, and a negative count visits none.
  const int64_t visit = std::clamp<int64_t>(job.itemCount, 0, static_cast<int64_t>(items.size()));
  for (int64_t i = 1; i <= visit; ++i) {
    if (stop.stop_requested()) {
      outcome.end = AutomatorEnd::kStopped;
      return outcome;
    }
    outcome.visited = i;
    const std::string& name = items[static_cast<size_t>(i - 1)];
    const fs::path source = job.templateDir / name;
    std::error_code ec;
    // A folder can carry a template-like name such as old.lst, so the name alone does not decide.
    if (fs::is_directory(source, ec) || !IsAutomatorTemplateName(name)) continue;
    const std::string item = std::to_string(i) + " : " + name;
    status(item);
    std::string bytes;
    if (!ReadWholeFile(source, bytes)) return fail("Error: cannot read " + name);
    if (!writeTarget(name, CloneTemplateText(bytes, job.table))) return fail("Error: cannot write " + name);

    const std::string xmlName = AutomatorXmlName(name);
    if (!job.generateXML || xmlName.empty()) continue;
    const fs::path copy = job.targetDir / name;
    // Reads the copy, not the template, so the event list is parsed with its tags already
    // replaced. The project belongs to this item alone, and job.basis stays unchanged for the next
    // one.
    StagedEventList staged = LoadStagedEventList(job.basis, copy);
    // Not a failure of the run: the copy stays in the target folder and the loop goes on.
    if (staged.result.code != FileResult::kOk) {
      status(item + " - not an event list, no XML script");
      continue;
    }
    post(kAutomatorRecentKey, std::any(NativePath(copy)));
    Session& project = staged.project;
    const bool expanded = ExpandForXml(project);
    if (expanded) AnalyzeScript(project);
    const fs::path xmlPath = job.targetDir / xmlName;
    // GenerateXML is handed the path directly and does not pass through writeTarget, so the same
    // name and link checks are made here first.
    if (!IsPlainItemName(xmlName) || IsLink(xmlPath)) return fail("Error: cannot write " + xmlName);
    XmlOptions options;
    options.decimalSeparator = job.decimalSeparator;
    options.programFolder = job.programFolder;
    options.stop = stop;
    // A failed expansion skips the writer and takes an error code other than kXmlFileError, which
    // leads to the "cannot build" message below.
    const int64_t built = expanded ? GenerateXML(project, xmlPath, options) : kXmlCommandSection;
    if (built != kXmlOk) {
      // The writer holds the same stop token, so a result other than kXmlOk after a stop request
      // ends the run as stopped, without a failure message.
      if (stop.stop_requested()) {
        outcome.end = AutomatorEnd::kStopped;
        return outcome;
      }
      if (built == kXmlFileError) return fail("Error: cannot write " + xmlName);
      return fail("Error: cannot build " + xmlName + ": " + project.Window1.strXMLFailure);
    }
  }

  if (job.generateXML) {
    if (stop.stop_requested()) {
      outcome.end = AutomatorEnd::kStopped;
      return outcome;
    }
    status("Generating Automator.xmp...");
    std::vector<std::string> leftOut;
    const std::string index = AutomatorIndexText(job.targetDir, FolderItemNames(job.targetDir), &leftOut);
    if (!writeTarget(kAutomatorIndexName, index)) return fail(std::string("Error: cannot write ") + kAutomatorIndexName);
    // Names left out do not fail the run; they are posted once the index has been written.
    if (!leftOut.empty()) {
      std::string names;
      for (const std::string& n : leftOut) names += n + "\n";
      post(kAutomatorLeftOutKey, std::any(names));
    }
  }
  outcome.visited = visit;
  status(std::to_string(outcome.visited) + " files processed");
  outcome.end = AutomatorEnd::kCompleted;
  return outcome;
}

void PrepareAutomatorTask(Task& task, const std::shared_ptr<AutomatorJob>& job) {
  // The lambda shares ownership of the job but holds the task by reference, so the task must
  // outlive the call. The outcome is dropped: the UI learns of the end through posted keys alone,
  // and a stopped run posts no closing status.
  task.OnRun = [&task, job](std::stop_token stop) {
    RunAutomator(
        *job, [&task](const std::string& key, const std::any& value) { task.UpdateUI({{key, value}}); }, stop);
  };
}

}  // namespace corvalis
