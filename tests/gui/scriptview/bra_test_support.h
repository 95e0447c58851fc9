// Shared fixture of the BRA Blocks page tests: a finalized session whose generator stream rows carry
// BRA packet files, a library stream that owns every slot of a 48 x 2 frame, the window opened on it
// and a wait for the block build.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <filesystem>
#include <string>
#include <vector>

#include "core/model/content.h"
#include "core/model/module1.h"
#include "core/model/stream.h"
#include "gui/scriptview/script_view.h"
#include "gui/task_pump.h"
#include "script_view_test_support.h"
#include "whole_frame_stream.h"

namespace corvalis::gui_test {

// Dialogs that answer the save question as told and count the questions.
class AnsweringDialogs : public RecordingDialogs {
 public:
  SaveChoice answer = SaveChoice::Cancel;
  std::vector<QString> questions;
  SaveChoice AskSaveChanges(QWidget*, const QString& question) override {
    questions.push_back(question);
    return answer;
  }
};

class BraPageTest : public HomeFolderTest {
 protected:
  Session s = ShortListSession();
  QPointer<ScriptView> view;
  AnsweringDialogs answers_;
  std::vector<std::string> steps;  // progress keys handled, in order

  void SetUp() override {
    HomeFolderTest::SetUp();
    SetWholeFrameStream(s.Module1);
  }

  void TearDown() override {
    if (view) {
      view->SetBraFinishedPause(std::chrono::milliseconds(0));
      WaitForBuild();
    }
    delete view.data();
    FlushDeletes();
  }

  // A packet file of the test data copied into the home folder (so the bit image lands there).
  std::filesystem::path PacketFile(const std::string& name) {
    const std::filesystem::path target = home() / name;
    std::filesystem::copy_file(std::filesystem::path(CORVALIS_TEST_DATA) / "bra" / name, target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
  }

  // A generator stream row whose first channel carries `feed`.
  void StreamRow(const std::string& reference, const std::string& feed) {
    auto row = std::make_shared<Content>();
    row->Name = "Set TG Stream";
    row->ParameterValue[0] = reference;
    row->ParameterValue[1] = "0 - Primary Data Lane 0";
    row->ParameterValue[2] = feed;
    row->ParameterCount = 3;
    MessagesModule& messages = s.Messages;
    messages.AddContent(row);
  }

  ScriptView& Open() {
    view = new ScriptView(s, ScriptViewSettings{home(), "/opt/corvalis", "."}, &answers_);
    view->SetBraFinishedPause(std::chrono::milliseconds(0));
    QObject::connect(&view->BraTask(), &TaskPump::UpdateUI, view.data(), [this](const Dictionary& args) {
      for (const auto& [key, value] : args) steps.push_back(key);
    });
    return *view;
  }

  template <class T>
  T* Find(const char* name) {
    T* widget = view->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Runs the event loop until the build has ended and its updates are handled.
  void WaitForBuild() {
    for (int round = 0; round < 20000; ++round) {
      if (!view->IsBuildingBraBlocks() && !view->BraTask().GetTask().IsRunning() && !view->BraTask().IsArmed())
        break;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
  }

  // Chooses row `index` of the transaction list as the user does and waits for the build.
  void Choose(int index) {
    Find<QComboBox>("PopBRATransaction")->setCurrentIndex(index);
    WaitForBuild();
  }
};

}  // namespace corvalis::gui_test
