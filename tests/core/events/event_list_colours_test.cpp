#include "core/events/event_list_colours.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

using namespace list_colour;

TEST(EventListColoursTest, Backgrounds) {
  EXPECT_EQ(RowBackground("WRITE", false), kWhite);
  EXPECT_EQ(RowBackground("Comment", false), kCommentBackground);
  EXPECT_EQ(RowBackground("Loop Begin", false), kLoopBackground);
  EXPECT_EQ(RowBackground("Loop End", false), kLoopBackground);
  EXPECT_EQ(RowBackground("Text", false), kWhite);  // the parameter row of a comment
  EXPECT_EQ(RowBackground("Comment", true), kSearchBackground);
  EXPECT_EQ(RowBackground("Loop End", true), kSearchBackground);
}

TEST(EventListColoursTest, TextColourByName) {
  struct Case {
    const char* name;
    uint32_t colour;
  };
  for (const Case c : {Case{"Comment", kWhite}, Case{"READ", kCommandNavy}, Case{"WRITE", kCommandNavy},
                       Case{"PING", kCommandGreen}, Case{"USER DEFINED", kCommandGreen},
                       Case{"SET FRAME SHAPE", kMacroPurple}, Case{"CHANGE CLOCK GEAR", kMacroPurple},
                       Case{"SEND MESSAGE", kMacroPurple}, Case{"Data Line Error", kErrorInsertionBrown},
                       Case{"Set Monitoring Outputs", kErrorInsertionBrown}, Case{"Start Stream", kWarningBlue},
                       Case{"Clock Pause", kWarningBlue}, Case{"Loop Begin", kWhite}, Case{"Set SSP", kSspMagenta}}) {
    EXPECT_EQ(NameTextColour(c.name, false), c.colour) << c.name;
    EXPECT_EQ(NameTextColour(c.name, true), kWhite) << c.name;
  }
  EXPECT_FALSE(NameTextColour("Device Address (DA)", false).has_value());
  EXPECT_FALSE(NameTextColour("write", false).has_value());
  EXPECT_FALSE(NameTextColour("RESET", false).has_value());
}

TEST(EventListColoursTest, MarkColours) {
  EXPECT_EQ(MarkTextColour("WRITE", "E"), kErrorRed);
  EXPECT_EQ(MarkTextColour("Loop End", "W"), kWarningBlue);
  EXPECT_EQ(MarkTextColour("Loop Begin", "W"), kLoopWarningOrange);
  EXPECT_EQ(MarkTextColour("Loop Begin", "E"), kWhite);
  EXPECT_FALSE(MarkTextColour("WRITE", "").has_value());
}

}  // namespace
}  // namespace corvalis
