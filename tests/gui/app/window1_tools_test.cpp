// The main window's way into the tool windows: the Tools menu opens the library editors on the
// window's own session, FINALIZE runs a generation, and closing the main window closes the editors.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "gui/generation/finalize_controller.h"
#include "gui/libraries/device_editor.h"
#include "gui/libraries/stream_editor_window.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

TEST_F(Window1Test, ToolsMenuOpensTheLibraryEditorsAndClosingTheWindowClosesThem) {
  Window1& window = Open();
  ASSERT_TRUE(window.RunMenuCommand("ToolsDeviceLibraryEditor"));
  ASSERT_TRUE(window.RunMenuCommand("ToolsStreamLibraryEditor"));
  ASSERT_NE(CurrentDeviceEditor(), nullptr);
  ASSERT_NE(StreamEditor(), nullptr);
  EXPECT_TRUE(CurrentDeviceEditor()->isVisible());
  EXPECT_TRUE(StreamEditor()->isVisible());

  // A second choice shows the same windows.
  DeviceEditor* devices = CurrentDeviceEditor();
  FrameView* streams = StreamEditor();
  ASSERT_TRUE(window.RunMenuCommand("ToolsDeviceLibraryEditor"));
  ASSERT_TRUE(window.RunMenuCommand("ToolsStreamLibraryEditor"));
  EXPECT_EQ(CurrentDeviceEditor(), devices);
  EXPECT_EQ(StreamEditor(), streams);

  EXPECT_TRUE(window.close());
  QTest::qWait(0);
  EXPECT_EQ(CurrentDeviceEditor(), nullptr);
  EXPECT_EQ(StreamEditor(), nullptr);
}

TEST_F(Window1Test, FinalizeButtonRunsTheGenerationOfTheWindowsList) {
  Window1& window = Open();
  window.findChild<QPushButton*>("B_WriteFrame")->click();
  auto* finalize = window.findChild<FinalizeController*>();
  ASSERT_NE(finalize, nullptr);
  window.findChild<QPushButton*>("B_Finalize")->click();
  ASSERT_NE(finalize->ProgressWindow(), nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(!finalize->IsRunning(), 20000);
  // The run's script is the window's own: a Frame Start of the boot shape and the WRITE at least.
  EXPECT_GE(window.GetSession().Messages.ScriptListCount, 2);
}

}  // namespace
}  // namespace corvalis
