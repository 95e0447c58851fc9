// The command section of the XML script: frames, resets, clock pauses,
// loops, control words, comments, generator actions and stream start/stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/generation/xml_writer.h"
#include "../test_support.h"
#include "xml_test_support.h"

namespace corvalis {
namespace {

using namespace xml_test;
using Lines = std::vector<std::string>;

// The opening line of a default FrameStart() that has no earlier frame to take its Phy from. Tests
// compare whole lines, so spacing and attribute order count.
const char* const kNewFrame =
    "<Swframe Repeat=\"1\" rows=\"48\" cols=\"2\" preq=\"0\" StaticSync=\"177\" Phy=\"0\" DynamicSync=\"Valid\" "
    "Parity=\"Valid\" nak=\"0\" ack=\"0\" >";
const char* const kNewPing = "   <controlword opcode=\"0\" ssp=\"0\" breq=\"0\" brel=\"0\" reserved=\"0\" />";

class XmlCommandsTest : public ::testing::Test {
 protected:
  Session s = XmlSession();
  // These references bind to parts of s, so s must be declared ahead of them: members are
  // initialised in declaration order.
  MessagesModule& Messages = s.Messages;
  Window1State& Window1 = s.Window1;

  // The lines of the command section for `script`: from the separator line
  // after "</Init>" (excluded) to "<Command>" (excluded).
  Lines Commands(std::vector<std::shared_ptr<MsgEvent>> script) {
    // Each call replaces the whole script and runs a full build, so one test can call this
    // repeatedly; event numbers start again at 0.
    Messages.SetScript(std::move(script));
    EXPECT_EQ(GenerateXML(s, {}, TestOptions()), 0);
    const Lines all = Window1.strXML.Lines();
    const auto init = std::find(all.begin(), all.end(), "</Init>");
    const auto command = std::find(all.begin(), all.end(), "<Command>");
    // A missing marker, or a <Command> standing too early, gives an empty list instead of a
    // reversed range. The caller's comparison then fails in a readable way.
    if (init == all.end() || command == all.end() || command < init + 2) return {};
    return Lines(init + 2, command);
  }
};

TEST_F(XmlCommandsTest, FramesWithCarriedPhyAndDynamicSync) {
  auto second = FrameStart();
  // Rows and columns are chosen by the code ahead of the dash: 3 gives 64 rows and 1 gives 4
  // columns.
  second->ParameterValue[1] = "3 - 64 rows";
  second->ParameterValue[2] = "1 - 4 columns";
  second->ParameterValue[5] = "1 - High PHY";
  // The wording decides the attribute: one bit error becomes Invalid1, while the next test shows
  // other spellings of invalid becoming Invalid2.
  second->ParameterValue[6] = "Invalid - 1 bit error";
  second->ParameterValue[9] = "1 - Yes";
  const Lines expected = {
      "<!-- Event #0 : Frame Start -->",
      kNewFrame,
      "   <!-- Event #1 : PING -->",
      kNewPing,
      "</Swframe>",
      " ",
      "<!-- Event #2 : Frame Start -->",
      "<Swframe Repeat=\"1\" rows=\"64\" cols=\"4\" preq=\"0\" StaticSync=\"177\" Phy=\"1\" "
      "DynamicSync=\"Invalid1\" Parity=\"Valid\" nak=\"0\" ack=\"1\" >",
      "</Swframe>",
      " ",
  };
  // The first frame is closed by the second Frame Start and the last one by the end of the script.
  // Both closings add a line holding a single space.
  EXPECT_EQ(Commands({FrameStart(), Ping(), second}), expected);
  // The current event ends on the index of the last script entry, not on the number of entries.
  EXPECT_EQ(Window1.iCurrentEventList, 2);
}

TEST_F(XmlCommandsTest, FrameAttributeForms) {
  // Each case changes one parameter of a default frame. Codes outside the tables give 48 rows or 0
  // columns, so 24 is not read as a number of rows. Hexadecimal is accepted after 0x or &h, but
  // Repeat is copied as written, so "0x10" stays "0x10". For DynamicSync, words match in any case,
  // 0x1F ends as 15, and an unknown word such as "Valid-ish" leaves the attribute empty.
  const struct {
    size_t parameter;
    const char* value;
    const char* attribute;
  } cases[] = {
      {1, "15 - x", "rows=\"48\""},       {1, "24", "rows=\"48\""},          {1, "12", "rows=\"150\""},
      {1, "12 - 150 Rows", "rows=\"150\""}, {1, "", "rows=\"48\""},          {2, "8", "cols=\"0\""},
      {4, "0x0F", "StaticSync=\"15\""},   {6, "valid", "DynamicSync=\"Valid\""},
      {6, "INVALID", "DynamicSync=\"Invalid2\""}, {6, "Invalid - 2 bit errors", "DynamicSync=\"Invalid2\""},
      {6, "0x1F", "DynamicSync=\"15\""},  {6, "7", "DynamicSync=\"7\""},     {6, "", "DynamicSync=\"0\""},
      {6, "Valid-ish", "DynamicSync=\"\""}, {0, "3", "Repeat=\"3\""},         {0, "0x10", "Repeat=\"0x10\""},
      {7, "Invalid", "Parity=\"Invalid\""}, {3, "1", "preq=\"1\""},           {5, "repeat", "Phy=\"0\""},
      {5, "&h1 - x", "Phy=\"1\""},
  };
  for (const auto& c : cases) {
    auto frame = FrameStart();
    frame->ParameterValue[c.parameter] = c.value;
    const Lines lines = Commands({frame});
    // A lone frame takes four lines: event comment, opening tag, closing tag and separator.
    ASSERT_EQ(lines.size(), 4u);
    // The spaces on both sides make the match cover a complete attribute, not the tail of a longer
    // name.
    EXPECT_NE(lines[1].find(std::string(" ") + c.attribute + " "), std::string::npos)
        << c.value << " -> " << lines[1];
  }
}

TEST_F(XmlCommandsTest, PhyIsCarriedAcrossResetsAndLoops) {
  auto high = FrameStart();
  // Only this first frame sets the Phy; the frame inside the loop has to take over the 1 across
  // the reset and the loop start.
  high->ParameterValue[5] = "1 - High PHY";
  const Lines lines =
      Commands({high, Entry("RESET", {"2048"}), Entry("Loop Begin", {"1"}), FrameStart(), Entry("Loop End", {})});
  ASSERT_GE(lines.size(), 7u);
  // Counted from the end: four lines for the frame and three for the Loop End (comment, tag,
  // separator) make seven, so this is the frame's comment and the next check reads its tag.
  EXPECT_EQ(lines[lines.size() - 7], "<!-- Event #3 : Frame Start -->");
  EXPECT_NE(lines[lines.size() - 6].find("Phy=\"1\""), std::string::npos);
}

TEST_F(XmlCommandsTest, LoopResetAndClockPauseListing) {
  // Loop Begin, Loop End, RESET and Clock Pause first close the open frame. Loop Begin and RESET
  // also write a separator of their own ahead of their comment, which is why two blank entries in
  // a row appear there and not before Loop End or Clock Pause.
  const Lines expected = {
      "<!-- Event #0 : Frame Start -->",
      kNewFrame,
      "   <!-- Event #1 : PING -->",
      kNewPing,
      "</Swframe>",
      " ",
      " ",
      "<!-- Event #2 : Loop Begin -->",
      "<Loop Repeat=\"4\" >",
      " ",
      "<!-- Event #3 : Frame Start -->",
      kNewFrame,
      "   <!-- Event #4 : PING -->",
      kNewPing,
      "</Swframe>",
      " ",
      "<!-- Event #5 : Loop End -->",
      "</Loop>",
      " ",
      " ",
      "<!-- Event #6 : RESET -->",
      "<Reset Nbc=\"2048\" />",
      " ",
      "<!-- Event #7 : Frame Start -->",
      kNewFrame,
      "   <!-- Event #8 : PING -->",
      kNewPing,
      "</Swframe>",
      " ",
      "<!-- Event #9 : Clock Pause -->",
      "<ClockPause Restart=\"10\" Stopping=\"1\"/>",
      " ",
  };
  EXPECT_EQ(Commands({FrameStart(), Ping(), Entry("Loop Begin", {"4"}), FrameStart(), Ping(), Entry("Loop End", {}),
                      Entry("RESET", {"2048"}), FrameStart(), Ping(), Entry("Clock Pause", {"10", "1 - Yes"})}),
            expected);
}

TEST_F(XmlCommandsTest, FrameLevelEntriesWithoutAnOpenFrame) {
  // With no frame open there is no closing tag to write, yet a PING still produces its control
  // word. RESET copies "0x800" as written, whereas the clock pause turns "0x10" into 16. Event #6
  // is missing since Set SSP writes no line but still uses up a number.
  const Lines expected = {
      " ",
      "<!-- Event #0 : RESET -->",
      "<Reset Nbc=\"0x800\" />",
      " ",
      " ",
      "<!-- Event #1 : RESET -->",
      "<Reset Nbc=\"0\" />",
      " ",
      "   <!-- Event #2 : PING -->",
      kNewPing,
      " ",
      "<!-- Event #3 : Clock Pause -->",
      "<ClockPause Restart=\"16\" Stopping=\"0\"/>",
      " ",
      " ",
      "<!-- Event #4 : Loop Begin -->",
      "<Loop Repeat=\"Infinite\" >",
      " ",
      "<!-- Event #5 : loop end -->",
      "</Loop>",
      " ",
      " ",
      "<!-- Event #7 : Loop Begin -->",
      "<Loop Repeat=\"2\" >",
      " ",
      "<!-- Event #8 : Loop End -->",
      "</Loop>",
      " ",
  };
  // "loop end" in lower case closes the loop all the same, and its event comment keeps the
  // spelling of the script.
  EXPECT_EQ(Commands({Entry("RESET", {"0x800"}), Entry("RESET", {"0"}), Ping(), Entry("Clock Pause", {"0x10", "0 - No"}),
                      Entry("Loop Begin", {"Infinite"}), Entry("loop end", {}), Entry("Set SSP", {"1"}),
                      Entry("Loop Begin", {"2"}), Entry("Loop End", {})}),
            expected);
}

TEST_F(XmlCommandsTest, LoopsThatDoNotPairStopTheBuildAndWriteNoFile) {
  // In the second case the only Loop End pairs with the nearer Loop Begin, entry #1, so the
  // message names entry #0 as the one left open.
  const struct {
    std::vector<std::shared_ptr<MsgEvent>> script;
    const char* why;
  } cases[] = {
      {{FrameStart(), Ping(), Entry("Loop End", {})}, "The Loop End of script entry #2 has no Loop Begin before it"},
      {{Entry("Loop Begin", {"4"}), Entry("loop begin", {"2"}), FrameStart(), Ping(), Entry("Loop End", {})},
       "The Loop Begin of script entry #0 has no Loop End after it"},
  };
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "corvalis_unpaired_loops.xml";
  // Clears a file left by an earlier run; otherwise the check that no file exists could fail for a
  // reason unrelated to this build.
  std::filesystem::remove(file);
  for (const auto& c : cases) {
    Messages.SetScript(c.script);
    std::string failure;
    XmlOptions options = TestOptions();
    options.failure = &failure;
    EXPECT_EQ(GenerateXML(s, file, options), kXmlCommandSection);
    EXPECT_EQ(failure, c.why);
    // The reason is reported twice, through the caller's pointer and in the window state, and both
    // must agree.
    EXPECT_EQ(Window1.strXMLFailure, c.why);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  // Loops that pair build, and the failure of the build before is gone.
  Messages.SetScript({Entry("Loop Begin", {"4"}), FrameStart(), Ping(), Entry("Loop End", {})});
  EXPECT_EQ(GenerateXML(s, {}, TestOptions()), kXmlOk);
  EXPECT_TRUE(Window1.strXMLFailure.empty());
}

// A count that the generator cannot run stops the build at its entry, named with its parameter; the
// lenient readings of the control words stay.
TEST_F(XmlCommandsTest, CountsThatAreNotCountsStopTheBuildAndWriteNoFile) {
  // The upper limit is the largest signed 64-bit value; the twenty nines used below lie beyond it.
  const char* const kRange = "a whole number from 0 to 9223372036854775807";
  auto repeated = [](const char* repeat) {
    auto frame = FrameStart();
    frame->ParameterValue[0] = repeat;
    return frame;
  };
  // Most entries hold just the start of the message, up to the quoted value; the first case and
  // the "Yes" case spell out the wording that follows for a count and for a flag. Set SSP writes
  // no line, yet its period is checked like the other counts.
  const struct {
    std::vector<std::shared_ptr<MsgEvent>> script;
    std::string why;
  } cases[] = {
      {{repeated("abc"), Ping()},
       "The Repeat of script entry #0 is \"abc\", not a count the generator can run (it takes " + std::string(kRange) +
           ", decimal or hexadecimal after 0x)"},
      {{repeated("-5"), Ping()}, "The Repeat of script entry #0 is \"-5\""},
      {{repeated(""), Ping()}, "The Repeat of script entry #0 is \"\""},
      {{Entry("Loop Begin", {"-5"}), FrameStart(), Ping(), Entry("Loop End", {})},
       "The Repeat (CNT) of script entry #0 is \"-5\""},
      {{Entry("Loop Begin", {"99999999999999999999"}), FrameStart(), Ping(), Entry("Loop End", {})},
       "The Repeat (CNT) of script entry #0 is \"99999999999999999999\""},
      {{FrameStart(), Ping(), Entry("RESET", {"-5"})}, "The Number of clock cycles (NBC) of script entry #2 is \"-5\""},
      {{FrameStart(), Ping(), Entry("Clock Pause", {"-1", "0 - No"})},
       "The Restart Delay in frames (RD) of script entry #2 is \"-1\""},
      {{FrameStart(), Ping(), Entry("Clock Pause", {"1", "Yes"})},
       "The Stopping Frame (SF) of script entry #2 is \"Yes\", not a count the generator can run (it takes 0 or 1, "
       "as \"0 - No\" or \"1 - Yes\")"},
      {{Entry("Set SSP", {"-5"}), FrameStart(), Ping()}, "The Period (P) of script entry #0 is \"-5\""},
  };
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "corvalis_not_counts.xml";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The file is written again for each case, so a build that emptied or replaced it before
    // failing would show up in the comparison below.
    test_support::WriteFileBytes(file, "old script");
    Messages.SetScript(c.script);
    std::string failure;
    XmlOptions options = TestOptions();
    options.failure = &failure;
    EXPECT_EQ(GenerateXML(s, file, options), kXmlCommandSection);
    // Cutting the message to the length of the expected text lets the shorter entries match as
    // prefixes.
    EXPECT_EQ(failure.substr(0, c.why.size()), c.why);
    EXPECT_EQ(Window1.strXMLFailure, failure);
    EXPECT_EQ(test_support::ReadFileBytes(file), "old script");
  }
  std::filesystem::remove(file);
  // Counts that are counts build, hexadecimal ones kept as written; the control words read as ever.
  const Lines lines = Commands({Entry("Set SSP", {"0"}), repeated("0x10"), Write("0 - x", "0x60", "junk"),
                                Entry("Loop Begin", {"0x0F"}), FrameStart(), Entry("PING", {"abc", "-1", ""}),
                                Entry("Loop End", {}), Entry("RESET", {"0x800"}), Entry("Clock Pause", {"&h10", "1"})});
  // Looks for a complete line, so indentation matters in the texts passed to it.
  const auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("<Swframe Repeat=\"0x10\" rows=\"48\" cols=\"2\" preq=\"0\" StaticSync=\"177\" Phy=\"0\" "
                  "DynamicSync=\"Valid\" Parity=\"Valid\" nak=\"0\" ack=\"0\" >"));
  EXPECT_TRUE(has("   <controlword opcode=\"3\" DeviceAddress=\"0\" RegisterAddress=\"0x0060\" Data=\"0x00\" />"));
  EXPECT_TRUE(has("<Loop Repeat=\"0x0F\" >"));
  // The -1 is printed as an unsigned 64-bit number, which wraps to 2^64 - 1.
  EXPECT_TRUE(has("   <controlword opcode=\"0\" ssp=\"0\" breq=\"18446744073709551615\" brel=\"0\" reserved=\"0\" />"));
  EXPECT_TRUE(has("<Reset Nbc=\"0x800\" />"));
  // "&h10" is hexadecimal 16, and a Stopping value of "1" needs no label behind it.
  EXPECT_TRUE(has("<ClockPause Restart=\"16\" Stopping=\"1\"/>"));
  EXPECT_TRUE(Window1.strXMLFailure.empty());
}

TEST_F(XmlCommandsTest, ControlWords) {
  // Device addresses come out in decimal, so 0x0B gives 11. Register addresses are hexadecimal
  // with at least four digits and an even number of them: 0x5 becomes 0x0005, decimal 96 becomes
  // 0x0060 and 0x12345 becomes 0x012345. Data without a prefix is decimal, so "10" gives 0x0A. A
  // user defined word takes its opcode from its first parameter.
  const struct {
    std::shared_ptr<MsgEvent> entry;
    const char* line;
  } cases[] = {
      {Write("15 - Broadcast", "0x0060", "0x3F"),
       "<controlword opcode=\"3\" DeviceAddress=\"15\" RegisterAddress=\"0x0060\" Data=\"0x3F\" />"},
      {Write("0 - Not Enumerated", "0x0000", "0x00"),
       "<controlword opcode=\"3\" DeviceAddress=\"0\" RegisterAddress=\"0x0000\" Data=\"0x00\" />"},
      {Read("0 - Not Enumerated", "0x0000", "0x00"),
       "<controlword opcode=\"2\" DeviceAddress=\"0\" RegisterAddress=\"0x0000\" Data=\"0x00\" />"},
      {Write("0x0B", "0x5", "0x01 - Secondary Data Lane 1"),
       "<controlword opcode=\"3\" DeviceAddress=\"11\" RegisterAddress=\"0x0005\" Data=\"0x01\" />"},
      {Write("1", "0x12345", "0x1234"),
       "<controlword opcode=\"3\" DeviceAddress=\"1\" RegisterAddress=\"0x012345\" Data=\"0x0123\" />"},
      {Read("1", "96", "0x1234"),
       "<controlword opcode=\"2\" DeviceAddress=\"1\" RegisterAddress=\"0x0060\" Data=\"0x1234\" />"},
      {Write("1", "0x10", ""), "<controlword opcode=\"3\" DeviceAddress=\"1\" RegisterAddress=\"0x0010\" Data=\"0x00\" />"},
      {Write("1", "0x10", "10"),
       "<controlword opcode=\"3\" DeviceAddress=\"1\" RegisterAddress=\"0x0010\" Data=\"0x0A\" />"},
      {Entry("PING", {"1 - Yes", "0 - No", "1 - Yes"}),
       "<controlword opcode=\"0\" ssp=\"1\" breq=\"0\" brel=\"1\" reserved=\"0\" />"},
      {Entry("USER DEFINED", {"1", "0", "0"}), "<controlword opcode=\"1\" Reserved1=\"0\" Reserved2=\"0\" />"},
      {Entry("User Defined", {"0x2", "3", "4"}), "<controlword opcode=\"2\" Reserved1=\"3\" Reserved2=\"4\" />"},
  };
  for (const auto& c : cases) {
    const Lines lines = Commands({c.entry});
    // Without a frame around it, a control word is just its event comment and its own line.
    ASSERT_EQ(lines.size(), 2u) << c.line;
    EXPECT_EQ(lines[0], "   <!-- Event #0 : " + c.entry->Name + " -->");
    EXPECT_EQ(lines[1], std::string("   ") + c.line);
  }
}

TEST_F(XmlCommandsTest, CommentsAndGeneratorActions) {
  // Comment entries carry no event line but still take numbers, so the clock gear is event #2. In
  // both error blocks the Val of EData follows the third parameter while the Val of ETxEN stays 1.
  const Lines expected = {
      "   <Comment=\"start of test\"/>",
      "   <Comment=\"\"/>",
      "   <!-- Event #2 : Set Clock Gear -->",
      "   <Clock CG=\"2\" />",
      "   <!-- Event #3 : PDM Enable -->",
      "   <PDM Enable=\"1\" />",
      "   <!-- Event #4 : PDM Enable -->",
      "   <PDM Enable=\"0\" />",
      "   <!-- Event #5 : Data Line Error -->",
      "   <Error>",
      "       <EData StartSlot=\"0\" EndSlot=\"0\" Val=\"0\" />",
      "       <ETxEN StartSlot=\"0\" EndSlot=\"0\" Val=\"1\" />",
      "   </Error>",
      "   <!-- Event #6 : Data Line Error -->",
      "   <Error>",
      "       <EData StartSlot=\"16\" EndSlot=\"20\" Val=\"1\" />",
      "       <ETxEN StartSlot=\"16\" EndSlot=\"20\" Val=\"1\" />",
      "   </Error>",
  };
  EXPECT_EQ(Commands({Entry("Comment", {"start of test"}), Entry("Comment", {""}), Entry("Set Clock Gear", {"2"}),
                      Entry("PDM Enable", {"1 - Enabled"}), Entry("PDM Enable", {"0 - Disabled"}),
                      Entry("Data Line Error", {"0", "0", "0"}), Entry("Data Line Error", {"0x10", "20", "1"})}),
            expected);
}

TEST_F(XmlCommandsTest, StreamStartAndStop) {
  auto start = [](const std::string& reference, std::initializer_list<std::string> channels) {
    auto e = Entry("Start Stream", {reference});
    // Slot 0 holds the stream reference, so channels start at 1 and the final k is also the
    // parameter count: three channels give 4.
    size_t k = 1;
    for (const std::string& channel : channels) e->ParameterValue[k++] = channel;
    e->ParameterCount = static_cast<int64_t>(k);
    return e;
  };
  const std::string on = "1 - Activate";
  const std::string off = "0 - Deactivate";
  // Channel 1 is the lowest bit of the mask. On, off, on gives 1 + 4 = 0x05, and eight channels
  // with the second one off give 255 - 2 = 0xFD. Channels beyond the parameter count add no bit.
  const struct {
    std::shared_ptr<MsgEvent> entry;
    const char* mask;
  } cases[] = {{start("A0 - S", {on, on}), "0x03"},
               {start("A0 - S", {on, on, on, on, on, on, on, on}), "0xFF"},
               {start("A0 - S", {on, off, on, on, on, on, on, on}), "0xFD"},
               {start("A0 - S", {on, off, on}), "0x05"},
               {start("A0 - S", {}), "0x00"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Commands({c.entry}), (Lines{"   <!-- Event #0 : Start Stream -->", "   <DataStream Id=\"A0\" >",
                                          std::string("      <Start ChannelEnable=\"") + c.mask + "\" />",
                                          "   </DataStream>"}));
  }
  // The id is the first two characters of the reference, which is why "None" comes out as "No".
  EXPECT_EQ(Commands({Entry("Stop Stream", {"B3 - x"}), Entry("Stop Stream", {"None"})}),
            (Lines{"   <!-- Event #0 : Stop Stream -->", "   <DataStream Id=\"B3\" >", "      <Stop/>",
                   "   </DataStream>", "   <!-- Event #1 : Stop Stream -->", "   <DataStream Id=\"No\" >",
                   "      <Stop/>", "   </DataStream>"}));
}

TEST_F(XmlCommandsTest, FailuresInTheCommandSectionGiveStageSix) {
  auto wide = Entry("Start Stream", {"A0 - S"});
  // Seventeen parameters stand for the reference and sixteen channels, twice the eight that the
  // mask above covers.
  wide->ParameterCount = 17;
  Messages.SetScript({FrameStart(), wide});
  EXPECT_EQ(GenerateXML(s, {}, TestOptions()), 6);
  // The lines written before the failure stay in strXML, so its last line tells how far the build
  // came: the stream tag is out, the Start line is not.
  EXPECT_EQ(Window1.strXML.back(), "   <DataStream Id=\"A0\" >");

  Messages.SetScript({FrameStart(), nullptr});
  EXPECT_EQ(GenerateXML(s, {}, TestOptions()), 6);
  // A null entry fails before the open frame is closed, so the frame's opening tag is still the
  // last line.
  EXPECT_EQ(Window1.strXML.back(), kNewFrame);
}

TEST(XmlForbiddenCharacter, ControlCharactersAndNonCharacters) {
  // The result is a byte offset, or npos if the text is fine; a forbidden character of several
  // bytes is reported at its first byte.
  const struct {
    std::string text;
    size_t at;
  } cases[] = {
      {"plain text", std::string::npos},
      {"tab\there", std::string::npos},
      {"line\r\nend", std::string::npos},  // legal; attributes escape them
      {"\xC2\xB5s and \xE2\x82\xAC", std::string::npos},  // UTF-8 text
      {"\x7F", std::string::npos},
      {"\xEF\xBF\xBD", std::string::npos},  // U+FFFD is a character
      {std::string("3\0", 2), 1},
      {"\x01", 0},
      {"ab\x1B[0m", 2},
      {"\x0B\x0C", 0},
      {"\x1F", 0},
      {"x\xEF\xBF\xBE", 1},  // U+FFFE
      {"x\xEF\xBF\xBF", 1},  // U+FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(XmlForbiddenCharacter(c.text), c.at) << c.text;
}

// The check runs over long lines a word at a time: a character is found
// wherever it stands, the first of two is given, and the bytes beside the
// forbidden ones (0x20, 0xEE, 0xF0, a U+FFFD, legal control characters) pass.
TEST(XmlForbiddenCharacter, FoundAtEveryPositionOfALongLine) {
  // The lone 0xEE and 0xF0 are not complete UTF-8 characters, so the check must let them pass: it
  // looks for forbidden characters, not for malformed text.
  const std::string clean = "   <controlword \xEE\xF0 \t\r\n\xEF\xBF\xBD opcode=\"3\" Data=\"0x55\" />";
  ASSERT_EQ(XmlForbiddenCharacter(clean), std::string::npos);
  for (const std::string& bad : {std::string("\x1F"), std::string(1, '\0'), std::string("\x01"),
                                std::string("\xEF\xBF\xBE"), std::string("\xEF\xBF\xBF")}) {
    // The limit is inclusive, so the forbidden character is also tried after the last byte.
    for (size_t at = 0; at <= clean.size(); ++at) {
      std::string text = clean;
      text.insert(at, bad);
      ASSERT_EQ(XmlForbiddenCharacter(text), at) << at;
      // Puts a second forbidden character halfway through the text that follows the first. With
      // nothing following, it lands directly behind it; either way the first position must still
      // be returned.
      text.insert(at + bad.size() + (text.size() - at - bad.size()) / 2, "\x02");
      ASSERT_EQ(XmlForbiddenCharacter(text), at) << at;
    }
  }
}

// A character that XML cannot hold ends the run with the code of the part
// being written; the script file on disk is not touched. Text that XML holds
// (tabs, UTF-8) is written as it stands.
TEST_F(XmlCommandsTest, ControlCharacterEndsTheRunWithItsStage) {
  test_support::ScratchFolder folder;
  const std::filesystem::path file = folder / "script.xml";
  test_support::WriteFileBytes(file, "old script");
  // The cases run in order on one session and one file. The last one succeeds and replaces the
  // file, so a case that expects "old script" has to stand before it.
  const struct {
    const char* name;
    std::function<void()> set;
    int64_t stage;
  } cases[] = {
      {"NulInAParity",
       [&] {
         auto frame = FrameStart();
         // The length of 6 carries the zero byte into the parameter; without it the value would be
         // plain "Valid".
         frame->ParameterValue[7] = std::string("Valid\0", 6);
         Messages.SetScript({frame});
       },
       6},
      {"EscapeInAComment", [&] { Messages.SetScript({FrameStart(), Entry("Comment", {"red \x1B[31m"})}); }, 6},
      {"NonCharacterInTheCreator",
       [&] {
         Messages.SetScript({FrameStart()});
         // The creator belongs to an earlier part of the script than the commands, hence stage 1
         // although the entries themselves are fine.
         Window1.strCreator = "Lab \xEF\xBF\xBF";
       },
       1},
      {"TabAndUtf8AreText",
       [&] {
         // The creator set by the case before is still in the session and would end this run too,
         // so it is replaced first.
         Window1.strCreator = "Lab A";
         Messages.SetScript({FrameStart(), Entry("Comment", {"gain\t3 dB \xC2\xB5s"})});
       },
       0},
  };
  for (const auto& c : cases) {
    c.set();
    std::string failure;
    XmlOptions options = TestOptions();
    options.failure = &failure;
    EXPECT_EQ(GenerateXML(s, file, options), c.stage) << c.name;
    // A successful run has rewritten the file, so the checks for an untouched file and a failure
    // text do not apply.
    if (c.stage == 0) {
      EXPECT_NE(test_support::ReadFileBytes(file).find("<Comment=\"gain\t3 dB \xC2\xB5s\"/>"), std::string::npos);
      continue;
    }
    EXPECT_EQ(test_support::ReadFileBytes(file), "old script") << c.name;
    EXPECT_NE(failure.find("a character that XML cannot hold"), std::string::npos) << c.name << ": " << failure;
    // The line with the forbidden character must not be kept either: what remains in strXML holds
    // only characters that XML allows.
    for (const std::string_view line : Window1.strXML) {
      EXPECT_EQ(XmlForbiddenCharacter(line), std::string::npos) << c.name;
    }
  }
}

TEST_F(XmlCommandsTest, UnknownNamesWriteNothing) {
  // "frame start" is recognised in lower case. With just Repeat given, the other values take their
  // fallbacks: 48 rows, 2 columns, zeros for the numbers and an empty Parity.
  EXPECT_EQ(Commands({Entry("Set SSP", {"1"}), Entry("frame start", {"1"}), Ping()}),
            (Lines{"<!-- Event #1 : frame start -->",
                   "<Swframe Repeat=\"1\" rows=\"48\" cols=\"2\" preq=\"0\" StaticSync=\"0\" Phy=\"0\" DynamicSync=\"0\" "
                   "Parity=\"\" nak=\"0\" ack=\"0\" >",
                   "   <!-- Event #2 : PING -->", kNewPing, "</Swframe>", " "}));
}

}  // namespace
}  // namespace corvalis
