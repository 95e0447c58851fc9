/*
 * Tests the bus settings of a stream set: frame rows, frame columns and clock frequency. The
 * handlers write the choice into the set that the form shows, recompute the frame rate and the
 * rates of DumStream, and raise both edited flags. Refused or unchanged choices must leave flags
 * and drawing alone. The set stores menu codes for its shape, while the form keeps the row and
 * column counts that the codes stand for.
 */
#include "core/libraries/stream_library_bus.h"

#include <gtest/gtest.h>

#include "../test_support.h"
#include "core/libraries/stream_library_definition.h"
#include "core/libraries/stream_library_list.h"

namespace corvalis {
namespace {

// The editor opened on set A (12,288,000 Hz, 48 rows, 2 columns), the
// library not yet edited.
class StreamBusTest : public test_support::SharedStateTest {
 protected:
  // Missing frequencies are filled in before the form reads them; clearing the flags last gives
  // Edited and Untouched a known start.
  void SetUp() override {
    DefaultBusFrequencies(s);
    RefreshStreamList(form, s, 0);
    Window1.flgScriptWasEdited = 0;
    Module1.flgLibraryWasEdited = 0;
  }
  StreamCollection& SetA() { return *Module1.Streams[0]; }
  // Not the opposite of Untouched: with just one flag raised, both return false.
  bool Edited() const { return s.Window1.flgScriptWasEdited == 1 && s.Module1.flgLibraryWasEdited == 1; }
  bool Untouched() const { return s.Window1.flgScriptWasEdited == 0 && s.Module1.flgLibraryWasEdited == 0; }

  StreamLibraryForm form;
};

// The count is read from the item's text, not from its code: "10 - 120 rows" gives 120. A reserved
// item has no count and gives 0, which the row handler refuses.
TEST_F(StreamBusTest, ItemCounts) {
  struct Case {
    const char* item;
    int64_t count;
  };
  for (const Case& c : {Case{"0 - 48 rows", 48}, Case{"10 - 120 rows", 120}, Case{"23 - 180 rows", 180},
                        Case{"15 - Reserved", 0}}) {
    EXPECT_EQ(RowCountOfItem(c.item), c.count) << c.item;
  }
  for (const Case& c : {Case{"0 - 2 columns", 2}, Case{"4 - 10 columns", 10}, Case{"7 - 16 columns", 16}}) {
    EXPECT_EQ(ColumnCountOfItem(c.item), c.count) << c.item;
  }
  EXPECT_EQ(RowItems().size(), 24u);
  EXPECT_EQ(ColumnItems().size(), 8u);
}

TEST_F(StreamBusTest, RowChoiceStoresCodeAndFrameRate) {
  const int64_t grids = form.BareGridDraws;
  PopRows_Change(form, s, 1);  // "1 - 50 rows"
  EXPECT_EQ(SetA().iFrameRows, 1);
  EXPECT_EQ(form.iFrameRows, 50);
  // The bus carries two bits per clock, so the rate in kHz is 2 * 12288 / (50 * 2) = 245.76. With
  // 48 rows it is 24576 / 96 = 256.
  EXPECT_DOUBLE_EQ(SetA().fFrameRate, 245.76);
  EXPECT_EQ(form.T_FrameRate, "245.76");
  EXPECT_EQ(form.BareGridDraws, grids + 1);
  EXPECT_EQ(form.Focus, kFocusBusFrequency);
  EXPECT_TRUE(Edited());

  PopRows_Change(form, s, 0);  // "0 - 48 rows"
  EXPECT_EQ(SetA().iFrameRows, 0);
  EXPECT_DOUBLE_EQ(SetA().fFrameRate, 256);
  EXPECT_EQ(form.T_FrameRate, "256");
}

TEST_F(StreamBusTest, SameRowCountChangesNothing) {
  const int64_t grids = form.BareGridDraws;
  PopRows_Change(form, s, 0);
  EXPECT_EQ(form.BareGridDraws, grids);
  EXPECT_TRUE(Untouched());
}

TEST_F(StreamBusTest, ReservedRowCodeIsRefused) {
  PopRows_Change(form, s, 3);  // "3 - 64 rows"
  const int64_t grids = form.BareGridDraws;
  Window1.flgScriptWasEdited = 0;
  Module1.flgLibraryWasEdited = 0;
  PopRows_Change(form, s, 15);
  // The popup goes back to the stored code, so it does not show a choice that the set did not
  // take.
  EXPECT_EQ(form.PopRows, 3);
  EXPECT_EQ(SetA().iFrameRows, 3);
  EXPECT_EQ(form.iFrameRows, 64);
  EXPECT_EQ(form.BareGridDraws, grids);
  EXPECT_TRUE(Untouched());
}

// A stored code 15 is shown as it is, unlike one chosen by the user. Its zero rows make the frame
// size 0, the divisor of frame rate and span, so the rate reads "0" and the span text stays empty.
TEST_F(StreamBusTest, ShapeOfZeroFromAFileNeverDivides) {
  SetA().iFrameRows = 15;
  RefreshStreamList(form, s, 0);
  EXPECT_EQ(form.iFrameRows, 0);
  EXPECT_EQ(form.T_FrameRate, "0");
  EXPECT_EQ(form.PopRows, 15);
  T_SampleInterval_TextChange(form, Module1, "64");
  EXPECT_EQ(form.L_SampleWarning, "");
}

TEST_F(StreamBusTest, ColumnChoiceRefillsTheSubFrameMenus) {
  PopHStart_Change(form, Module1, 5);
  PopHStop_Change(form, Module1, 9);
  PopColumns_Change(form, s, 3);  // "3 - 8 columns"
  EXPECT_EQ(SetA().iFrameColumns, 3);
  EXPECT_EQ(form.iFrameCols, 8);
  const std::vector<std::string> items{"0", "1", "2", "3", "4", "5", "6", "7"};
  EXPECT_EQ(form.HStartItems, items);
  EXPECT_EQ(form.HStopItems, items);
  // Both menus go to item 1, even though the earlier start 5 would still fit into 8 columns: the
  // choice is reset, not clamped.
  EXPECT_EQ(form.PopHStart, 1);
  EXPECT_EQ(form.PopHStop, 1);
  EXPECT_EQ(form.DumStream.iHStart, 1);
  EXPECT_EQ(form.DumStream.iHStop, 1);
  EXPECT_EQ(form.T_FrameRate, "64");
  EXPECT_TRUE(Edited());
}

TEST_F(StreamBusTest, FrequencyTexts) {
  struct Case {
    const char* text;
    int64_t hz;
  };
  // The number is in MHz, with comma and point both read as decimal mark, so "1,000" is 1 MHz.
  // Text after the number is ignored, and fractions of a hertz are cut: 1.9 Hz becomes 1.
  for (const Case& c : {Case{"12,288", 12288000}, Case{"12.288", 12288000}, Case{"1,000", 1000000},
                        Case{"24.576 MHz", 24576000}, Case{"1e1", 10000000}, Case{"0.0000019", 1},
                        Case{"9.6", 9600000}, Case{"  -2", -2000000}}) {
    SCOPED_TRACE(c.text);
    T_BusFrequency_TextChange(form, s, c.text);
    EXPECT_EQ(SetA().iBusFrequency, c.hz);
    EXPECT_EQ(form.T_BusFrequency, c.text);
  }
}

TEST_F(StreamBusTest, FrequencyTextThatIsNoNumberChangesNothing) {
  // The last two are numbers, but as MHz they exceed the range of int64_t in Hz, so they are
  // refused like text.
  for (const char* text : {"", "abc", "-", "99999999999999", "1e20"}) {
    SCOPED_TRACE(text);
    T_BusFrequency_TextChange(form, s, text);
    EXPECT_EQ(SetA().iBusFrequency, 12288000);
    EXPECT_EQ(form.T_FrameRate, "256");
    EXPECT_TRUE(Untouched());
  }
}

TEST_F(StreamBusTest, FrequencyGivesRatesOfTheStreamUnderDefinition) {
  T_SampleInterval_TextChange(form, Module1, "64");
  T_BusFrequency_TextChange(form, s, "24.576");
  // 2 * 24576 / 64 = 768 kHz; half the clock gives 384. The span of 3 * 64 = 192 slots over
  // 96-slot frames does not depend on the frequency.
  EXPECT_DOUBLE_EQ(form.DumStream.fSampleRate, 768);
  EXPECT_EQ(form.T_FrameRate, "512");
  T_BusFrequency_TextChange(form, s, "12.288");
  EXPECT_EQ(form.L_SampleRate, "384 KHz");
  EXPECT_EQ(form.L_PayloadRate, "384 KHz (interval=64)");
  EXPECT_EQ(form.L_SampleWarning, "3 DataBlocks span over 2 frames");
}

// The refresh fills the frequency field, yet the stored value must survive to the last hertz. The
// largest int64_t is in the list because a double cannot hold it exactly.
TEST_F(StreamBusTest, ShowingASetWritesItsFrequencyBackUnchanged) {
  for (int64_t hz :
       {12288000LL, 11289600LL, 9600000LL, 24576000LL, 44100000LL, 1LL, 12000000LL, 9223372036854775807LL}) {
    SetA().iBusFrequency = hz;
    RefreshStreamList(form, s, 0);
    EXPECT_EQ(SetA().iBusFrequency, hz) << form.T_BusFrequency;
  }
  SetA().iBusFrequency = 12288000;
  RefreshStreamList(form, s, 0);
  EXPECT_EQ(form.T_BusFrequency, "12.288");
  EXPECT_EQ(form.T_FrameRate, "256");
  EXPECT_TRUE(Untouched());
}

// Builds its own session because the separator is set by InitSharedState. It changes how the
// frequency is shown, while typed text may use either mark.
TEST(StreamBusLocale, CommaDecimalSeparator) {
  Session s;
  InitSharedState(s, ",");
  DefaultBusFrequencies(s);
  StreamLibraryForm form;
  RefreshStreamList(form, s, 0);
  EXPECT_EQ(form.T_BusFrequency, "12,288");
  T_BusFrequency_TextChange(form, s, "24.576");
  EXPECT_EQ(s.Module1.Streams[0]->iBusFrequency, 24576000);
  T_BusFrequency_TextChange(form, s, "12,288");
  EXPECT_EQ(s.Module1.Streams[0]->iBusFrequency, 12288000);
}

TEST_F(StreamBusTest, DefineTogglesTheBusControls) {
  EXPECT_FALSE(form.BusControlsEnabled);
  B_SetDefine_Action(form, true);
  EXPECT_TRUE(form.BusControlsEnabled);
  B_SetDefine_Action(form, false);
  EXPECT_FALSE(form.BusControlsEnabled);
}

TEST(StreamBusDefault, SetsWithoutFrequencyGetTheDefault) {
  Session s = test_support::OpenedSession();
  s.Module1.Streams[1]->iBusFrequency = 24576000;
  // The result counts the sets that were filled in: three of four, as set 1 has its own value. A
  // second call finds none, and filling in does not count as an edit.
  EXPECT_EQ(DefaultBusFrequencies(s), 3);
  EXPECT_EQ(s.Module1.Streams[0]->iBusFrequency, 12288000);
  EXPECT_EQ(s.Module1.Streams[1]->iBusFrequency, 24576000);
  EXPECT_EQ(s.Module1.Streams[3]->iBusFrequency, 12288000);
  EXPECT_EQ(s.Module1.flgLibraryWasEdited, 0);
  EXPECT_EQ(s.Window1.flgScriptWasEdited, 0);
  EXPECT_EQ(DefaultBusFrequencies(s), 0);
}

}  // namespace
}  // namespace corvalis
