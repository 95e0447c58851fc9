// A recording stand-in for the main window's part in the remote commands,
// and a program state whose work folder lies in a scratch folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/files/automator_file.h"
#include "core/files/event_list_reader.h"
#include "core/files/startup.h"
#include "core/files/stream_library_file.h"
#include "core/files/work_folder.h"
#include "core/generation/finalization.h"
#include "core/model/session.h"
#include "core/remote/remote_commands.h"

namespace corvalis::remote_test {

inline std::string RefreshName(RemoteRefresh what) {
  switch (what) {
    case RemoteRefresh::kTitle: return "Title";
    case RemoteRefresh::kPingInsertion: return "PingInsertion";
    case RemoteRefresh::kSupportFiles: return "SupportFiles";
  }
  return "?";
}

// Records every call, with the running flag as the call saw it. Its operations do the core work of
// the main window's on the program state `s`: the reader, the new list, the build, the loaders.
class RecordingWindow : public RemoteWindowOperations {
 public:
  explicit RecordingWindow(Session& s) : s_(s) {}

  std::vector<std::string> calls;
  bool finalizing = false;
  // When set, the window can import register configurations and answers so.
  std::optional<int64_t> importResult;
  // Runs inside every operation and Refresh (a test's probe of the moment, or a failure).
  std::function<void()> onCall;
  // The settings of the build.
  FinalizeSettings build;

  FileResult LoadEventList(const std::filesystem::path& file, int64_t append) override {
    Record("LoadEventList " + file.string() + " " + std::to_string(append));
    return FileLoad(s_, file, append).code;
  }
  void NewEventList() override {
    Record("NewEventList");
    corvalis::NewEventList(s_);
  }
  FinalizeOutcome BuildScript(bool sending, const ProgressPost& post) override {
    Record(sending ? "BuildScript sending" : "BuildScript viewing");
    Window1State& w = s_.Window1;
    const int64_t target = w.flgGenerationTarget;
    w.flgGenerationTarget = sending ? kTargetSendToGenerator : kTargetView;
    FinalizeOutcome outcome = RunFinalize(s_, build, post);
    w.flgGenerationTarget = target;
    return outcome;
  }
  FileResult LoadAutomator(const std::filesystem::path& file) override {
    Record("LoadAutomator " + file.string());
    return FileDefinitionLoad(s_, file);
  }
  FileResult LoadStreamLibrary(const std::filesystem::path& file) override {
    Record("LoadStreamLibrary " + file.filename().string());
    Module1Module& module1 = s_.Module1;
    return corvalis::LoadStreamLibrary(module1, file);
  }
  void Refresh(RemoteRefresh what) override { Record("Refresh " + RefreshName(what)); }
  void ShowMessage(const std::string& text) override { Record("ShowMessage " + text); }
  // A question, not an operation: not among the calls.
  bool FinalizationRunning() override { return finalizing; }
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
    if (s_.Window1.flgRemoteCommandRunning != 1) flagAlwaysSet = false;
    if (onCall) onCall();
  }
  Session& s_;
};

// A program state as the program opens it, with its work folder created in
// a scratch folder.
class RemoteTest : public test_support::SharedStateTest {
 protected:
  test_support::ScratchFolder home;
  RecordingWindow window{s};
  RemoteSettings settings;

  void SetUp() override {
    ASSERT_EQ(EnsureWorkFolder(home.path()), 0);
    settings.home = home.path();
    window.build.home = home.path();
    window.build.decimalSeparator = ".";
    window.build.programFolder = "/opt/corvalis";
    window.build.pause = std::chrono::milliseconds(0);
    settings.version = VersionNumbers{1, 2, 21};
    // The opening sequence dates the event list; the writer needs the dates.
    Window1.dCreationDate.SetDate(2024, 3, 5);
    Window1.dModificationDate.SetDate(2024, 12, 17);
  }

  int64_t Exec(const std::string& line) { return ExecRemoteCommand(s, window, settings, line); }
  std::filesystem::path Tmp(const std::string& name) const { return home.path() / "Qor/DododOzer/tmp" / name; }
};

}  // namespace corvalis::remote_test
