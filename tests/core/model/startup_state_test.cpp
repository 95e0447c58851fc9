#include "core/model/startup_state.h"

#include <gtest/gtest.h>

#include "core/model/device.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

class StartupStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages.reset();
    Module1.reset();
  }
  void TearDown() override {
    Messages.reset();
    Module1.reset();
  }
};

TEST_F(StartupStateTest, SeparatorsFromTheDecimalSeparator) {
  struct Case {
    const char* decimal;
    const char* thousand;
  };
  const Case cases[] = {{",", "."}, {".", ","}, {"'", ""}};
  for (const auto& c : cases) {
    Module1.reset();
    InitSharedState(c.decimal);
    EXPECT_EQ(Module1.strDecimalSeparator, c.decimal);
    EXPECT_EQ(Module1.strThousandSeparator, c.thousand) << c.decimal;
  }
}

TEST_F(StartupStateTest, OpenBuildsSetsTemplatesAndColours) {
  Module1.ColorUsed[0] = 1;
  Module1.ColorUsed[24] = 1;
  InitSharedState(".");
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_NE(Module1.Streams[i], nullptr) << i;
    EXPECT_EQ(Module1.Streams[i]->iNumberOfStream, 0) << i;
  }
  EXPECT_EQ(Module1.Streams[4], nullptr);
  EXPECT_NE(Module1.Streams[0], Module1.Streams[1]);
  ASSERT_NE(Messages.DumFrame, nullptr);
  ASSERT_NE(Messages.DumSSP, nullptr);
  EXPECT_EQ(Module1.ColorSet[24], 0xFB37DFu);
  // Only the flags from 24 on are cleared at start-up.
  EXPECT_EQ(Module1.ColorUsed[0], 1);
  EXPECT_EQ(Module1.ColorUsed[24], 0);
}

TEST_F(StartupStateTest, ResetAllArrayEmptiesTheListsOnly) {
  InitSharedState(",");
  const auto oldSet = Module1.Streams[2];
  const auto dumWrite = Messages.DumWrite;
  Messages.AddEvent(std::make_shared<MsgEvent>("WRITE"));
  Messages.AddScriptItem(std::make_shared<MsgEvent>("WRITE"));
  Messages.AddContent(std::make_shared<Content>());
  Messages.CopyList.push_back(std::make_shared<MsgEvent>("READ"));
  Module1.Devices.push_back(std::make_shared<Device>());
  Module1.OpenRecentFileName.push_back("a.lst");
  Module1.GetSlotColor();

  ResetAllArray();
  EXPECT_TRUE(Messages.EventList.empty());
  EXPECT_EQ(Messages.EventItemCount, 0);
  EXPECT_TRUE(Messages.ScriptList.empty());
  EXPECT_EQ(Messages.ScriptListCount, 0);
  EXPECT_TRUE(Messages.ChannelContent.empty());
  EXPECT_EQ(Messages.iStreamCount, 0);
  EXPECT_TRUE(Module1.Devices.empty());
  for (size_t i = 0; i < 4; ++i) ASSERT_NE(Module1.Streams[i], nullptr) << i;
  EXPECT_NE(Module1.Streams[2], oldSet);
  EXPECT_EQ(Module1.Streams[4], nullptr);

  EXPECT_EQ(Messages.DumWrite, dumWrite);
  EXPECT_EQ(Messages.CopyList.size(), 1u);
  EXPECT_EQ(Module1.OpenRecentFileName.size(), 1u);
  EXPECT_EQ(Module1.ColorUsed[0], 1);
  EXPECT_EQ(Module1.ColorSet[0], 0xA6EDA7u);
  EXPECT_EQ(Module1.strDecimalSeparator, ",");
}

TEST(Window1StateTest, StartValuesAndParser) {
  Window1State state;
  EXPECT_EQ(state.flgSpotError, 1);
  EXPECT_EQ(state.flgScriptWasEdited, 0);
  for (const char* text : {"", "0x1F", "&h10", "255", "0x100000000", "12x34"}) {
    EXPECT_EQ(Window1State::StringValue(text), Module1Module::StringValue(text)) << text;
  }
}

}  // namespace
}  // namespace corvalis
