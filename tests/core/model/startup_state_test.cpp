/*
 * Checks what opening a Session and clearing it again do to its shared state, and that two
 * sessions do not touch each other. InitSharedState comes first: it sets the separators, the first
 * four stream sets, the message templates and the slot colours. ResetAllArray then runs on an
 * opened session, empties the working lists and renews the stream sets. The last test stands apart
 * and checks start values, views and the number parser of Window1State.
 */
#include "core/model/startup_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/model/device.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/session.h"
#include "core/model/stream.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

// A new, not yet opened state for each test.
class StartupStateTest : public ::testing::Test {
 protected:
  // The two references are bound to parts of s, and members are initialised in the order of
  // declaration, so s has to stay first.
  Session s;
  MessagesModule& Messages = s.Messages;
  Module1Module& Module1 = s.Module1;
};

TEST_F(StartupStateTest, SeparatorsFromTheDecimalSeparator) {
  struct Case {
    const char* decimal;
    const char* thousand;
  };
  const Case cases[] = {{",", "."}, {".", ","}, {"'", ""}};
  for (const auto& c : cases) {
    Session opened;
    InitSharedState(opened, c.decimal);
    EXPECT_EQ(opened.Module1.strDecimalSeparator, c.decimal);
    EXPECT_EQ(opened.Module1.strThousandSeparator, c.thousand) << c.decimal;
  }
  // Without a separator given, the user's locale gives it.
  InitSharedState(s);
  EXPECT_EQ(Module1.strDecimalSeparator, Module1Module::GetDecimalSeparator());
}

TEST_F(StartupStateTest, OpenBuildsSetsTemplatesAndColours) {
  // Both flags are set before opening, so that the checks below can tell a cleared flag from one
  // left alone.
  Module1.ColorUsed[0] = 1;
  Module1.ColorUsed[24] = 1;
  InitSharedState(s, ".");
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
  InitSharedState(s, ",");
  const auto oldSet = Module1.Streams[2];
  const auto dumWrite = Messages.DumWrite;
  // Lists that are cleared and lists that are kept both get an entry; otherwise the checks after
  // the reset would pass on lists that were empty all along.
  Messages.AddEvent(std::make_shared<MsgEvent>("WRITE"));
  Messages.AddScriptItem(std::make_shared<MsgEvent>("WRITE"));
  Messages.AddContent(std::make_shared<Content>());
  Messages.CopyList.push_back(std::make_shared<MsgEvent>("READ"));
  Module1.Devices.push_back(std::make_shared<Device>());
  Module1.OpenRecentFileName.push_back("a.lst");
  Module1.GetSlotColor();

  ResetAllArray(s);
  EXPECT_TRUE(Messages.EventList.empty());
  EXPECT_EQ(Messages.EventItemCount, 0);
  EXPECT_TRUE(Messages.ScriptList.empty());
  EXPECT_EQ(Messages.ScriptListCount, 0);
  EXPECT_TRUE(Messages.ChannelContent.empty());
  EXPECT_EQ(Messages.iStreamCount, 0);
  EXPECT_TRUE(Module1.Devices.empty());
  for (size_t i = 0; i < 4; ++i) ASSERT_NE(Module1.Streams[i], nullptr) << i;
  // The set is a new object, not the old one emptied, so a pointer taken before a reset no longer
  // leads to the current set.
  EXPECT_NE(Module1.Streams[2], oldSet);
  EXPECT_EQ(Module1.Streams[4], nullptr);

  EXPECT_EQ(Messages.DumWrite, dumWrite);
  EXPECT_EQ(Messages.CopyList.size(), 1u);
  EXPECT_EQ(Module1.OpenRecentFileName.size(), 1u);
  EXPECT_EQ(Module1.ColorUsed[0], 1);
  EXPECT_EQ(Module1.ColorSet[0], 0xA6EDA7u);
  EXPECT_EQ(Module1.strDecimalSeparator, ",");
}

// Opening one state leaves another as it was.
TEST_F(StartupStateTest, OpeningOneStateLeavesAnotherAlone) {
  Session other;
  InitSharedState(s, ",");
  for (const auto& set : other.Module1.Streams) EXPECT_EQ(set, nullptr);
  EXPECT_EQ(other.Messages.DumWrite, nullptr);
  EXPECT_EQ(other.Module1.ColorSet[0], 0u);
  EXPECT_EQ(other.Module1.strDecimalSeparator, "");

  InitSharedState(other, ".");
  for (size_t i = 0; i < 4; ++i) EXPECT_NE(other.Module1.Streams[i], Module1.Streams[i]) << i;
  EXPECT_NE(other.Messages.DumWrite, Messages.DumWrite);
  other.Messages.AddEvent(std::make_shared<MsgEvent>("WRITE"));
  // Only s is reset, after other has got its event, so a list shared by the two would show as a
  // count of 0.
  ResetAllArray(s);
  EXPECT_EQ(other.Messages.EventItemCount, 1);
  EXPECT_EQ(Module1.strDecimalSeparator, ",");
}

TEST(Window1StateTest, StartValuesAndParser) {
  Window1State state;
  EXPECT_EQ(state.flgSpotError, 1);
  EXPECT_EQ(state.flgScriptWasEdited, 0);
  // The parts are views of the one state.
  EXPECT_EQ(&state.Settings().iSWLevel, &state.iSWLevel);
  EXPECT_EQ(&state.Editing().flgScriptWasEdited, &state.flgScriptWasEdited);
  EXPECT_EQ(&state.PostProcess().flgSpotError, &state.flgSpotError);
  // The two parsers are held against each other, not against fixed numbers. The texts include both
  // hex prefixes, a value just past 32 bits and digits with a letter between.
  for (const char* text : {"", "0x1F", "&h10", "255", "0x100000000", "12x34"}) {
    EXPECT_EQ(Window1State::StringValue(text), Module1Module::StringValue(text)) << text;
  }
}

}  // namespace
}  // namespace corvalis
