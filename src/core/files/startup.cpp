/*
 * Sets up a session when the main window opens, returns it to an empty event list on demand, and
 * writes two work-folder files when the window closes. Opening and a new list end alike: the two
 * port rows are appended, the generator settings take their defaults, and the PCM clock values are
 * derived from the menu positions among those defaults. That order matters, because the derivation
 * reads what the reset has just written. Opening also decides, through Module1.flgAutomatorToSave,
 * whether closing may replace the automator file.
 */
#include "core/files/startup.h"

#include <ctime>
#include <system_error>
#include <utility>
#include <vector>

#include "core/files/automator_file.h"
#include "core/files/config_file.h"
#include "core/files/message_files.h"
#include "core/files/recent_files.h"
#include "core/files/work_folder.h"
#include "core/model/content.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

// Sample rates of the menu in Hz; the bit clock is 64 times the rate.
constexpr std::array<int64_t, kPCMSampleRateItems.size()> kSampleRateHz = {
    12000, 24000,  48000,  96000, 192000, 384000, 8000,  16000,  32000,
    64000, 128000, 256000, 11025, 22050,  44100,  88200, 176400, 352800};
// Same order as kPCMDividerItems, since a menu position indexes both; a change to one list needs
// the same change in the other.
constexpr std::array<int64_t, kPCMDividerItems.size()> kDividers = {1,  2,  3,  4,  6,  8,  12, 16,
                                                                    24, 25, 32, 48, 50, 64, 96, 100};

// The error_code overload keeps a failed query from throwing; such a file then counts as absent.
bool FileExists(const fs::path& file) {
  std::error_code ec;
  return !file.empty() && fs::exists(file, ec);
}

}  // namespace

OpenSequenceResult OpenSequence(Session& s, const StartupPaths& paths) {
  OpenSequenceResult result;
  Window1State& w = s.Window1;
  if (paths.decimalSeparator.empty()) {
    InitSharedState(s);
  } else {
    InitSharedState(s, paths.decimalSeparator);
  }

  const fs::path automatorFile = WorkFolderFile(paths.home, "tmp", kAutomatorFileName);
  const bool automatorFileExists = FileExists(automatorFile);
  // The result starts as kFileNotFound, so an absent file skips the load and still enters the
  // branch for the built-in tags.
  if (automatorFileExists) result.automatorResult = FileDefinitionLoad(s, automatorFile);
  if (result.automatorResult != FileResult::kOk) {
    // The built-in tags stand. A file that exists but cannot be read keeps its
    // content: closing must not replace it by these tags.
    Module1Module& module1 = s.Module1;
    SetDefaultAutomatorTags(module1);
    module1.flgAutomatorToSave = !automatorFileExists;
  }

  result.configResult = ReadConfigFile(w, WorkFolderFile(paths.home, "tmp", kConfigFileName));
  w.fileQorMsg = WorkFolderFile(paths.home, "project", kQorMsgFileName);
  LoadSupportFiles(w);
  w.flgEnableVCD = 0;
  result.recentFilesResult = GetOpenRecent(s.Module1, WorkFolderFile(paths.home, "tmp", kRecentFilesFileName));

  w.dModificationDate = CurrentDateTime();
  w.dCreationDate = CurrentDateTime();

  AddConnectorPortRows(s.Messages);
  // Comes after the configuration file was read, so these defaults win over earlier values of the
  // same fields.
  InitVariables(s);
  DerivePCMClockValues(w);
  return result;
}

void InitVariables(Session& s) {
  Window1State& w = s.Window1;
  w.iSWLevel = 1800;
  w.iGPILevel = 1800;
  w.iExtClockLevel = 3300;
  w.iClkZin = 1;
  w.iBusHold = 1;
  Module1Module& module1 = s.Module1;
  module1.iClockGear = 1;
  w.iClockSource = 0;
  w.iBootRows = 0;
  w.iBootCols = 0;
  w.iBootFrequency = 12288000;
  w.iAuxFreq = 3072000;
  w.iNbrOfIgnoredSyncLoss = 0;
  w.iPllBypass = 0;
  w.iPDMSetup = 0;
  w.iPCMClockMode = 0;
  w.iPCMClockDiv = 3;
  w.iPCMSampleRate = 2;
}

// The range check comes before the cast, since a negative position would turn into a huge index.
// Position 12 gives 11025 * 64 = 705600.
int64_t PCMFreqOfPosition(int64_t position) {
  if (position < 0 || position >= static_cast<int64_t>(kSampleRateHz.size())) return -1;
  return kSampleRateHz[static_cast<size_t>(position)] * 64;
}

int64_t PCMDividerOfPosition(int64_t position) {
  if (position < 0 || position >= static_cast<int64_t>(kDividers.size())) return -1;
  return kDividers[static_cast<size_t>(position)];
}

// A lookup yields -1 for a position outside its menu, and the tests keep that marker out of the
// fields. With positions 2 and 3 from InitVariables, iPCMFreq becomes 48000 * 64 = 3072000 and
// iPCMDivider becomes 4.
void DerivePCMClockValues(GeneratorSettings& w) {
  if (const int64_t freq = PCMFreqOfPosition(w.iPCMSampleRate); freq >= 0) w.iPCMFreq = freq;
  if (const int64_t divider = PCMDividerOfPosition(w.iPCMClockDiv); divider >= 0) w.iPCMDivider = divider;
}

std::shared_ptr<Content> ConnectorPortContent(bool input) {
  auto content = std::make_shared<Content>();
  content->Name = input ? "Set PDM Input Port" : "Set PDM Output Port";
  std::vector<std::pair<std::string, std::string>> parameters = {
      {"Stream Definition (S)", "None"}, {"Data Lane (L)", "0 - Primary Data Lane 0"}};
  for (int k = 1; k <= 8; ++k) {
    const std::string n = std::to_string(k);
    parameters.emplace_back("Channel " + n + " (Ch" + n + ")", "0 - Deactivate");
  }
  // Port k carries the channel pair 2k - 1 and 2k: for k = 3 the input row reads "0 - Ch5=SDI3.A &
  // Ch6=SDI3.B" and the output row "0 - Ch5 & Ch6 DDR".
  for (int k = 1; k <= 4; ++k) {
    const std::string n = std::to_string(k);
    const std::string a = std::to_string(2 * k - 1);
    const std::string b = std::to_string(2 * k);
    if (input) {
      parameters.emplace_back("SDI" + n + " Setup (SDI" + n + ")",
                              "0 - Ch" + a + "=SDI" + n + ".A & Ch" + b + "=SDI" + n + ".B");
    } else {
      parameters.emplace_back("SDO" + n + " Setup (SDO" + n + ")", "0 - Ch" + a + " & Ch" + b + " DDR");
    }
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    content->ParameterName[i] = parameters[i].first;
    content->ParameterValue[i] = parameters[i].second;
    content->ParameterEdit[i] = 1;
  }
  content->ParameterCount = static_cast<int64_t>(parameters.size());
  return content;
}

void AddConnectorPortRows(MessagesModule& messages) {
  messages.AddContent(ConnectorPortContent(true));
  messages.AddContent(ConnectorPortContent(false));
}

void NewEventList(Session& s) {
  // Has to come first: it empties the generator stream list, so port rows added earlier would be
  // lost.
  ResetAllArray(s);
  AddConnectorPortRows(s.Messages);
  InitVariables(s);
  DerivePCMClockValues(s.Window1);
  s.Window1.FileToSave.clear();
  // The emptied stream-library sets belong to no library file: a later Save Stream Library asks for
  // one instead of overwriting the last file with empty sets.
  s.Window1.StreamLibFileToSave.clear();
  Module1Module& module1 = s.Module1;
  module1.flgLibraryWasEdited = 0;
}

std::string MainWindowTitleText(const Window1State& w) {
  if (w.FileToSave.empty()) return w.MainWindowTitle;
  return w.MainWindowTitle + " - " + w.FileToSave.filename().string();
}

DateTime CurrentDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // The two platform calls take their arguments in opposite order; both fill the caller's tm
  // instead of a shared static one.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  DateTime date;
  // tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2.
  date.SetDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  date.Hour = local.tm_hour;
  date.Minute = local.tm_min;
  date.Second = local.tm_sec;
  return date;
}

CloseResult SaveOnClose(const Session& s, const fs::path& home) {
  CloseResult result;
  // Each step runs whatever became of the one before.
  result.automatorFile = WorkFolderFile(home, "tmp", kAutomatorFileName);
  const Module1Module& module1 = s.Module1;
  if (module1.flgAutomatorToSave) {
    // An exception becomes a result here, so that it cannot keep the configuration file below from
    // being written.
    try {
      result.automatorResult = FileDefinitionSave(s, result.automatorFile);
    } catch (...) {
      result.automatorResult = FileResult::kInternalError;
    }
  }
  result.configFile = WorkFolderFile(home, "tmp", kConfigFileName);
  try {
    result.configResult = WriteConfigFile(s.Window1, result.configFile);
  } catch (...) {
    result.configResult = FileResult::kInternalError;
  }
  return result;
}

}  // namespace corvalis
