// The viewer's export handlers: the save dialog each offers, the export on its task, the one message
// of a failure, a cancelled dialog or export that writes nothing.
#include "gui/streamview/stream_export_actions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <vector>

#include "../../core/test_support.h"
#include "core/dsp/pcm_samples.h"
#include "gui/shared/user_dialogs.h"
#include "gui/task_pump.h"

namespace corvalis {
namespace {

// Runs StreamExportActions against scripted dialogs and a real temporary folder, then checks the
// file bytes, the recorded messages and the running signals. A test puts the dialog's answer in
// saveFile and calls Export; the work then goes on in a task while the test continues. Finish
// joins that task and delivers its events, so results are checked after it, except where Shutdown
// must do the stopping itself. Samples reach the export through a callback that reads samples_,
// which lets a test change them between calls.
class ExportDialogs : public UserDialogs {
 public:
  std::vector<QString> messages;
  std::vector<QStringList> saves;  // type name, extensions, proposed name
  QString saveFile;                // empty: cancelled
  void ShowMessage(QWidget*, const QString& text) override { messages.push_back(text); }
  SaveChoice AskSaveChanges(QWidget*, const QString&) override { return SaveChoice::Cancel; }
  QString GetSaveFileName(QWidget*, const QString& typeName, const QString& extensions,
                          const QString& proposedName) override {
    // Recorded before the answer is given, so a cancelled dialog counts as shown too.
    saves.push_back({typeName, extensions, proposedName});
    return saveFile;
  }
};

std::shared_ptr<const StreamSamples> TwoBlocks(size_t blocks = 2) {
  auto s = std::make_shared<Stream>();
  s->iNbrOfChannels = 1;
  s->iSampleLength = 16;
  s->fSampleRate = 48.0;
  s->flgPCM = 1;
  s->iPortEnable = 1;
  // With one channel a block is one word, so `blocks` is also the word count. The 16-bit sample
  // 0x1234 sits in the upper half.
  s->iSamplesPCM.assign(blocks, 0x12340000);
  return std::make_shared<const StreamSamples>(ExtractPCMSamples(s));
}

class StreamExportActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // The callback reads samples_ when it is called, not here. An empty spectrum snapshot is
    // enough because no test compares spectrum output.
    actions_ = new StreamExportActions(
        window_, dialogs_, [this] { return samples_; },
        [] { return std::make_shared<const SpectrumSnapshot>(); });
    QObject::connect(actions_, &StreamExportActions::RunningChanged,
                     [this](bool running) { running_.push_back(running); });
  }
  // Waits for the export task and delivers its events.
  void Finish() {
    // Join comes first so that everything the task posted is queued when Drain runs; the other
    // order could leave its last events undelivered.
    actions_->Pump().GetTask().Join();
    actions_->Pump().Drain();
  }
  QString File(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }
  std::string Bytes(const QString& file) { return test_support::ReadFileBytes(file.toStdString()); }

  QTemporaryDir folder_;
  QWidget window_;
  ExportDialogs dialogs_;
  std::shared_ptr<const StreamSamples> samples_ = TwoBlocks();
  StreamExportActions* actions_ = nullptr;
  std::vector<bool> running_;
};

TEST_F(StreamExportActionsTest, ExportWritesTheChosenFileOnItsTask) {
  dialogs_.saveFile = File("blocks.csv");
  EXPECT_TRUE(actions_->Export(StreamExport::DataBlocks, "Export Data Blocks in CSV"));
  EXPECT_TRUE(actions_->Running());
  // The samples the export reads are the ones taken when it began.
  samples_ = TwoBlocks(5);
  Finish();
  EXPECT_FALSE(actions_->Running());
  EXPECT_EQ(running_, (std::vector<bool>{true, false}));
  EXPECT_EQ(dialogs_.saves,
            (std::vector<QStringList>{{"Data Blocks (HEX format)", "csv;txt", "DataBlocks.csv"}}));
  // Two rows rather than five prove that the later samples were not used. The whole word is
  // printed in hex, with a comma after the last channel too.
  EXPECT_EQ(Bytes(File("blocks.csv")),
            "Block number,RxReady,TxReady,channels\r\n0,1,1,12340000,\r\n1,1,1,12340000,\r\n");
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(StreamExportActionsTest, ACancelledDialogWritesNothingAndShowsNothing) {
  test_support::WriteFileBytes(File("Samples.bin").toStdString(), "old");
  // The result is true although nothing starts, so it does not tell whether an export began;
  // Running() does.
  EXPECT_TRUE(actions_->Export(StreamExport::SamplesBin, "Export Samples in Binary"));
  EXPECT_FALSE(actions_->Running());
  EXPECT_TRUE(running_.empty());
  EXPECT_EQ(dialogs_.saves, (std::vector<QStringList>{{"Samples (binary format)", "bin", "Samples.bin"}}));
  EXPECT_EQ(Bytes(File("Samples.bin")), "old");
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(StreamExportActionsTest, AFailureShowsTheOneMessageAndKeepsTheOldFile) {
  const QString target = File("DataBlocks.bin");
  test_support::WriteFileBytes(target.toStdString(), "old");
  dialogs_.saveFile = target;
  {
    // The lock must span Finish, since the write happens on the task, and it ends before the
    // folder is read again.
    test_support::UnwritableFolder locked(folder_.path().toStdString());
    if (!locked.Supported()) GTEST_SKIP() << "no read-only folders here";
    actions_->Export(StreamExport::DataBlocksBin, "ExportData Blocks in Binary");
    Finish();
  }
  EXPECT_EQ(dialogs_.saves,
            (std::vector<QStringList>{{"Data Blocks (binary format)", "bin", "DataBlocks.bin"}}));
  // Comparing the whole vector checks both the exact wording and that the message appears once.
  EXPECT_EQ(
      dialogs_.messages,
      std::vector<QString>{"The file is unavailble for write transactions.  Check if it is not Read-Only or "
                           "locked by another application."});
  EXPECT_EQ(Bytes(target), "old");
}

TEST_F(StreamExportActionsTest, ACancelledExportLeavesTheOldFileAndShowsNothing) {
  // Four million blocks keep the export busy until Cancel arrives; two could be written before it.
  samples_ = TwoBlocks(4000000);
  const QString target = File("Samples.csv");
  test_support::WriteFileBytes(target.toStdString(), "old");
  dialogs_.saveFile = target;
  actions_->Export(StreamExport::Samples, "Export Samples in CSV");
  // A second request while the export runs shows no dialog.
  actions_->Export(StreamExport::Traces, "Export Time Data");
  actions_->Cancel();
  Finish();
  EXPECT_EQ(dialogs_.saves.size(), 1u);
  EXPECT_FALSE(actions_->Running());
  EXPECT_EQ(Bytes(target), "old");
  // Hidden files are counted so that a partial file left beside the target would show.
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(StreamExportActionsTest, ShutdownStopsARunningExportAndRefusesNewOnes) {
  samples_ = TwoBlocks(4000000);
  const QString target = File("DataBlocks.csv");
  test_support::WriteFileBytes(target.toStdString(), "old");
  dialogs_.saveFile = target;
  actions_->Export(StreamExport::DataBlocks, "Export Data Blocks in CSV");
  // No Finish follows: Shutdown itself must have ended the task by the time it returns.
  actions_->Shutdown();
  EXPECT_FALSE(actions_->Running());
  EXPECT_FALSE(actions_->Pump().GetTask().IsRunning());
  EXPECT_EQ(Bytes(target), "old");
  actions_->Export(StreamExport::Samples, "Export Samples in CSV");
  EXPECT_EQ(dialogs_.saves.size(), 1u);
  EXPECT_FALSE(actions_->Running());
  // Delivers whatever the stopped task left queued, so a late message would be caught by the next
  // check.
  actions_->Pump().Drain();
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

}  // namespace
}  // namespace corvalis
