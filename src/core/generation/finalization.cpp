/*
 * Runs the finalization on a snapshot and hands its results to the live state. RunFinalize expands
 * the event list, passes over the script and has the XML generated, then makes or keeps a bit
 * image for each stream row whose first channel has a BRA feed; the command file comes last, only
 * when all before it succeeded. A failed row is noted in the outcome and the run goes on, while
 * CheckStop turns a stop request into a TaskKilled exception. The rows share the BRA state in
 * Module1, so one row has to be finished before the next starts.
 */
#include "core/generation/finalization.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/bra/bra_blocks.h"
#include "core/bra/bra_image.h"
#include "core/bra/bra_packets.h"
#include "core/fileio/file_replace.h"
#include "core/files/work_folder.h"
#include "core/events/feed_text.h"
#include "core/generation/hand_over.h"
#include "core/generation/script_expansion.h"
#include "core/events/stream_reference.h"
#include "core/model/content.h"
#include "core/model/stream.h"
#include "core/model/task.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

void CheckStop(const std::stop_token& stop) {
  if (stop.stop_requested()) throw TaskKilled();
}

// Sets the frame geometry of the BRA stream into module1 (rows, columns,
// frames of one slot pattern, the slot descriptors of those frames). False
// when the stream has no usable pattern.
bool SetBraGeometry(Module1Module& module1, const StreamCollection& set, Stream& stream,
                    const std::stop_token& stop) {
  const int64_t rows = Module1Module::GetRows(set.iFrameRows);
  const int64_t cols = Module1Module::GetColumns(set.iFrameColumns);
  const int64_t slots = rows * cols;
  const int64_t interval = stream.iSampleInterval;
  if (slots <= 0 || interval <= 0) return false;
  const int64_t divisor = Module1Module::PGCD(slots, interval);
  if (divisor <= 0) return false;
  // The smallest whole number of frames that also holds a whole number of intervals: 96 slots and
  // an interval of 64 have the divisor 32, so 64 / 32 = 2 frames, which are 192 slots or three
  // intervals.
  const int64_t frames = interval / divisor;
  if (frames * slots > kMaxCapacitySlots) return false;
  // The last point to stop or refuse before module1 changes. The four fields below belong
  // together, as iFrameBits holds frames x rows x cols slots.
  CheckStop(stop);
  module1.iFrameRows = rows;
  module1.iFrameCols = cols;
  module1.iMaxNbFrames = frames;
  module1.iFrameBits.assign(static_cast<size_t>(frames * slots), 0);
  stream.BuildChannel(module1.iFrameBits, cols, frames * rows);
  return true;
}

// The library stream a stream name names, or null.
std::shared_ptr<Stream> LibraryStream(const Module1Module& module1, const std::string& name,
                                      std::shared_ptr<StreamCollection>& set) {
  // A name has to begin with A to D before it is resolved at all. The set index is checked by
  // at(), whose out_of_range ends as null just like an unresolved name.
  if (name.empty() || name[0] < 'A' || name[0] > 'D') return nullptr;
  try {
    const StreamReference reference = ResolveStreamStrict(module1, name);
    if (reference.unresolved) return nullptr;
    set = module1.Streams.at(static_cast<size_t>(reference.set));
    return ReferencedStream(module1, reference);
  } catch (const std::out_of_range&) {
    return nullptr;
  }
}

// A digest of a bit image: its file name and its bytes. An image kept from an
// earlier run must be the one that the row's feed and stream make now, byte
// for byte, at the same place; what changes no byte (the stream's description,
// a setting of the stream that places no slot) keeps it.
uint64_t BraImageDigest(const std::string& file, const std::string& bytes) {
  // std::hash promises equal results only within one execution of the program, so digests can be
  // compared only there. The mix below is not symmetric: name and content play different parts in
  // it.
  const uint64_t name = std::hash<std::string_view>{}(file);
  const uint64_t content = std::hash<std::string_view>{}(bytes);
  return name ^ (content + 0x9E3779B97F4A7C15ull + (name << 6) + (name >> 2));
}

}  // namespace

std::string BraFeedBeyondFirstChannel(const Content& row, int64_t rowIndex) {
  // Parameter 0 is the stream name and parameter 2 the feed of channel 1, so index 3 is channel 2.
  // The smaller of the stated count and the list's real length bounds the walk.
  const int64_t last =
      std::min<int64_t>(row.ParameterCount, static_cast<int64_t>(row.ParameterValue.size())) - 1;
  for (int64_t index = 3; index <= last; ++index) {
    if (ParseFeedText(row.ParameterValue[static_cast<size_t>(index)]).kind != FeedKind::Bra) continue;
    const long long channel = index - 1;
    return Fmt(
        "the stream row %lld (%s) has a BRA feed on channel %lld (Ch%lld): only the first channel of a "
        "stream carries a BRA transaction, so no bit image is written for it",
        static_cast<long long>(rowIndex), row.ParameterValue[0].c_str(), channel, channel);
  }
  return {};
}

std::filesystem::path DefaultScriptFile(const std::filesystem::path& home) {
  return HandOverFile(home, "default.xml");
}

std::filesystem::path CommandFile(const std::filesystem::path& home) {
  return HandOverFile(home, "__cmd.txt");
}

std::string LoadCommandText(const std::filesystem::path& defaultScript) {
  std::filesystem::path native = defaultScript;
  native.make_preferred();
  return "LoadXML,020," + native.string();
}

FinalizeOutcome RunFinalize(Session& s, const FinalizeSettings& settings, const ProgressPost& post,
                            std::stop_token stop, std::atomic<int64_t>* progress) {
  MessagesModule& messages = s.Messages;
  Module1Module& module1 = s.Module1;
  Window1State& w = s.Window1;
  FinalizeOutcome outcome;
  // Every value other than kTargetView counts as sending.
  outcome.target = w.flgGenerationTarget == kTargetView ? kTargetView : kTargetSendToGenerator;
  const bool sending = outcome.target == kTargetSendToGenerator;
  const std::filesystem::path defaultScript = DefaultScriptFile(settings.home);

  // Expansion and its passes; an event list that cannot be expanded stops the
  // XML script as its writer stops, and the BRA rows still follow.
  std::string xmlFailure;
  const bool expanded = ExpandForXml(s, stop);
  CheckStop(stop);
  if (expanded) {
    post("EventListOK", int64_t{0});
    // The order matters: InsertPing copies the shape of an earlier Frame Start, which
    // AnalyzeScript has to have set, and the XML is generated from the script as the last pass
    // leaves it.
    AnalyzeScript(s);
    SetSSP(s);
    if (w.iInsertPing != 0) InsertPing(s);
    CheckStop(stop);

    // The XML script.
    XmlOptions xml;
    xml.decimalSeparator = settings.decimalSeparator;
    xml.programFolder = settings.programFolder;
    xml.stop = stop;
    xml.progress = progress;
    xml.failure = &xmlFailure;
    outcome.xmlResult = GenerateXML(s, sending ? defaultScript : std::filesystem::path(), xml);
  } else {
    outcome.xmlResult = kXmlCommandSection;
    xmlFailure = w.strXMLFailure;
  }
  if (outcome.xmlResult == kXmlOk) {
    post("XMLScriptOK", int64_t{0});
  } else {
    outcome.failure = "XML script: " + xmlFailure;
    post("XMLScriptError", xmlFailure);
  }

  // The BRA bit images.
  for (size_t i = 0; i < messages.ChannelContent.size(); ++i) {
    CheckStop(stop);
    const std::shared_ptr<Content> row = messages.ChannelContent[i];
    if (!row || row->ParameterCount <= 2) continue;
    // Such a feed fails the row but does not skip it: a BRA feed on the first channel is still
    // counted and built below.
    const std::string laterFeed = BraFeedBeyondFirstChannel(*row, static_cast<int64_t>(i));
    if (!laterFeed.empty()) {
      post("BRA_FeedError", laterFeed);
      outcome.braFailed = true;
      if (outcome.failure.empty()) outcome.failure = laterFeed;
    }
    const FeedText feed = ParseFeedText(row->ParameterValue[2]);
    if (feed.kind != FeedKind::Bra) continue;

    ++outcome.braTransactions;
    post("BRA_NewTransaction", outcome.braTransactions);
    post("BRA_XMLParsing", feed.path);
    // Keeps the first failure as the text for the user; later ones still set braFailed and post
    // their key.
    const auto fail = [&](const char* key, const std::string& why) {
      post(key, int64_t{0});
      outcome.braFailed = true;
      if (outcome.failure.empty()) outcome.failure = "BRA row " + std::to_string(i) + ": " + why;
    };
    int64_t faultLine = 0;
    const FileResult read = LoadBRAPackets(module1, feed.path, &faultLine);
    if (read != FileResult::kOk) {
      std::string why = "the packet file " + feed.path + " cannot be read";
      if (read == FileResult::kInvalidFormat) {
        why += faultLine > 0 ? Fmt(" (Invalid File Format, line %lld)", static_cast<long long>(faultLine))
                             : std::string(" (Invalid File Format)");
      }
      fail("BRA_XMLParsingError", why);
      continue;
    }
    const std::string name = StreamName(row->ParameterValue[0]);
    post("BRA_BlockGeneration", int64_t{0});
    const int64_t address = GetSlaveAddress(messages, name);
    const BRABuildResult built = BuildBRABlocks(module1, name, static_cast<uint8_t>(address & 0xFF));
    std::shared_ptr<StreamCollection> set;
    // Looked up after the blocks are built but judged first, so a stream outside the library is
    // reported as such whatever BuildBRABlocks returned.
    const std::shared_ptr<Stream> stream = LibraryStream(module1, name, set);
    if (!stream || !set) {
      fail("BRA_StreamError", "the stream " + name + " is not in the library");
      continue;
    }
    if (built == BRABuildResult::kNoBlocksPerRun || built == BRABuildResult::kNoBlockSize ||
        built == BRABuildResult::kInvalidBlockSize || built == BRABuildResult::kTooManyBlocks) {
      fail("BRA_XMLParsingError", "the packets of " + feed.path + " cannot be cut into blocks");
      continue;
    }
    // SetBraGeometry runs only when the blocks were built, since || stops at its first true
    // operand; a failed build leaves the frame geometry as it was.
    if (built != BRABuildResult::kOk || !SetBraGeometry(module1, *set, *stream, stop)) {
      fail("BRA_StreamError", "the stream " + name + " cannot carry the BRA blocks");
      continue;
    }
    const std::string image = BraImagePath(feed.path, name);
    std::string bytes;
    // The image is made in memory even when the file on disk may stay, because the digest is taken
    // from its bytes.
    const FileResult made = BuildBRAImage(module1, bytes);
    const uint64_t digest = BraImageDigest(image, bytes);
    // The image written before stays (with the edits the BRA Blocks page may
    // have written into it) while it is on disk and would be written the same.
    std::error_code missing;
    // This form of exists reports an error through its second argument; it then returns false and
    // the file is written again.
    if (made == FileResult::kOk && row->flgFileIsGenerated != 0 && row->braImageDigest == digest &&
        std::filesystem::exists(image, missing))
      continue;

    post("BRA_FileGeneration", image);
    // Dropped before the write, so that a failed write leaves no digest that a later run could
    // match.
    row->braImageDigest.reset();
    if ((made == FileResult::kOk ? ReplaceFile(image, bytes) : made) == FileResult::kOk) {
      row->flgFileIsGenerated = 1;
      row->braImageDigest = digest;
    } else {
      row->flgFileIsGenerated = 0;
      fail("BRA_FileGenerationError", "the bit image " + image + " cannot be written");
    }
  }

  // Every row has been tried by now; one failure anywhere keeps the command file from being
  // written.
  if (outcome.xmlResult != kXmlOk || outcome.braFailed) return outcome;
  post("BRATransactionOK", int64_t{0});

  if (sending) {
    outcome.commandFileResult = WriteCommandFile(w, settings.home);
    if (outcome.commandFileResult != FileResult::kOk) {
      post("CommandFileError", ResultCode(outcome.commandFileResult));
      outcome.failure = "the command file " + CommandFile(settings.home).string() + " cannot be written";
      return outcome;
    }
  }
  post("TaskOver", int64_t{0});
  if (outcome.braTransactions > 0 && settings.pause.count() > 0) Task::Sleep(stop, settings.pause);
  post("CloseFinalize", int64_t{0});
  if (!sending) post("OpenScriptView", int64_t{0});
  outcome.succeeded = true;
  return outcome;
}

void PrepareFinalizeTask(Task& task, const std::shared_ptr<FinalizeJob>& job) {
  // The lambda shares ownership of the job but only refers to the task. When RunFinalize throws,
  // job->outcome keeps its earlier value, by default one with succeeded false.
  task.OnRun = [&task, job](std::stop_token stop) {
    const ProgressPost post = [&task](const std::string& key, const std::any& value) {
      task.UpdateUI(Dictionary{{key, value}});
    };
    job->outcome = RunFinalize(job->snapshot, job->settings, post, stop, &job->progress);
  };
}

void ApplyFinalizeResult(Session& live, Session& snapshot) {
  MessagesModule& liveMessages = live.Messages;
  MessagesModule& doneMessages = snapshot.Messages;
  liveMessages.SetScript(std::move(doneMessages.ScriptList));
  // A moved-from member has no promised content, so the snapshot's script is cleared explicitly.
  doneMessages.ClearScript();
  live.Window1.strXML = snapshot.Window1.strXML;
  live.Window1.strXMLFailure = snapshot.Window1.strXMLFailure;
  live.Window1.CmdFolderItem = snapshot.Window1.CmdFolderItem;
  // The live list may have gained or lost rows while the run worked on its snapshot; rows past the
  // shorter list keep their values.
  const size_t rows = std::min(liveMessages.ChannelContent.size(), doneMessages.ChannelContent.size());
  for (size_t i = 0; i < rows; ++i) {
    const auto& to = liveMessages.ChannelContent[i];
    const auto& from = doneMessages.ChannelContent[i];
    if (!to || !from) continue;
    to->N = from->N;
    to->M = from->M;
    to->flgFileIsGenerated = from->flgFileIsGenerated;
    to->braImageDigest = from->braImageDigest;
  }
  Module1Module& liveModule = live.Module1;
  const Module1Module& doneModule = snapshot.Module1;
  liveModule.BRAPacket = doneModule.BRAPacket;
  liveModule.BRABlocks = doneModule.BRABlocks;
  liveModule.iCapacity = doneModule.iCapacity;
  // Bits, rows, columns and frame count describe one pattern and have to be taken over together.
  liveModule.iFrameBits = doneModule.iFrameBits;
  liveModule.iFrameRows = doneModule.iFrameRows;
  liveModule.iFrameCols = doneModule.iFrameCols;
  liveModule.iMaxNbFrames = doneModule.iMaxNbFrames;
  liveModule.strDecimalSeparator = doneModule.strDecimalSeparator;
}

}  // namespace corvalis
