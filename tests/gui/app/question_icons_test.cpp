// The icons of the program's own message boxes: the main window's questions show the stop icon,
// the questions of the other windows the question icon, and the failures of the device library
// editor the critical icon. The boxes are the real ones, answered from a timer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "gui/shared/user_dialogs.h"
#include "gui/app/window1.h"
#include "gui/libraries/device_editor_dialogs.h"
#include "gui/libraries/stream_editor_window.h"

namespace corvalis {
namespace {

struct ShownBox {
  bool shown = false;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString text;
};

// Runs `action`, which shows one modal message box; the box is read and closed with `answer`.
ShownBox AnswerBox(const std::function<void()>& action, QMessageBox::StandardButton answer) {
  ShownBox seen;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&seen, &poll, answer] {
    QMessageBox* box = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* shown = qobject_cast<QMessageBox*>(top); shown != nullptr && shown->isVisible()) box = shown;
    if (box == nullptr) return;
    poll.stop();
    seen = {true, box->icon(), box->text()};
    if (QAbstractButton* button = box->button(answer)) {
      button->click();
    } else {
      box->reject();
    }
  });
  poll.start();
  action();
  poll.stop();
  return seen;
}

class QuestionIconsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    // No answerer given: the window asks through the real message boxes.
    window_ = std::make_unique<Window1>(home_.path(), nullptr);
  }
  void TearDown() override {
    window_->GetSession().Module1.flgLibraryWasEdited = 0;
    window_->GetSession().Window1.flgScriptWasEdited = 0;
    window_.reset();
  }

  QTemporaryDir home_;
  std::unique_ptr<Window1> window_;
};

TEST_F(QuestionIconsTest, TheMainWindowsQuestionsShowTheStopIconTheOtherWindowsTheQuestionIcon) {
  Window1& window = *window_;
  struct Case {
    const char* what;
    std::function<void()> ask;
    QMessageBox::Icon icon;
  };
  const Case cases[] = {
      {"Clear All Events", [&window] { window.RunMenuCommand(QStringLiteral("EditClearAllEvents")); },
       QMessageBox::Critical},
      {"New Event List", [&window] { window.RunMenuCommand(QStringLiteral("FileNewEventList")); },
       QMessageBox::Critical},
      {"Open Stream Library over an edited library",
       [&window] {
         window.GetSession().Module1.flgLibraryWasEdited = 1;
         window.RunMenuCommand(QStringLiteral("FileOpenStreamLibrary"));
       },
       QMessageBox::Question},
      {"closing the stream library editor with an edited library",
       [&window] {
         ASSERT_TRUE(window.RunMenuCommand(QStringLiteral("ToolsStreamLibraryEditor")));
         window.GetSession().Module1.flgLibraryWasEdited = 1;
         for (QWidget* top : QApplication::topLevelWidgets())
           if (auto* editor = qobject_cast<FrameView*>(top)) editor->close();
       },
       QMessageBox::Question},
  };
  for (const Case& c : cases) {
    const ShownBox box = AnswerBox(c.ask, QMessageBox::Cancel);
    EXPECT_TRUE(box.shown) << c.what;
    EXPECT_EQ(box.icon, c.icon) << c.what << ": " << box.text.toStdString();
    window.GetSession().Module1.flgLibraryWasEdited = 0;
  }
}

TEST(DeviceEditorBoxIconsTest, TheUnexportedDevicesQuestionShowsTheQuestionIconAndAFailureTheCriticalIcon) {
  QtDeviceEditorDialogs dialogs(nullptr);
  const ShownBox question =
      AnswerBox([&dialogs] { dialogs.AskSaveDevices("Export the devices before going on?"); }, QMessageBox::Cancel);
  EXPECT_TRUE(question.shown);
  EXPECT_EQ(question.icon, QMessageBox::Question);
  const ShownBox failure = AnswerBox([&dialogs] { dialogs.ShowMessage("Invalid File Format"); }, QMessageBox::Ok);
  EXPECT_TRUE(failure.shown);
  EXPECT_EQ(failure.icon, QMessageBox::Critical);
}

}  // namespace
}  // namespace corvalis
