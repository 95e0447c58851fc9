// The About box, and the Help menu items that show the shared About and update windows.
#include "gui/tools/about.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "../app/window1_test_support.h"
#include "gui/app/window1.h"
#include "gui/layout/control_table.h"
#include "update_test_support.h"

namespace corvalis {
namespace {

// Returns a marker for a missing label, so that it cannot be mistaken for a label with empty text.
QString LabelText(QWidget* window, const char* name) {
  QLabel* label = window->findChild<QLabel*>(QString::fromUtf8(name));
  return label == nullptr ? QStringLiteral("<none>") : label->text();
}

// Counts hidden windows too, as topLevelWidgets lists them all. A second window that was created
// but never shown would still be found.
int TopLevelWindowsNamed(const QString& name) {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == name) ++count;
  return count;
}

// The Help menu of a main window over a temporary home folder.
class HelpMenuTest : public UpdateToolsTest {
 protected:
  void SetUp() override {
    UpdateToolsTest::SetUp();
    ASSERT_TRUE(home_.isValid());
    window_ = std::make_unique<Window1>(home_.path(), &windowDialogs_);
  }
  // The main window goes first, while the tools and server of the base fixture still exist.
  void TearDown() override {
    window_.reset();
    UpdateToolsTest::TearDown();
  }

  QTemporaryDir home_;
  RecordingDialogs windowDialogs_;
  std::unique_ptr<Window1> window_;
};

TEST_F(UpdateToolsTest, AboutShowsProductVersionAndBuildDate) {
  About* about = Tools().ShowAbout();
  EXPECT_EQ(about->windowTitle(), "About");
  EXPECT_EQ(about->size(), QSize(253, 362));
  // Equal minimum and maximum sizes mean that the user cannot resize the box.
  EXPECT_EQ(about->minimumSize(), about->maximumSize());
  EXPECT_EQ(LabelText(about, "T_Product"), "Corvalis");
  EXPECT_EQ(LabelText(about, "T_Version"), "1.2.21");
  // Only the first ten characters, the yyyy-MM-dd part, are parsed. The expected text is then
  // formatted with the current locale, so the test does not depend on the machine's regional
  // settings.
  const QDate built =
      QDate::fromString(QStringLiteral(CORVALIS_BUILD_DATE).left(10), QStringLiteral("yyyy-MM-dd"));
  ASSERT_TRUE(built.isValid()) << CORVALIS_BUILD_DATE;
  EXPECT_EQ(LabelText(about, "T_ReleaseDate"), QLocale().toString(built, QLocale::ShortFormat));
  EXPECT_EQ(LabelText(about, "StaticText1"), "Product:");
  EXPECT_EQ(LabelText(about, "StaticText2"), "Version: ");
  EXPECT_EQ(LabelText(about, "StaticText8"), "Release Date:");
  EXPECT_FALSE(LabelText(about, "Label1").isEmpty());
  EXPECT_FALSE(LabelText(about, "Label2").isEmpty());
  EXPECT_TRUE(LabelText(about, "Label1").contains('.'));
  EXPECT_TRUE(LabelText(about, "Label2").contains('@'));
  QLabel* canvas = Find<QLabel>(about, "Canvas1");
  EXPECT_FALSE(canvas->pixmap().isNull());
  EXPECT_EQ(about->Controls().WindowRect("Canvas1"), QRect(27, 20, 197, 147));
  EXPECT_EQ(about->Controls().WindowRect("PushButton1"), QRect(82, 317, 88, 25));

  // QPointer turns null when the object is destroyed, so the wait below proves that the button
  // deletes the window rather than hiding it.
  QPointer<About> open = about;
  Find<QPushButton>(about, "PushButton1")->click();
  EXPECT_TRUE(QTest::qWaitFor([&open] { return open.isNull(); }, 10000));
}

TEST_F(HelpMenuTest, TwoAboutChoicesShowOneWindowThatClosesWithTheMainWindow) {
  EXPECT_TRUE(window_->RunMenuCommand("menuHelpAbout"));
  QPointer<About> about = Tools().AboutWindow();
  ASSERT_FALSE(about.isNull());
  EXPECT_TRUE(window_->RunMenuCommand("menuHelpAbout"));
  QCoreApplication::processEvents();
  EXPECT_EQ(Tools().AboutWindow(), about.data());
  EXPECT_EQ(TopLevelWindowsNamed("About"), 1);
  EXPECT_TRUE(about->isVisible());

  EXPECT_TRUE(window_->close());
  EXPECT_TRUE(QTest::qWaitFor([&about] { return about.isNull(); }, 10000));
}

TEST_F(HelpMenuTest, CheckForUpdateAgainWhileOpenMakesNoSecondRequest) {
  // Offers 1.2.22, one step above the 1.2.21 shown in the About box.
  server_.Set(kInfoPath, {200, InfoBody("https://downloads.example/", "a.zip", "1.2.22")});
  EXPECT_TRUE(window_->RunMenuCommand("HelpCheckForUpdate"));
  QPointer<CheckUpdate> check = Tools().CheckUpdateWindow();
  ASSERT_FALSE(check.isNull());
  // The first request has to end before the second menu choice; otherwise a request still running
  // could be the reason that no other one starts.
  ASSERT_TRUE(QTest::qWaitFor([&check] { return !check->RequestRunning(); }, 10000));
  EXPECT_TRUE(window_->RunMenuCommand("HelpCheckForUpdate"));
  // Gives an unwanted second request time to reach the server before the count is compared with 1.
  QTest::qWait(50);
  EXPECT_EQ(Tools().CheckUpdateWindow(), check.data());
  EXPECT_EQ(TopLevelWindowsNamed("CheckUpdate"), 1);
  EXPECT_EQ(server_.Requests(kInfoPath), 1);
  EXPECT_EQ(LabelText(check, "L_NewVersion"), "1.2.22");

  // Closing the main window leaves the update window open; a new window asks again.
  EXPECT_TRUE(window_->close());
  QCoreApplication::processEvents();
  ASSERT_FALSE(check.isNull());
  check->close();
  EXPECT_TRUE(QTest::qWaitFor([&check] { return check.isNull(); }, 10000));
  // Closing did not destroy the main window object, which window_ still owns, so its menu command
  // can be run again. The old update window is gone by now, so a new one is made and the count
  // goes from 1 to 2.
  EXPECT_TRUE(window_->RunMenuCommand("HelpCheckForUpdate"));
  EXPECT_TRUE(QTest::qWaitFor([this] { return server_.Requests(kInfoPath) == 2; }, 10000));
}

}  // namespace
}  // namespace corvalis
