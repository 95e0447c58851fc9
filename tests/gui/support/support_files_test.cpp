// The support-files window: its layout, the four path fields, Browse, the reload flag and the
// reload of the message files when it closes; opened from the main window's File menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "../app/window1_test_support.h"
#include "core/model/window1_state.h"
#include "gui/layout/control_table.h"
#include "gui/support/support_files.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;

const QColor kBlack(0, 0, 0);
const QColor kRed(0xFF, 0, 0);

// Reads the Text role of the field's palette, so the colour checks below compare exactly what the
// window set there, not rendered pixels.
QColor TextColour(const QLineEdit* field) {
  return field->palette().color(QPalette::Text);
}

// Answers the Browse dialogs and records them.
class BrowseDialogs : public RecordingDialogs {};

// The window works on tables_ and dialogs_ of this fixture, not on copies: an edit in the window
// shows up in tables_, and Browse is answered by dialogs_. Both must therefore outlive the window,
// which is why TearDown closes it before the members are destroyed.
class SupportFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // Closes the window even when a test stopped half way, so the next test does not get it back as
  // the shared window. No event loop runs between tests, so deferred deletions are delivered here
  // by hand; a window still waiting for one would otherwise outlive tables_.
  void TearDown() override {
    CloseSupportFiles();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  SupportFiles* Show() { return ShowSupportFiles(tables_, &dialogs_); }
  // Makes a small file in the temporary folder and returns its full path. The stream is a
  // temporary and closes at the end of its statement, so the file is complete on disk before a
  // caller names it.
  QString Existing(const char* name) {
    const QString file = dir_.filePath(QString::fromUtf8(name));
    std::ofstream(file.toStdString()) << "x\n";
    return file;
  }

  QTemporaryDir dir_;
  MessageTables tables_;
  BrowseDialogs dialogs_;
};

TEST_F(SupportFilesTest, LayoutOfTheWindow) {
  SupportFiles* window = Show();
  EXPECT_EQ(window->windowTitle(), "Support files");
  EXPECT_EQ(window->size(), QSize(800, 202));
  EXPECT_EQ(window->minimumSize(), QSize(64, 64));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(window->isModal());
  struct Place {
    const char* name;
    QRect rect;
    const char* caption;
  };
  const Place places[] = {
      {"Label1", {17, 13, 116, 24}, "User messages"},   {"T_UserMsg", {139, 13, 560, 24}, ""},
      {"B_BrowseMsg", {700, 13, 80, 24}, "Browse"},     {"B_BrowseI2C", {700, 49, 80, 24}, "Browse"},
      {"T_I2CScript", {139, 49, 560, 24}, ""},          {"Label2", {17, 49, 116, 24}, "I2C Script file"},
      {"B_BrowseDLL", {700, 85, 80, 24}, "Browse"},     {"T_UserDLL", {139, 85, 560, 24}, ""},
      {"Label3", {17, 85, 116, 24}, "User DLL file"},   {"B_BrowseReg", {700, 121, 80, 24}, "Browse"},
      {"T_UserReg", {139, 121, 560, 24}, ""},           {"Label4", {17, 121, 116, 24}, "User Register file"},
      {"B_Close", {700, 158, 80, 24}, "Close"},         {"CB_Reload", {17, 158, 268, 24}, "Reload files at Launch"},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    QWidget* control = window->findChild<QWidget*>(QString::fromUtf8(p.name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), p.rect);
    // Captions are compared by kind of control. The path fields match neither this cast nor the
    // one for buttons, so their empty caption in the table is not checked; their text is checked
    // at the end of the test.
    if (auto* label = qobject_cast<QLabel*>(control)) {
      EXPECT_EQ(label->text(), p.caption);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      EXPECT_EQ(button->text(), p.caption);
    }
  }
  // Everything keeps its place at the top left.
  window->resize(1000, 400);
  // The window grew by 200 in width and 198 in height. A button tied to the bottom right corner
  // would now be at (900, 356), so the unchanged (700, 158) shows that nothing follows the edges.
  EXPECT_EQ(window->findChild<QWidget*>("B_Close")->geometry(), QRect(700, 158, 80, 24));
  EXPECT_EQ(window->findChild<QWidget*>("T_UserMsg")->geometry(), QRect(139, 13, 560, 24));
  // First start: flag 0, so the box is cleared although the layout has it checked.
  EXPECT_FALSE(window->ReloadBox()->isChecked());
  for (int row = 0; row < SupportFiles::kRows; ++row) EXPECT_TRUE(window->Field(row)->text().isEmpty());
}

TEST_F(SupportFilesTest, OpeningShowsTheFilesInBlackOrRedAndTheFlag) {
  const QString present = Existing("user.msg");
  tables_.fileUserMsg = fs::path(present.toStdString());
  // This file is only named, never created, which makes row 2 the red case beside the existing
  // file in row 0.
  tables_.fileUserDLL = fs::path(dir_.filePath("deleted.dll").toStdString());
  tables_.flgFileReload = 1;
  SupportFiles* window = Show();
  EXPECT_EQ(window->Field(0)->text(), QDir::toNativeSeparators(present));
  EXPECT_EQ(TextColour(window->Field(0)), kBlack);
  EXPECT_EQ(window->Field(2)->text(), QDir::toNativeSeparators(dir_.filePath("deleted.dll")));
  EXPECT_EQ(TextColour(window->Field(2)), kRed);
  EXPECT_TRUE(window->Field(1)->text().isEmpty());
  EXPECT_TRUE(window->ReloadBox()->isChecked());
  // Filling the controls must not write back to the tables: ticking the box or setting a field's
  // text while opening could run the same handlers as a user's change, so flag and path are
  // compared again.
  EXPECT_EQ(tables_.flgFileReload, 1);
  EXPECT_EQ(tables_.fileUserMsg, fs::path(present.toStdString()));

  // A click reaches the tables at once, without closing the window: 1 becomes 0, and the second
  // click brings back 1.
  window->ReloadBox()->click();
  EXPECT_EQ(tables_.flgFileReload, 0);
  window->ReloadBox()->click();
  EXPECT_EQ(tables_.flgFileReload, 1);
}

TEST_F(SupportFilesTest, TypingRebuildsTheFileAtEveryChange) {
  const QString present = Existing("regs.csv");
  SupportFiles* window = Show();
  QLineEdit* field = window->Field(3);
  field->setFocus();
  // Sends one key event per character, so the field changes many times. The last text is the
  // existing path with an x added, which names no file and turns red; the backspace below restores
  // the real name and black.
  QTest::keyClicks(field, present + QStringLiteral("x"));
  EXPECT_EQ(tables_.fileUserRegister, fs::path((present + "x").toStdString()));
  EXPECT_EQ(TextColour(field), kRed);
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_EQ(tables_.fileUserRegister, fs::path(present.toStdString()));
  EXPECT_EQ(TextColour(field), kBlack);

  // Blanks are kept as typed; only the empty text names no file, and the colour then stays.
  field->setText(QStringLiteral(" ") + present);
  // Trimming would have given the existing file and black text, so the kept blank is proved by
  // both the stored path and the red colour.
  EXPECT_EQ(tables_.fileUserRegister, fs::path((" " + present).toStdString()));
  EXPECT_EQ(TextColour(field), kRed);
  field->clear();
  EXPECT_TRUE(tables_.fileUserRegister.empty());
  EXPECT_EQ(TextColour(field), kRed);
}

TEST_F(SupportFilesTest, BrowseOffersTheRowsFileTypeAndFillsTheField) {
  const QString present = Existing("setup.csv");
  SupportFiles* window = Show();
  struct Case {
    const char* button;
    const char* type;
    const char* extension;
  };
  const Case cases[] = {{"B_BrowseMsg", "User Message", "txt"},
                        {"B_BrowseI2C", "I2C Script", "csv"},
                        {"B_BrowseDLL", "User Control DLL", "dll"},
                        {"B_BrowseReg", "User Register Definition", "csv"}};
  // Counts along with the cases, which must therefore stay in field order: 0 message, 1 I2C
  // script, 2 DLL, 3 register file.
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The same setup.csv is the answer for each row, including those that ask for txt or dll. The
    // chosen file is taken as it is; the extension is only what the dialog is asked to offer.
    dialogs_.openFile = present;
    window->findChild<QPushButton*>(QString::fromUtf8(c.button))->click();
    // The newest record is the last one, so back() belongs to the click just made.
    EXPECT_EQ(dialogs_.dialogKinds.back(), QStringList({"open", c.type, c.extension}));
    EXPECT_EQ(window->Field(row)->text(), QDir::toNativeSeparators(present));
    EXPECT_EQ(TextColour(window->Field(row)), kBlack);
    ++row;
  }
  EXPECT_EQ(tables_.fileUserMsg, fs::path(present.toStdString()));
  EXPECT_EQ(tables_.fileI2CScript, fs::path(present.toStdString()));
  EXPECT_EQ(tables_.fileUserDLL, fs::path(present.toStdString()));
  EXPECT_EQ(tables_.fileUserRegister, fs::path(present.toStdString()));

  // Cancelled: the field and its file stay.
  dialogs_.openFile.clear();
  window->findChild<QPushButton*>("B_BrowseMsg")->click();
  EXPECT_EQ(window->Field(0)->text(), QDir::toNativeSeparators(present));
  EXPECT_EQ(tables_.fileUserMsg, fs::path(present.toStdString()));
}

TEST_F(SupportFilesTest, ClosingReloadsTheMessageFilesAndEndsTheSharedWindow) {
  const QString messages = dir_.filePath("user.msg");
  // Message 3 gets the text Hello. After closing, iNbrMsg[1] counts this one message and
  // strUserMsg[3] holds its text.
  std::ofstream(messages.toStdString()) << "7\r\n0x12\r\n3,\"Hello\"\r\n";
  SupportFiles* window = Show();
  EXPECT_EQ(Show(), window) << "one shared window";
  window->Field(0)->setText(messages);
  EXPECT_EQ(tables_.iNbrMsg[1], 0) << "the tables change only when the window closes";
  window->findChild<QPushButton*>("B_Close")->click();
  EXPECT_EQ(tables_.iNbrMsg[1], 1);
  EXPECT_EQ(tables_.strUserMsg[3], "Hello");
  EXPECT_EQ(SupportFilesWindow(), nullptr);
  // No events are processed after the click on Close, so an old window waiting for deferred
  // deletion still occupies its address, and a new one cannot be given the same pointer by chance.
  EXPECT_NE(Show(), window);
}

TEST_F(Window1Test, SupportFilesOpensFromTheFileMenuOnce) {
  Window1& window = Open();
  EXPECT_TRUE(window.RunMenuCommand("FileSupportFiles"));
  SupportFiles* first = SupportFilesWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(window.RunMenuCommand("FileSupportFiles"));
  EXPECT_EQ(SupportFilesWindow(), first);
  first->Field(1)->setText(QStringLiteral("/i2c/script.csv"));
  // The window edits the main window's own state, and the path is stored although no file has to
  // exist there.
  EXPECT_EQ(window.State().fileI2CScript, fs::path("/i2c/script.csv"));
  // The main window closes it when it goes.
  window_.reset();
  // Checked before the deferred deletions are delivered: the shared pointer must be empty as soon
  // as the main window is gone, not only once the window object has been destroyed.
  EXPECT_EQ(SupportFilesWindow(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace corvalis
