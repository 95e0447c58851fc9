// Shared pieces of the device library editor's window tests: dialogs that answer from fields and
// record what they were asked, and a program state with a small manufacturer table.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <memory>

#include "../../core/libraries/device_test_support.h"
#include "../../core/test_support.h"
#include "core/libraries/device_editor_state.h"
#include "gui/shared/program_resources.h"
#include "gui/layout/control_table.h"
#include "gui/libraries/device_editor.h"
#include "gui/libraries/device_editor_dialogs.h"
#include "gui/menus/menu_table.h"

namespace corvalis::test_support {

class FakeDeviceEditorDialogs : public DeviceEditorDialogs {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool AskToGoOn(const std::string& question) override {
    questions.push_back(question);
    return true;
  }
  std::filesystem::path ChooseExportFolder() override {
    ++folderDialogs;
    return folder;
  }
  DeviceSaveChoice AskSaveDevices(const std::string& question) override {
    questions.push_back(question);
    return choice;
  }
  QString ChooseDeviceFile() override {
    ++deviceFileDialogs;
    return deviceFile;
  }
  QString ChooseIconFile(const QString& title, const QString& prompt, const QString& typeName,
                         const QString& extensions, const QString& startFolder) override {
    iconDialog = {title, prompt, typeName, extensions, startFolder};
    return iconFile;
  }

  std::vector<std::string> messages;
  std::vector<std::string> questions;
  DeviceSaveChoice choice = DeviceSaveChoice::Cancel;
  int folderDialogs = 0;
  std::filesystem::path folder;
  int deviceFileDialogs = 0;
  QString deviceFile;
  QStringList iconDialog;
  QString iconFile;
};

// The device of the golden file as read back: its port registers carry the edited mark.
inline std::shared_ptr<Device> ReadFullDevice() {
  auto device = FullDevice();
  for (auto& port : device->Ports) port->PortRegEdited.fill(1);
  return device;
}

class DeviceEditorWindowTest : public ::testing::Test {
 protected:
  DeviceEditorWindowTest() {
    InitProgramResources();
    Module1Module& module1 = s.Module1;
    module1.ManIDLoader = [] { return std::string("0102;Twelve Audio\r2345;Qor Audio\r"); };
  }

  DeviceEditor* Open() {
    editor = std::make_unique<DeviceEditor>(s, home.path(), &dialogs);
    editor->SetToday(GoldenDate);
    editor->show();
    QApplication::processEvents();
    return editor.get();
  }

  template <class T>
  T* Get(const char* name) {
    T* widget = editor->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(nullptr, widget) << name;
    return widget;
  }
  QTreeWidget* List(const char* name) { return Get<QTreeWidget>(name); }
  QAction* MenuItem(const char* name) { return FindMenuItem(editor->MenuBar3(), QString::fromUtf8(name)); }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    Module1Module& module1 = s.Module1;
    for (const auto& d : module1.Devices) names.push_back(d->Name);
    return names;
  }

  Session s = OpenedSession();
  ScratchFolder home;
  FakeDeviceEditorDialogs dialogs;
  std::unique_ptr<DeviceEditor> editor;
};

// The texts of row `row` of `list`, column by column; empty for a row that does not exist.
inline QStringList Cells(QTreeWidget* list, int row) {
  QStringList cells;
  QTreeWidgetItem* item = list->topLevelItem(row);
  if (item == nullptr) return cells;
  for (int c = 0; c < list->columnCount(); ++c) cells << item->text(c);
  return cells;
}

// A click on cell (row, column) of `list`.
inline void ClickCell(QTreeWidget* list, int row, int column) {
  const QRect rect = list->visualItemRect(list->topLevelItem(row));
  const int x = list->header()->sectionViewportPosition(column) + 4;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
}

// Types `text` into the cell editor that is open and ends the edit.
inline void TypeIntoCellEditor(QTreeWidget* list, const QString& text) {
  const QList<QLineEdit*> editors = list->viewport()->findChildren<QLineEdit*>();
  ASSERT_FALSE(editors.isEmpty());
  QLineEdit* cellEditor = editors.back();
  cellEditor->setText(text);
  QTest::keyClick(cellEditor, Qt::Key_Return);
  QApplication::processEvents();
}

// Files dropped on the middle of `target`, as a drag from a file manager delivers them.
inline void DropFiles(QWidget* target, const QStringList& files) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& file : files) urls << QUrl::fromLocalFile(file);
  data.setUrls(urls);
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

}  // namespace corvalis::test_support
