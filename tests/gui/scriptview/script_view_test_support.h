// Shared helpers of the finalization GUI tests: a temporary home folder with its work folder, a
// small event list, and recorded answers to the windows' dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../core/generation/xml_test_support.h"
#include "core/events/event_types.h"
#include "core/files/work_folder.h"
#include "gui/shared/user_dialogs.h"

namespace corvalis::gui_test {

class RecordingDialogs : public UserDialogs {
 public:
  struct SaveDialog {
    QString typeName, extensions, proposedName;
  };
  std::vector<QString> messages;
  std::vector<SaveDialog> saveDialogs;
  QString saveFile;  // empty: the dialog is cancelled

  void ShowMessage(QWidget*, const QString& text) override { messages.push_back(text); }
  SaveChoice AskSaveChanges(QWidget*, const QString&) override { return SaveChoice::Cancel; }
  QString GetSaveFileName(QWidget*, const QString& typeName, const QString& extensions,
                          const QString& proposedName) override {
    saveDialogs.push_back({typeName, extensions, proposedName});
    return saveFile;
  }
};

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::filesystem::path PathOf(const QString& text) {
  return std::filesystem::path(text.toStdString());
}

// Runs the deferred deletions (windows closed with delete-on-close).
inline void FlushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// A session as the program opens it with a short event list: Frame Start, WRITE, READ, a loop of
// two PINGs and a comment.
inline Session ShortListSession() {
  Session s = xml_test::XmlSession();
  AddNewEvent(s, EventKind::FrameStart);
  auto write = AddNewEvent(s, EventKind::Write);
  write->ParameterValue[0] = "1 - Device 1";
  write->ParameterValue[1] = "0x0010";
  write->ParameterValue[2] = "0x55";
  auto read = AddNewEvent(s, EventKind::Read);
  read->ParameterValue[0] = "1 - Device 1";
  read->ParameterValue[1] = "0x0010";
  AddNewEvent(s, EventKind::LoopBegin)->ParameterValue[0] = "2";
  AddNewEvent(s, EventKind::Ping);
  AddNewEvent(s, EventKind::LoopEnd);
  AddNewEvent(s, EventKind::Comment)->ParameterValue[0] = "end of test";
  return s;
}

class HomeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_EQ(EnsureWorkFolder(home()), 0);
  }
  std::filesystem::path home() const { return PathOf(dir_.path()); }
  std::filesystem::path Tmp(const std::string& name) const { return home() / "Qor/DododOzer/tmp" / name; }

  QTemporaryDir dir_;
  RecordingDialogs dialogs_;
};

}  // namespace corvalis::gui_test
