// The finalization run: the event list expanded into the script, the
// frame-shape, sync-point and PING passes, the XML script, the BRA bit image
// of every BRA row of the generator stream list, and the hand-over, either to
// the finalize-script window or to the traffic-generator software through
// "default.xml" and "__cmd.txt" in the work folder's tmp. The run works on a
// snapshot of the program state and reports its steps as progress keys.
#pragma once

#include <any>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "core/fileio/file_result.h"
#include "core/generation/xml_writer.h"
#include "core/model/session.h"

namespace corvalis {

class Task;

// Hand-over targets (Window1.flgGenerationTarget).
inline constexpr int64_t kTargetSendToGenerator = 0;
inline constexpr int64_t kTargetView = 1;

struct FinalizeSettings {
  // Home folder of the work folder "<home>/Qor/DododOzer".
  std::filesystem::path home;
  // Decimal separator and program folder for the XML script writer.
  std::string decimalSeparator;
  std::filesystem::path programFolder;
  // How long the progress stays up after a run that met BRA rows.
  std::chrono::milliseconds pause{2000};
};

// What a run leaves besides the snapshot it changed.
struct FinalizeOutcome {
  bool succeeded = false;
  int64_t target = kTargetSendToGenerator;
  int64_t xmlResult = 0;
  int64_t braTransactions = 0;  // BRA rows met
  bool braFailed = false;       // some BRA row failed
  FileResult commandFileResult = FileResult::kOk;
  std::string failure;  // what went wrong, for the user
};

// One progress key and its value (int64_t or std::string).
using ProgressPost = std::function<void(const std::string& key, const std::any& value)>;

// Runs the whole chain on `s` (a snapshot). The target is read once, at the
// start. Keys in their order: "EventListOK" (only when the event list was
// expanded; a list whose frames no script can hold gives the XML result
// kXmlCommandSection instead), "XMLScriptOK" (only when the XML script was
// built and written) or "XMLScriptError" (why it was not), per BRA row "BRA_NewTransaction" (its
// number), "BRA_XMLParsing" (the packet path) and the row's steps and errors
// ("BRA_FeedError", with the text of BraFeedBeyondFirstChannel, comes before
// them for a row with a BRA feed on a later channel; it fails the row),
// then, only when the XML step and every BRA row succeeded,
// "BRATransactionOK", the command file (sending only; "CommandFileError"
// with the result code when it cannot be written, which ends the run),
// "TaskOver", "CloseFinalize" and, when viewing, "OpenScriptView".
// `progress` receives the index of the script entry being written.
FinalizeOutcome RunFinalize(Session& s, const FinalizeSettings& settings, const ProgressPost& post,
                            std::stop_token stop = {}, std::atomic<int64_t>* progress = nullptr);

// Why the generator stream row `row` (index `rowIndex` of the stream list)
// cannot be played: a channel after its first has a BRA feed. A BRA bit image
// fills every slot of its stream and is made for the first channel's feed
// only, so such a feed would name an image that no build writes. Empty when
// no later channel has one.
std::string BraFeedBeyondFirstChannel(const Content& row, int64_t rowIndex);

// The default script file and the command file of the hand-over.
std::filesystem::path DefaultScriptFile(const std::filesystem::path& home);
std::filesystem::path CommandFile(const std::filesystem::path& home);
// "LoadXML,020," followed by the native path of the default script file.
std::string LoadCommandText(const std::filesystem::path& defaultScript);

// A finalization on a worker task: the job owns the snapshot; once the task
// has finished, ApplyFinalizeResult hands its results to the live state on
// the owner's thread. The run changes no event record, so the snapshot
// shares them with the live state (SnapshotSharingEvents) and costs little
// more than the list of their pointers.
struct FinalizeJob {
  Session snapshot;
  FinalizeSettings settings;
  FinalizeOutcome outcome;
  std::atomic<int64_t> progress{0};
};

// Sets task.OnRun to the run of `job` on the task's thread, posting each
// key through task.UpdateUI as a dictionary of that one key. The job must
// outlive the task's run.
void PrepareFinalizeTask(Task& task, const std::shared_ptr<FinalizeJob>& job);

// Hands what the run produced from the snapshot to the live state: the
// script (moved, the snapshot keeps none), the XML text, the N/M ratios and
// BRA flags of the stream rows (rows matched by position), the BRA packets,
// blocks and frame geometry and the command file reference.
void ApplyFinalizeResult(Session& live, Session& snapshot);

}  // namespace corvalis
