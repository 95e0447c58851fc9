// The channel feed selector window: its layout state, the source enabling, opening on each kind of
// feed, the frequency suggestions and what Finish and the close box leave in the row.
#include "gui/feeds/feed_selector.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "core/files/startup.h"
#include "core/model/content.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"
#include "core/model/stream.h"

namespace corvalis {
namespace {

// Opens one feed selector at a time on a single "Set TG Stream" row and checks both directions:
// feed text into controls, and controls back into the row. SetUp builds the session and the row;
// each test then calls Open with a feed text and looks widgets up by object name. The window is
// driven by clicks and by direct calls of its action methods, with the file dialog replaced by a
// function where one is needed. Afterwards the row shows what was stored and written_ shows which
// channel was reported.
class FeedSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSharedState(session_, ".");
    StreamCollection& set = *session_.Module1.Streams[0];
    auto stream = std::make_shared<Stream>();
    stream->Name = "Stream 0";
    stream->iNbrOfChannels = 2;
    set.DataStream.push_back(stream);
    set.iNumberOfStream = 1;
    // 96 bits a frame at 256000 frames per second make 24576000 bits per second, two for each
    // cycle of this clock. The suggestion test depends on this frame rate.
    set.iBusFrequency = 12288000;  // 48 rows x 2 columns: 256000 frames per second
    row_ = std::make_shared<Content>();
    row_->Name = "Set TG Stream";
    row_->ParameterValue[0] = "A0 - Stream 0";
    // Slot 0 names the stream and slots 2 and 3 hold the feeds of channels 0 and 1, hence four
    // parameters for two channels.
    row_->ParameterCount = 4;
  }

  FeedSelector* Open(const std::string& feed, int64_t channel = 0) {
    // The text must be in place before the window is constructed, since the window takes its first
    // state from the row.
    row_->ParameterValue[static_cast<size_t>(channel + 2)] = feed;
    FeedSelector::Calls calls;
    calls.FeedWritten = [this](const std::shared_ptr<Content>&, int64_t channel) {
      written_.push_back(channel);
    };
    calls.RowExists = [](const std::shared_ptr<Content>&) { return true; };
    // A second Open in the same test destroys the previous window here, so widget pointers found
    // earlier must not be used after it.
    selector_ = std::make_unique<FeedSelector>(row_, channel, session_.Module1, calls);
    // selector_ owns the window. With delete-on-close set, close() would free it and the
    // unique_ptr would free it a second time.
    selector_->setAttribute(Qt::WA_DeleteOnClose, false);
    return selector_.get();
  }

  // A missing widget is reported by name, but null is still returned, so a caller that
  // dereferences the result crashes after the message.
  template <class T>
  T* Find(const char* name) {
    T* widget = selector_->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  bool Enabled(const char* name) { return Find<QWidget>(name)->isEnabled(); }

  Session session_;
  std::shared_ptr<Content> row_;
  std::unique_ptr<FeedSelector> selector_;
  std::vector<int64_t> written_;
};

TEST_F(FeedSelectorTest, LayoutStateAndEnabling) {
  // A text that matches no known feed ends in the third choice with 1000 and -10 in its fields.
  Open("no keyword here");
  EXPECT_EQ(selector_->size(), QSize(568, 507));
  EXPECT_EQ(selector_->windowTitle(), "Stream A0 feed selector");
  EXPECT_TRUE(Find<QRadioButton>("RB_FeedSelection2")->isChecked());
  EXPECT_EQ(Find<QLineEdit>("T_Frequency")->text(), "1000");
  EXPECT_EQ(Find<QLineEdit>("T_Amplitude")->text(), "-10");
  EXPECT_EQ(Find<QLabel>("L_N")->text(), "N=1");
  EXPECT_EQ(Find<QLabel>("L_NbFr")->text(), "15");
  const char* const controls[] = {"T_FileName",  "B_FileBrowse",  "T_Frequency",     "T_Amplitude",
                                  "PopTestMode", "T_RegFileName", "B_RegFileBrowse", "L_BRAInfo"};
  // One row for each radio button, one column for each entry of controls: row 2 enables
  // T_Frequency and T_Amplitude and none of the other six.
  const bool expected[4][8] = {{true, true, false, false, false, false, false, false},
                               {false, false, false, false, true, false, false, false},
                               {false, false, true, true, false, false, false, false},
                               {false, false, false, false, false, true, true, true}};
  for (int member = 0; member < 4; ++member) {
    Find<QRadioButton>(("RB_FeedSelection" + std::to_string(member)).c_str())->click();
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(Enabled(controls[i]), expected[member][i]) << member << " " << controls[i];
    EXPECT_TRUE(Enabled("PopWF"));
  }
}

TEST_F(FeedSelectorTest, OpensOnEachKind) {
  Open("PRBS");
  EXPECT_TRUE(Find<QRadioButton>("RB_FeedSelection1")->isChecked());
  EXPECT_TRUE(Enabled("PopTestMode"));
  Open("File: capture.wav");
  EXPECT_EQ(Find<QLineEdit>("T_FileName")->text(), "capture.wav");
  Open("Square: 2.500000kHz; -6dBFs");
  EXPECT_EQ(Find<QComboBox>("PopWF")->currentText(), "Square");
  // The feed text is in kHz and the field in Hz: 2.500000kHz becomes 2500.
  EXPECT_EQ(Find<QLineEdit>("T_Frequency")->text(), "2500");
  EXPECT_EQ(Find<QLineEdit>("T_Amplitude")->text(), "-6");
  Open("BRA: File=");
  EXPECT_TRUE(Find<QRadioButton>("RB_FeedSelection3")->isChecked());
  EXPECT_NE(Find<QLabel>("L_BRAInfo")->text(), "-");
}

TEST_F(FeedSelectorTest, SuggestionsStoreNAndMAtOnce) {
  Open("Sine: 1kHz; -3dBFs");
  selector_->PopupMenu = [](QMenu& menu, const QPoint&) -> QAction* {
    EXPECT_EQ(menu.actions().size(), 11);
    return menu.actions().at(5);
  };
  QMenu menu;
  ASSERT_TRUE(selector_->T_Frequency_ConstructContextualMenu(menu));
  ASSERT_EQ(menu.actions().size(), 11);
  // The tone is frame rate x M / N: 256000 x 1 / 256 = 1000.
  EXPECT_EQ(menu.actions().at(5)->text(), "1000 (N=256; M=1)");
  selector_->T_Frequency_ContextualMenuAction(menu.actions().at(5));
  // The field takes the entry's text up to the bracket, trailing space included.
  EXPECT_EQ(Find<QLineEdit>("T_Frequency")->text(), "1000 ");
  EXPECT_EQ(row_->N[2], 256u);
  EXPECT_EQ(row_->M[2], 1u);
  // The label follows 15 x N: 15 x 256 = 3840, and 15 for N=1 in the layout test.
  EXPECT_EQ(Find<QLabel>("L_NbFr")->text(), "3840");
  // Closing without Finish keeps the feed text.
  selector_->close();
  EXPECT_EQ(row_->ParameterValue[2], "Sine: 1kHz; -3dBFs");
  EXPECT_TRUE(written_.empty());
}

TEST_F(FeedSelectorTest, FinishWritesTheChosenSource) {
  Open("Sine: 1kHz; -3dBFs", 1);
  Find<QRadioButton>("RB_FeedSelection1")->click();
  Find<QComboBox>("PopTestMode")->setCurrentIndex(2);
  ASSERT_TRUE(selector_->B_Finish_Action());
  EXPECT_EQ(row_->ParameterValue[3], "Static1");
  // The callback receives the channel number 1, not the parameter slot 3 checked above.
  EXPECT_EQ(written_, (std::vector<int64_t>{1}));
  EXPECT_FALSE(selector_->isVisible());
}

TEST_F(FeedSelectorTest, CancelledBrowseKeepsTheField) {
  Open("File: kept.bin");
  // A null string stands for a cancelled dialog.
  selector_->ChooseFile = [] { return QString(); };
  selector_->B_FileBrowse_Action();
  EXPECT_EQ(Find<QLineEdit>("T_FileName")->text(), "kept.bin");
  selector_->ChooseFile = [] { return QStringLiteral("/tmp/new.bin"); };
  selector_->B_RegFileBrowse_Action();
  EXPECT_EQ(Find<QLineEdit>("T_RegFileName")->text(), "/tmp/new.bin");
}

}  // namespace
}  // namespace corvalis
