// Shared helpers of the capture parser window's tests: a program state as the program opens it, a
// scratch home folder, recorded answers to the window's questions, and the window built directly.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <vector>

#include "core/model/session.h"
#include "core/model/startup_state.h"
#include "gui/shared/user_dialogs.h"
#include "gui/capture/parser_window.h"
#include "gui/task_pump.h"

namespace corvalis {

// Lets the parser's running load end (at most a minute); true when it handed over a decoded capture.
inline bool WaitForDecodedCapture(ZelParser& parser) {
  TaskPump& load = parser.TaskLoadZel();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((load.GetTask().IsRunning() || load.IsArmed() || parser.State().flgFileDecoded != 1) &&
         std::chrono::steady_clock::now() < giveUp)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  return parser.State().flgFileDecoded == 1;
}

// Lets the parser's running load end (at most a minute) and the messages it posts be shown; true when
// the load task has stopped.
inline bool WaitForLoadEnd(ZelParser& parser) {
  TaskPump& load = parser.TaskLoadZel();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((load.GetTask().IsRunning() || load.IsArmed()) && std::chrono::steady_clock::now() < giveUp)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  return !load.GetTask().IsRunning();
}

class ParserDialogs : public UserDialogs {
 public:
  std::vector<QString> messages;
  void ShowMessage(QWidget*, const QString& text) override { messages.push_back(text); }
  SaveChoice AskSaveChanges(QWidget*, const QString&) override { return SaveChoice::Cancel; }
  QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

// The same answers, and the file the open dialog gives (File > "Open ZEL Capture File").
class OpenDialogs : public ParserDialogs {
 public:
  QString open;
  QString GetOpenFileName(QWidget*, const QString&, const QString&) override { return open; }
};

class ParserWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    InitSharedState(session_);
  }
  void TearDown() override {
    CloseZelParser();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The shared parser, made (and opened) when none is open.
  ZelParser& Open() {
    window_ = ShowZelParser(session_, home_.path().toStdString(), &dialogs_);
    return *window_;
  }

  template <class T>
  T* Find(const QString& name) {
    T* widget = window_->control<T>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
  }

  // Shows the window and gives its content the size (width x height).
  void SetContentSize(int width, int height) {
    ZelParser& window = *window_;
    if (!window.isVisible()) window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QSize content = window.centralWidget()->size();
    window.resize(window.size() + QSize(width - content.width(), height - content.height()));
    QApplication::processEvents();
  }

  // Where a control lies in the window's content.
  QRect Place(const QString& name) {
    QWidget* widget = Find<QWidget>(name);
    if (widget == nullptr) return {};
    return QRect(widget->mapTo(window_->centralWidget(), QPoint(0, 0)), widget->size());
  }

  QTemporaryDir home_;
  Session session_;
  ParserDialogs dialogs_;
  ZelParser* window_ = nullptr;
};

}  // namespace corvalis
