// Shared helpers of the stream library editor's tests: a program state as the program opens it,
// recorded answers to the editor's questions and a log of the main window's refreshes.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "core/model/session.h"
#include "core/model/startup_state.h"
#include "gui/shared/user_dialogs.h"
#include "gui/layout/control_table.h"
#include "gui/libraries/stream_editor_window.h"

namespace corvalis {

class EditorDialogs : public UserDialogs {
 public:
  std::vector<QString> messages;
  std::vector<QString> questions;
  int saveDialogs = 0;
  SaveChoice answer = SaveChoice::DontSave;
  QString saveFile;  // empty: the save dialog is cancelled

  void ShowMessage(QWidget*, const QString& text) override { messages.push_back(text); }
  SaveChoice AskSaveChanges(QWidget*, const QString& question) override {
    questions.push_back(question);
    return answer;
  }
  QString GetSaveFileName(QWidget*, const QString& typeName, const QString& extensions,
                          const QString& proposedName) override {
    ++saveDialogs;
    EXPECT_EQ(typeName, "Stream Library");
    EXPECT_EQ(extensions, "ssl");
    EXPECT_EQ(proposedName, "StreamLib.ssl");
    return saveFile;
  }
};

class StreamEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSharedState(s, ".");
    links.dialogs = &dialogs;
    links.calls.UpdateEventList = [this] { log.push_back("UpdateEventList"); };
    links.calls.EventListRefresh = [this] { log.push_back("EventListRefresh"); };
    links.calls.StreamListRefresh = [this] { log.push_back("StreamListRefresh"); };
    links.calls.SetMacroParameters = [this](int64_t i) {
      log.push_back("SetMacroParameters " + std::to_string(i));
    };
  }
  void TearDown() override {
    CloseStreamEditor();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  FrameView& Open() {
    editor = ShowStreamEditor(s, links);
    return *editor;
  }

  template <class T>
  T* Find(const char* name) {
    T* widget = editor->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QComboBox* Popup(const char* name) { return Find<QComboBox>(name); }
  QLineEdit* Field(const char* name) { return Find<QLineEdit>(name); }
  QTreeWidget* List() { return Find<QTreeWidget>("ListDataStream"); }

  // Where a control lies in window coordinates.
  QRect InWindow(const QWidget* widget) const {
    return QRect(widget->mapTo(editor, QPoint(0, 0)), widget->size());
  }

  // Types a text into a field as the user does: the field emptied, then the text.
  void Type(const char* name, const QString& text) {
    QLineEdit* field = Field(name);
    field->setText(text);
  }

  Session s;
  EditorDialogs dialogs;
  StreamEditorLinks links;
  std::vector<std::string> log;
  FrameView* editor = nullptr;
};

}  // namespace corvalis
