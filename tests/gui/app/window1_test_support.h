// Shared helpers of the main window's tests: a temporary home folder and recorded answers to the
// window's questions. Each window owns its program state; a test reads it through the window.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/model/session.h"
#include "gui/shared/user_dialogs.h"
#include "gui/app/window1.h"
#include "gui/generation/finalize_controller.h"
#include "gui/remote/remote_command_poller.h"

namespace corvalis {

// Answers the window's questions from a script and records what was shown.
class RecordingDialogs : public UserDialogs {
 public:
  std::vector<QString> messages;
  std::vector<QString> questions;
  int saveDialogs = 0;
  SaveChoice answer = SaveChoice::DontSave;
  QString saveFile;  // empty: the save dialog is cancelled
  // Every save dialog must offer the event-list type unless a test asks for other dialogs and
  // checks `dialogKinds` itself.
  bool onlyEventListSaves = true;
  // Each dialog shown: "save" or "open", its type name, extensions and proposed name.
  std::vector<QStringList> dialogKinds;
  std::vector<QString> yesNoQuestions;
  bool yes = true;
  int openDialogs = 0;
  QString openFile;  // empty: the open dialog is cancelled
  // Called with each message as it is shown, to look at the window at that moment.
  std::function<void(const QString&)> onMessage;

  void ShowMessage(QWidget*, const QString& text) override {
    messages.push_back(text);
    if (onMessage) onMessage(text);
  }
  SaveChoice AskSaveChanges(QWidget*, const QString& question) override {
    questions.push_back(question);
    return answer;
  }
  QString GetSaveFileName(QWidget*, const QString& typeName, const QString& extensions,
                          const QString& proposedName) override {
    ++saveDialogs;
    dialogKinds.push_back({"save", typeName, extensions, proposedName});
    if (onlyEventListSaves) {
      EXPECT_EQ(typeName, "Event List");
      EXPECT_EQ(extensions, "lst;txt");
      EXPECT_EQ(proposedName, "EventList.lst");
    }
    return saveFile;
  }
  bool AskYesNo(QWidget*, const QString& question) override {
    yesNoQuestions.push_back(question);
    return yes;
  }
  QString GetOpenFileName(QWidget*, const QString& typeName, const QString& extensions) override {
    ++openDialogs;
    dialogKinds.push_back({"open", typeName, extensions});
    return openFile;
  }
};

// Runs the deletions of the windows that closed.
inline void SettleClosedWindows() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

class Window1Test : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(home_.isValid()); }
  void TearDown() override { window_.reset(); }

  // A new window over the temporary home folder; the one opened before is closed first.
  Window1& Open() {
    window_.reset();
    window_ = std::make_unique<Window1>(home_.path(), &dialogs_);
    return *window_;
  }

  // The event list and the libraries of the open window.
  MessagesModule& WindowMessages() { return window_->GetSession().Messages; }
  Module1Module& WindowModule1() { return window_->GetSession().Module1; }

  template <class T>
  T* Find(const char* name) {
    T* widget = window_->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Where a control lies in window coordinates (the content of the main window).
  QRect InWindow(const QWidget* widget) const {
    return QRect(widget->mapTo(window_->centralWidget(), QPoint(0, 0)), widget->size());
  }

  QString HomeFile(const QString& relative) const { return home_.filePath(relative); }

  // Runs one remote command line through the window's poll, as a client posts it in the command
  // file; returns the status file ("not taken" when the poll took no command).
  std::string Remote(const std::string& line) {
    const std::string tmp = HomeFile("Qor/DododOzer/tmp/").toStdString();
    std::ofstream(tmp + "__CV_cmd.txt", std::ios::binary) << line << "\r\n";
    auto* poller = window_->findChild<RemoteCommandPoller*>("RemoteCommandPoller");
    EXPECT_NE(poller, nullptr);
    if (poller == nullptr || !poller->DllComTimer_Action()) return "not taken";
    std::ifstream in(tmp + "__CV_status.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Clicks FINALIZE and waits until the run has ended and its windows are handled.
  FinalizeController& FinalizeAndWait() {
    auto* finalize = window_->findChild<FinalizeController*>();
    EXPECT_NE(finalize, nullptr);
    finalize->SetClosingPause(std::chrono::milliseconds(0));
    window_->findChild<QPushButton*>(QStringLiteral("B_Finalize"))->click();
    for (int round = 0; round < 2000 && finalize->IsRunning(); ++round) QTest::qWait(10);
    QTest::qWait(0);
    return *finalize;
  }

  QTemporaryDir home_;
  RecordingDialogs dialogs_;
  std::unique_ptr<Window1> window_;
};

}  // namespace corvalis
