// Draws the "Traffic Initialization" page and the channel feed selector for the documentation
// (docs/traffic-initialization.png, docs/channel-feed-selector.png). Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests
//   --gtest_filter='*TrafficInitScreenshots*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/generation/stream_list_rules.h"
#include "core/model/content.h"
#include "core/model/stream.h"
#include "gui/app/traffic_init_page.h"
#include "gui/feeds/feed_selector.h"
#include "gui/layout/tab_panel.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

// An unset variable and an empty one both read as an empty string, so either falls back to docs/.
// The folder is not created here, so it must exist before a picture is saved.
QString DocsFolder() {
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  return named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
}

TEST_F(Window1Test, DISABLED_TrafficInitScreenshots) {
  Window1& window = Open();
  Module1Module& module1 = WindowModule1();
  StreamCollection& set = *module1.Streams[0];
  for (const char* name : {"Microphone pair", "Speaker left/right"}) {
    auto stream = std::make_shared<Stream>();
    stream->Name = name;
    stream->iNbrOfChannels = 2;
    set.DataStream.push_back(stream);
  }
  // Appending to DataStream does not change this separate count, so it is set by hand to match the
  // two streams added above.
  set.iNumberOfStream = 2;
  set.iBusFrequency = 12288000;
  window.TabPanel2()->SetCurrentPage(1);
  window.show();
  Find<QComboBox>("PopPDMSetup")->setCurrentIndex(1);
  Find<QLineEdit>("T_Creator")->setText(QStringLiteral("Test bench"));
  TrafficInitPage& page = window.TrafficPage();
  for (int i = 0; i < 2; ++i) Find<QPushButton>("B_AddStream")->click();
  MessagesModule& messages = WindowMessages();
  SetStreamParameter(*messages.ChannelContent[2], 0, "A0", module1, 1, StreamChoice::Menu);
  SetStreamParameter(*messages.ChannelContent[3], 0, "A1", module1, 1, StreamChoice::Menu);
  messages.ChannelContent[3]->ParameterValue[3] = "PRBS";
  // The stream parameters were changed in the content objects, not through the page's widgets, so
  // the list is refreshed before its third row (index 2) is opened.
  page.StreamListRefresh();
  page.StreamListBox()->topLevelItem(2)->setExpanded(true);
  // Lets pending layout and paint events run before the grab.
  QCoreApplication::processEvents();
  // Keeps a text caret or focus frame out of the picture; focusWidget() is null when nothing has
  // the focus.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  // A failed save ends the test here, so the second picture is not attempted.
  ASSERT_TRUE(window.grab().save(QDir(DocsFolder()).filePath("traffic-initialization.png")));

  // Parameter 0 of this content is the one set to "A0" above.
  page.ShowFeedSelector(messages.ChannelContent[2], 0);
  FeedSelector* selector = page.OpenFeedSelector();
  ASSERT_NE(selector, nullptr);
  QCoreApplication::processEvents();
  // Repeated because opening the selector can move the focus.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  ASSERT_TRUE(selector->grab().save(QDir(DocsFolder()).filePath("channel-feed-selector.png")));
}

}  // namespace
}  // namespace corvalis
