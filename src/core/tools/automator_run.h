// The automator run: every event-list, XML-script and stream-library template
// of the template folder is copied into the target folder with the automator
// tags replaced line by line; each copied event list is read into a project of
// its own, expanded and written as its XML script beside it; and the index
// "Automator.xmp" lists the XML scripts of the target folder as a grid of
// cells. The run works on a snapshot taken when it starts (AutomatorJob): it
// never touches the program state, and reports through posted keys.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "core/fileio/file_result.h"
#include "core/model/session.h"

namespace corvalis {

class Task;

using AutomatorTable = std::array<std::array<std::string, 3>, 51>;

// Name of the index file in the target folder.
inline constexpr char kAutomatorIndexName[] = "Automator.xmp";

// The refusal of a run whose template and target folder are one folder.
inline constexpr char kAutomatorSameFolderText[] =
    "Error: The targets directory must be different from the Prototypes directory";

// Keys that a run posts, each with a std::string value.
inline constexpr char kAutomatorStatusKey[] = "Status";        // the new text of the status label
inline constexpr char kAutomatorRecentKey[] = "RecentFile";    // native path of a copy read as an event list
inline constexpr char kAutomatorFailureKey[] = "Failure";      // what stopped the run, for a message box
inline constexpr char kAutomatorLeftOutKey[] = "IndexLeftOut";  // names the index could not hold, one a line

// Everything a run reads, taken when it starts.
struct AutomatorJob {
  AutomatorTable table{};
  std::filesystem::path templateDir;
  std::filesystem::path targetDir;
  // Items of the template folder that the pass visits at most.
  int64_t itemCount = 0;
  // The XML step and the index.
  bool generateXML = false;
  // The project each copy is read into (a new, empty event list with the
  // program's settings, the automator table and replace flag, the templates).
  Session basis;
  // For the XML writer.
  std::string decimalSeparator;
  std::filesystem::path programFolder;
};

// A job from the program state `live` (only read): its automator table,
// folders, recorded item count and replace flag, and a basis project that is
// `live` reset to a new event list.
std::shared_ptr<AutomatorJob> MakeAutomatorJob(const Session& live, bool generateXML,
                                               const std::string& decimalSeparator,
                                               const std::filesystem::path& programFolder);

enum class AutomatorEnd {
  kNotStarted,   // a folder is not set: nothing read or written, nothing posted
  kSameFolder,   // template and target folder are one folder: nothing written, the refusal posted
                 // under kAutomatorFailureKey
  kCompleted,    // the final status was posted
  kFailed,       // a read or write failure stopped the run (posted under kAutomatorFailureKey)
  kStopped,      // a stop request ended the run between two files
};

struct AutomatorOutcome {
  AutomatorEnd end = AutomatorEnd::kNotStarted;
  int64_t visited = 0;  // template folder items visited, skipped ones included
  std::string failure;
};

using AutomatorPost = std::function<void(const std::string& key, const std::any& value)>;

// The whole run. A template that is not a plain file (a named pipe, a
// device: links are followed) is not opened; like a file that cannot be
// read, it ends the run with "Error: cannot read " and its name. Status texts in order: "i : name" for each cloned template
// (" - not an event list, no XML script" added when the reader refused the
// copy), "Generating Automator.xmp..." before the index, and finally the
// number of visited items and " files processed".
AutomatorOutcome RunAutomator(const AutomatorJob& job, const AutomatorPost& post, std::stop_token stop = {});

// Sets task.OnRun to the run of `job`, posting each key as a dictionary of
// that one key. The job must outlive the run.
void PrepareAutomatorTask(Task& task, const std::shared_ptr<AutomatorJob>& job);

// ---- The steps, each usable on its own ----

// True when the upper-cased name holds ".LST", ".XML" or ".SLB" anywhere.
bool IsAutomatorTemplateName(const std::string& name);

// True for a plain item name: not empty, not "." or "..", no separator and no root.
bool IsPlainItemName(const std::string& name);

// The copy's text: the template's lines (split at CR LF, CR or LF) with the
// tags replaced, each followed by CR LF. An empty template gives an empty text.
std::string CloneTemplateText(const std::string& templateBytes, const AutomatorTable& table);

// Name of the XML script of a copy: a final ".lst" (any case) replaced by
// ".xml"; empty when the name does not end in ".lst".
std::string AutomatorXmlName(const std::string& copyName);

// The items of a folder (files, folders, links alike) sorted by name; empty
// when it cannot be listed.
std::vector<std::string> FolderItemNames(const std::filesystem::path& folder);

// The index text for the target folder `targetDir` holding the items
// `itemNames` (in listing order; an old index among them counts as an item).
// Names that hold a double quote, or whose path does, are left out and
// returned in `leftOut`.
std::string AutomatorIndexText(const std::filesystem::path& targetDir, const std::vector<std::string>& itemNames,
                               std::vector<std::string>* leftOut = nullptr);

}  // namespace corvalis
