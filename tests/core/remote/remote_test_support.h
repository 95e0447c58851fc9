// A recording stand-in for the main window's part in the remote commands,
// and a program state whose work folder lies in a scratch folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/files/work_folder.h"
#include "core/remote/remote_commands.h"

namespace corvalis::remote_test {

inline std::string RefreshName(RemoteRefresh what) {
  switch (what) {
    case RemoteRefresh::kEventListLoaded: return "EventListLoaded";
    case RemoteRefresh::kEventListAppended: return "EventListAppended";
    case RemoteRefresh::kEventListCleared: return "EventListCleared";
    case RemoteRefresh::kTitle: return "Title";
    case RemoteRefresh::kPingInsertion: return "PingInsertion";
    case RemoteRefresh::kScript: return "Script";
    case RemoteRefresh::kAutomator: return "Automator";
  }
  return "?";
}

// Records every call, with the running flag as the call saw it.
class RecordingWindow : public RemoteWindowOperations {
 public:
  explicit RecordingWindow(const Window1State& w) : w_(w) {}

  std::vector<std::string> calls;
  bool finalizing = false;
  // When set, the window can import register configurations and answers so.
  std::optional<int64_t> importResult;
  // Runs inside every Refresh (a test's probe of the moment, or a failure).
  std::function<void()> onRefresh;

  void Refresh(RemoteRefresh what) override {
    Record("Refresh " + RefreshName(what));
    if (onRefresh) onRefresh();
  }
  void ShowStreamLibrary(const std::string& fileName) override { Record("ShowStreamLibrary " + fileName); }
  void ShowMessage(const std::string& text) override { Record("ShowMessage " + text); }
  bool FinalizationRunning() override {
    Record("FinalizationRunning");
    return finalizing;
  }
  int64_t ImportRegisterConfiguration(const std::filesystem::path& file, int64_t defaultAddress) override {
    Record("Import " + file.string() + " " + std::to_string(defaultAddress));
    if (importResult) return *importResult;
    return RemoteWindowOperations::ImportRegisterConfiguration(file, defaultAddress);
  }

  // Every call ran with the running flag set.
  bool flagAlwaysSet = true;

 private:
  void Record(const std::string& call) {
    calls.push_back(call);
    if (w_.flgRemoteCommandRunning != 1) flagAlwaysSet = false;
  }
  const Window1State& w_;
};

// A program state as the program opens it, with its work folder created in
// a scratch folder.
class RemoteTest : public test_support::SharedStateTest {
 protected:
  test_support::ScratchFolder home;
  RecordingWindow window{Window1};
  RemoteSettings settings;

  void SetUp() override {
    ASSERT_EQ(EnsureWorkFolder(home.path()), 0);
    settings.home = home.path();
    settings.decimalSeparator = ".";
    settings.programFolder = "/opt/corvalis";
    settings.version = VersionNumbers{1, 2, 21};
    // The opening sequence dates the event list; the writer needs the dates.
    Window1.dCreationDate.SetDate(2024, 3, 5);
    Window1.dModificationDate.SetDate(2024, 12, 17);
  }

  int64_t Exec(const std::string& line) { return ExecRemoteCommand(s, window, settings, line); }
  std::filesystem::path Tmp(const std::string& name) const { return home.path() / "Qor/DododOzer/tmp" / name; }
};

}  // namespace corvalis::remote_test
