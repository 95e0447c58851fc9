#include "gui/app/window1.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QIcon>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/model/module1.h"
#include "gui/app/application_icon.h"
#include "gui/app/program_resources.h"

namespace corvalis {
namespace {

bool HasOwnIcon(const QWidget& widget) {
  return widget.testAttribute(Qt::WA_SetWindowIcon);
}

TEST(Window1, ShellHasNameTitleAndProgramIcon) {
  Window1 window;
  EXPECT_EQ(window.objectName(), "Window1");
  EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis");
  EXPECT_TRUE(HasOwnIcon(window));
  ASSERT_FALSE(window.windowIcon().isNull());
  const QList<QSize> sizes = window.windowIcon().availableSizes();
  for (int size : {16, 32, 48, 256}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}

TEST(SetApplicationIcon, WindowWithOwnerGivesTheIconToBoth) {
  QWidget owner;
  QDialog tool(&owner);
  const QIcon icon = ProgramIcon();
  SetApplicationIcon(&tool, icon);
  EXPECT_EQ(tool.windowIcon().cacheKey(), icon.cacheKey());
  EXPECT_EQ(owner.windowIcon().cacheKey(), icon.cacheKey());
}

TEST(SetApplicationIcon, WindowWithoutOwnerGetsItsIcon) {
  QDialog tool;
  SetApplicationIcon(&tool, QStringLiteral(":/icons/corvalis_32.png"));
  EXPECT_TRUE(HasOwnIcon(tool));
  EXPECT_FALSE(tool.windowIcon().isNull());
}

TEST(SetApplicationIcon, MissingOrUnreadableFileLeavesNoIconAndRaisesNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString notAnImage = dir.filePath("Corvalis.ico");
  std::ofstream(notAnImage.toStdString()) << "not an icon";
  for (const QString& file : {dir.filePath("missing.ico"), notAnImage}) {
    SCOPED_TRACE(file.toStdString());
    QWidget owner;
    QDialog tool(&owner);
    SetApplicationIcon(&tool, file);
    EXPECT_FALSE(HasOwnIcon(tool));
    EXPECT_FALSE(HasOwnIcon(owner));
  }
}

TEST(ProgramResources, ManIDLoaderReadsTheBuiltInTable) {
  const std::filesystem::path table =
      std::filesystem::path(CORVALIS_TEST_DATA).parent_path().parent_path() / "resources" / "ManID.csv";
  std::ifstream source(table, std::ios::binary);
  ASSERT_TRUE(source.is_open());
  const std::string expected((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(expected.empty());

  InstallManIDLoader();
  ASSERT_TRUE(Module1.ManIDLoader);
  EXPECT_EQ(Module1.ManIDLoader(), expected);
  EXPECT_EQ(ReadResource(QStringLiteral(":/no/such/file")), "");
}

}  // namespace
}  // namespace corvalis
