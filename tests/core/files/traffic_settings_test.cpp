#include "core/files/traffic_settings.h"

#include <gtest/gtest.h>

#include "core/files/startup.h"
#include "core/model/module1.h"

namespace corvalis {
namespace {

TEST(TrafficSettingsTest, MenuItemLists) {
  EXPECT_EQ(AuxClockItems().size(), 12u);
  EXPECT_EQ(AuxClockItems()[9], "9.6");
  EXPECT_EQ(BootFrequencyItems().size(), 9u);
  const auto rows = BootRowItems();
  ASSERT_EQ(rows.size(), 23u);
  EXPECT_EQ(rows[0], "0 - 48 rows");
  EXPECT_EQ(rows[14], "14 - 250 rows");
  EXPECT_EQ(rows[15], "16 - 192 rows");
  EXPECT_EQ(Module1Module::BootRowCode(15), 16);
  EXPECT_EQ(rows[22], "23 - 180 rows");
  const auto columns = BootColumnItems();
  ASSERT_EQ(columns.size(), 8u);
  EXPECT_EQ(columns[7], "7 - 16 columns");
  EXPECT_EQ(ConnectorModeItems()[2], "PDM - 4 Ch. IN && 4 Ch. OUT");
  const auto addresses = TrackAddressItems();
  ASSERT_EQ(addresses.size(), 14u);
  EXPECT_EQ(addresses[13], "15");
  EXPECT_EQ(TrackPortItems().size(), 15u);
  EXPECT_EQ(TrackAddressPosition(13), 12);
  EXPECT_EQ(TrackAddressPosition(15), 13);
  EXPECT_EQ(TrackAddressPosition(14), -1);
}

TEST(TrafficSettingsTest, DecimalReading) {
  struct Case {
    const char* text;
    int64_t scale;
    int64_t value;
  };
  const Case cases[] = {{"1.8", 1000, 1800},
                        {"1,8", 1000, 1800},
                        {"1.005", 1000, 1005},
                        {"3.3", 1000, 3300},
                        {"", 1000, 0},
                        {"abc", 1000, 0},
                        {" 2.5V", 1000, 2500},
                        {"-1.2", 1000, -1200},
                        {"11.2896", 1000000, 11289600},
                        {"2.8824", 1000000, 2882400},
                        {"12", 1000000, 12000000}};
  for (const Case& c : cases) EXPECT_EQ(ReadScaledDecimal(c.text, c.scale), c.value) << c.text;
}

TEST(TrafficSettingsTest, SettingsReadBackFromTheirText) {
  for (int64_t mv : {1800, 3300, 1005, 0}) EXPECT_EQ(ReadScaledDecimal(ScaledText(mv, 1000, "."), 1000), mv);
  for (const std::string& item : AuxClockItems()) {
    const int64_t hz = ReadScaledDecimal(item, 1000000);
    EXPECT_EQ(ReadScaledDecimal(ScaledText(hz, 1000000, ","), 1000000), hz) << item;
  }
  EXPECT_EQ(ScaledText(1800, 1000, "."), "1.8");
  EXPECT_EQ(ScaledText(12288000, 1000000, "."), "12.288");
  EXPECT_EQ(ScaledText(3072000, 1000000, ","), "3,072");
}

TEST(TrafficSettingsTest, PcmClockValues) {
  EXPECT_EQ(PCMFreqOfRateText("352.8"), 22579200);
  EXPECT_EQ(PCMFreqOfRateText("384"), 24576000);
  EXPECT_EQ(PCMFreqOfRateText("48"), 3072000);
  EXPECT_EQ(PCMFreqOfRateText("11.025"), 705600);
  for (size_t i = 0; i < kPCMSampleRateItems.size(); ++i)
    EXPECT_EQ(PCMFreqOfRateText(kPCMSampleRateItems[i]), PCMFreqOfPosition(static_cast<int64_t>(i)));
  EXPECT_EQ(PCMDividerOfText("25"), 25);
  for (size_t i = 0; i < kPCMDividerItems.size(); ++i)
    EXPECT_EQ(PCMDividerOfText(kPCMDividerItems[i]), PCMDividerOfPosition(static_cast<int64_t>(i)));
}

TEST(TrafficSettingsTest, ScriptDefinitionLines) {
  EXPECT_TRUE(ScriptDefinitionLines("").empty());
  EXPECT_EQ(ScriptDefinitionLines("one\rtwo"), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(ScriptDefinitionLines("one\ntwo\r\n"), (std::vector<std::string>{"one", "two", ""}));
}

}  // namespace
}  // namespace corvalis
