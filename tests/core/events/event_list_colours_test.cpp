/*
 * Pins down the colours of event list rows: a background picked from the event name and the search
 * state, and text colours for the name, the E or W mark and the row number. Each function is
 * called with plain arguments and its result compared, so the cases share no state and can run in
 * any order. Where no colour applies, the name and mark functions return an empty optional, which
 * a caller must handle.
 */
#include "core/events/event_list_colours.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

using namespace list_colour;

// A search hit outranks the background that belongs to the name: "Loop End" goes from the loop
// colour to the search colour.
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
  // On a search hit each of these names turns white, whatever colour it has otherwise, so both
  // calls run for every case.
  for (const Case c : {Case{"Comment", kWhite}, Case{"READ", kCommandNavy}, Case{"WRITE", kCommandNavy},
                       Case{"PING", kCommandGreen}, Case{"USER DEFINED", kCommandGreen},
                       Case{"SET FRAME SHAPE", kMacroPurple}, Case{"CHANGE CLOCK GEAR", kMacroPurple},
                       Case{"SEND MESSAGE", kMacroPurple}, Case{"Data Line Error", kErrorInsertionBrown},
                       Case{"Set Monitoring Outputs", kErrorInsertionBrown}, Case{"Start Stream", kWarningBlue},
                       Case{"Clock Pause", kWarningBlue}, Case{"Loop Begin", kWhite}, Case{"Set SSP", kSspMagenta}}) {
    EXPECT_EQ(NameTextColour(c.name, false), c.colour) << c.name;
    EXPECT_EQ(NameTextColour(c.name, true), kWhite) << c.name;
  }
  // Matching is by exact text: "write" gets no colour although "WRITE" does, and a parameter row's
  // name gets none either.
  EXPECT_FALSE(NameTextColour("Device Address (DA)", false).has_value());
  EXPECT_FALSE(NameTextColour("write", false).has_value());
  EXPECT_FALSE(NameTextColour("RESET", false).has_value());
}

TEST(EventListColoursTest, MarkColours) {
  struct Case {
    const char* name;
    bool searchHit;
    const char* mark;
    uint32_t colour;
  };
  for (const Case c : {Case{"WRITE", false, "E", kErrorRed}, Case{"WRITE", false, "W", kWarningBlue},
                       Case{"Loop Begin", false, "W", kLoopWarningOrange}, Case{"Loop Begin", false, "E", kWhite},
                       // Red and blue do not stand out from the loop, comment and search backgrounds.
                       Case{"Loop End", false, "W", kWhite}, Case{"Loop End", false, "E", kWhite},
                       Case{"Comment", false, "E", kBlack}, Case{"Comment", false, "W", kBlack},
                       Case{"WRITE", true, "E", kErrorRed}, Case{"WRITE", true, "W", kWhite},
                       Case{"Loop Begin", true, "W", kLoopWarningOrange}}) {
    EXPECT_EQ(MarkTextColour(c.name, c.mark, c.searchHit), c.colour) << c.name << ' ' << c.searchHit << c.mark;
  }
  // An empty mark has no colour, even on a row whose name is known.
  EXPECT_FALSE(MarkTextColour("WRITE", "", false).has_value());
}

// The row number is black where black reads and white on the dark backgrounds.
TEST(EventListColoursTest, NumberColours) {
  EXPECT_EQ(NumberTextColour("WRITE", false), kBlack);
  EXPECT_EQ(NumberTextColour("Comment", false), kBlack);
  EXPECT_EQ(NumberTextColour("Loop Begin", false), kWhite);
  EXPECT_EQ(NumberTextColour("Loop End", false), kWhite);
  EXPECT_EQ(NumberTextColour("WRITE", true), kWhite);
  EXPECT_EQ(NumberTextColour("Comment", true), kWhite);
}

// A colour that stands out is returned as it is; otherwise black or white replaces it, whichever
// contrasts with the background. White on white therefore becomes black, and black on the search
// background becomes white.
TEST(EventListColoursTest, ReadableOnKeepsAColourThatStandsOut) {
  EXPECT_EQ(ReadableOn(kErrorRed, kWhite), kErrorRed);
  EXPECT_EQ(ReadableOn(kLoopWarningOrange, kLoopBackground), kLoopWarningOrange);
  EXPECT_EQ(ReadableOn(kBlack, kSearchBackground), kWhite);
  EXPECT_EQ(ReadableOn(kWhite, kWhite), kBlack);
}

}  // namespace
}  // namespace corvalis
