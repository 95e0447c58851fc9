/*
 * Tests the one-line summary that a Content row builds from its parameter arrays. A row is filled
 * by index, ParameterCount says how many entries are in use, and Summary joins those as
 * label=value, taking the label from the parentheses in the name and shortening the value.
 */
#include "core/model/content.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

TEST(ContentTest, SummaryOfNewRows) {
  Content row;
  EXPECT_EQ(row.Summary(), "");
  EXPECT_EQ(row.flgFileIsGenerated, 0);

  row.Name = "Set PDM Output Port";
  row.ParameterName[0] = "Stream Definition (S)";
  row.ParameterValue[0] = "None";
  row.ParameterName[1] = "Data Lane (L)";
  row.ParameterValue[1] = "0 - Primary Data Lane 0";
  // Entries 0 and 1 are taken, so channel ch goes to index ch + 1: Ch1 to 2 and Ch8 to 9, with the
  // SDO entries following from 10.
  for (int ch = 1; ch <= 8; ++ch) {
    row.ParameterName[ch + 1] = "Channel " + std::to_string(ch) + " (Ch" + std::to_string(ch) + ")";
    row.ParameterValue[ch + 1] = "0 - Deactivate";
  }
  const char* setups[] = {"0 - Ch1 & Ch2 DDR", "0 - Ch3 & Ch4 DDR", "0 - Ch5 & Ch6 DDR", "0 - Ch7 & Ch8 DDR"};
  for (int k = 0; k < 4; ++k) {
    row.ParameterName[10 + k] = "SDO" + std::to_string(k + 1) + " Setup (SDO" + std::to_string(k + 1) + ")";
    row.ParameterValue[10 + k] = setups[k];
  }
  row.ParameterCount = 14;
  EXPECT_EQ(
      row.Summary(),
      "S=None, L=0, Ch1=0, Ch2=0, Ch3=0, Ch4=0, Ch5=0, Ch6=0, Ch7=0, Ch8=0, SDO1=0, SDO2=0, SDO3=0, SDO4=0");

  // The cut falls one character before the first hyphen, so the level goes and the semicolon
  // stays.
  row.ParameterValue[2] = "Sine: 1kHz; -10dBFs";
  row.ParameterCount = 3;
  EXPECT_EQ(row.Summary(), "S=None, L=0, Ch1=Sine: 1kHz;");
  row.ParameterCount = 2;  // later entries hold feeds but are not shown
  EXPECT_EQ(row.Summary(), "S=None, L=0");
}

}  // namespace
}  // namespace corvalis
