// Where the open and save dialogs start: the work folder (or its "libs" or "tmp" for the kinds of
// file that live there) the first time, and the folder of the last file of the same kind afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "gui/shared/dialog_folders.h"
#include "gui/shared/user_dialogs.h"
#include "gui/libraries/device_editor_dialogs.h"

namespace corvalis {
namespace {

class DialogFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(home_.isValid()); }

  QString Path(const QString& relative) const { return QDir::cleanPath(home_.filePath(relative)); }
  void MakeFolder(const QString& relative) const { ASSERT_TRUE(QDir(home_.path()).mkpath(relative)); }
  void MakeFile(const QString& relative) const {
    QFile file(Path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  std::filesystem::path Home() const { return home_.path().toStdString(); }

  QTemporaryDir home_;
};

TEST_F(DialogFoldersTest, TheFirstDialogStartsInTheWorkFolderOrTheSubfolderWhereItsKindLives) {
  MakeFolder("Qor/DododOzer/libs");
  MakeFolder("Qor/DododOzer/tmp");
  const DialogFolders folders;
  struct Case {
    const char* type;
    const char* extensions;
    const char* folder;
  };
  const Case cases[] = {
      {"Event List", "lst;txt", "Qor/DododOzer"},
      {"Stream Library", "ssl;txt", "Qor/DododOzer"},
      {"Register Configuration", "csv;txt", "Qor/DododOzer"},
      {"Device Descriptor", "xml", "Qor/DododOzer/libs"},
      {"Automator Definition List", "adf;txt", "Qor/DododOzer/tmp"},
      {"ZEL capture", "zel", "Qor/DododOzer/tmp"},
  };
  for (const Case& c : cases) {
    const QString type = QString::fromUtf8(c.type);
    EXPECT_EQ(folders.StartFolder(Home(), DialogKind(type, QString::fromUtf8(c.extensions)), WorkSubfolderOf(type)),
              Path(QString::fromUtf8(c.folder)))
        << c.type;
  }
}

TEST_F(DialogFoldersTest, AMissingFolderGivesWayToTheWorkFolderAndThatToTheHomeFolder) {
  DialogFolders folders;
  EXPECT_EQ(folders.StartFolder(Home(), "Device Descriptor|xml", "libs"), Path("."));
  MakeFolder("Qor/DododOzer");
  EXPECT_EQ(folders.StartFolder(Home(), "Device Descriptor|xml", "libs"), Path("Qor/DododOzer"));
  // A remembered folder that was removed since is passed over too.
  MakeFolder("gone");
  folders.RememberFile("Event List|lst;txt", Path("gone/list.lst"));
  ASSERT_TRUE(QDir(Path("gone")).removeRecursively());
  EXPECT_EQ(folders.StartFolder(Home(), "Event List|lst;txt"), Path("Qor/DododOzer"));
}

TEST_F(DialogFoldersTest, LaterDialogsStartWhereTheLastFileOfTheirKindWasChosen) {
  MakeFolder("Qor/DododOzer/libs");
  MakeFolder("lists");
  MakeFolder("devices");
  DialogFolders folders;
  const QString lists = DialogKind("Event List", "lst;txt");
  const QString csv = DialogKind("Event List", "csv;txt");
  const QString devices = DialogKind("Device Descriptor", "xml");
  folders.RememberFile(lists, Path("lists/a.lst"));
  folders.RememberFile(lists, QString());  // a cancelled dialog
  folders.RememberFolder(devices, Path("devices"));
  EXPECT_EQ(folders.StartFolder(Home(), lists), Path("lists"));
  EXPECT_EQ(folders.StartFolder(Home(), csv), Path("Qor/DododOzer"));
  EXPECT_EQ(folders.StartFolder(Home(), devices, "libs"), Path("devices"));
}

// Runs `action`, which shows one modal file dialog; the dialog's folder is read, and `choose` (a
// file) is chosen in it, or the dialog is cancelled when `choose` is empty.
QString AnswerFileDialog(const std::function<void()>& action, const QString& choose) {
  QString folder = QStringLiteral("(no dialog)");
  QTimer poll;
  poll.setInterval(10);
  int answered = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QFileDialog* dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* shown = qobject_cast<QFileDialog*>(top); shown != nullptr && shown->isVisible()) dialog = shown;
    if (dialog == nullptr) return;
    if (answered++ == 0) folder = QDir::cleanPath(dialog->directory().absolutePath());
    // The dialog takes a file only once its own look at the folder (on a thread of its own) knows the
    // file, so the choice is repeated until it closes; a dialog that stays open is cancelled, and the
    // test fails instead of waiting for ever.
    if (!choose.isEmpty() && answered < 300) {
      dialog->selectFile(choose);
      static_cast<QDialog*>(dialog)->accept();
    } else {
      static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
    }
  });
  poll.start();
  action();
  poll.stop();
  return folder;
}

TEST_F(DialogFoldersTest, TheRealDialogsStartInTheWorkFolderAndThenWhereTheLastFileWasChosen) {
  MakeFolder("Qor/DododOzer/libs");
  MakeFolder("elsewhere");
  MakeFile("elsewhere/mine.lst");
  MakeFile("elsewhere/Dev_1_2.xml");
  QtUserDialogs dialogs(Home());
  QString chosen;
  const auto openList = [&] { chosen = dialogs.GetOpenFileName(nullptr, "Event List", "lst;txt"); };
  EXPECT_EQ(AnswerFileDialog(openList, Path("elsewhere/mine.lst")), Path("Qor/DododOzer"));
  EXPECT_EQ(QDir::cleanPath(chosen), Path("elsewhere/mine.lst"));
  EXPECT_EQ(AnswerFileDialog(openList, QString()), Path("elsewhere"));
  // The save dialog of the same kind follows; another kind starts in the work folder.
  EXPECT_EQ(AnswerFileDialog([&] { dialogs.GetSaveFileName(nullptr, "Event List", "lst;txt", "EventList.lst"); },
                             QString()),
            Path("elsewhere"));
  EXPECT_EQ(AnswerFileDialog([&] { dialogs.GetOpenFileName(nullptr, "Stream Library", "ssl;txt"); }, QString()),
            Path("Qor/DododOzer"));

  // The device editor's own dialog starts where device files live.
  QtDeviceEditorDialogs devices(nullptr, Home());
  EXPECT_EQ(AnswerFileDialog([&] { chosen = devices.ChooseDeviceFile(); }, QString()), Path("Qor/DododOzer/libs"));
  EXPECT_TRUE(chosen.isEmpty());
}

}  // namespace
}  // namespace corvalis
