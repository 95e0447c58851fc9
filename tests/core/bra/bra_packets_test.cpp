/*
 * Runs the packet file reader on small files written to a scratch folder and compares the records
 * it leaves in the module's packet list. A load that succeeds replaces the whole list, while a
 * refused or missing file leaves the old one. The failure tests therefore put a record in the list
 * first and check that it is still there afterwards. Two tests call the text and binary value file
 * loaders directly, with their own byte limit.
 */
#include "core/bra/bra_packets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/model/bra_records.h"
#include "core/model/module1.h"

namespace corvalis {
namespace {

using test_support::CrLfLines;
using test_support::ScratchFolder;
using test_support::TestData;
using test_support::WriteFileBytes;
using Bytes = std::vector<uint8_t>;

class BRAPacketsTest : public ::testing::Test {
 protected:
  // Writes `lines` as a packet file and reads it.
  FileResult Load(const std::vector<std::string>& lines) {
    // The same file name is reused on each call, and relative value file names in `lines` are
    // looked up from this folder.
    WriteFileBytes(folder / "packets.xml", CrLfLines(lines));
    return LoadBRAPackets(module1, folder / "packets.xml");
  }
  // `at` throws when the loader gave fewer packets than expected, so the test fails instead of
  // reading past the list.
  const BRA& Packet(size_t i) const { return *module1.BRAPacket.at(i); }

  // GoogleTest builds a new fixture for each test, so neither files nor packets carry over from
  // one test to the next.
  ScratchFolder folder;
  Module1Module module1;
};

TEST_F(BRAPacketsTest, ExampleFileGivesItsTwoPackets) {
  ASSERT_EQ(LoadBRAPackets(module1, TestData("bra/example_packets.txt")), FileResult::kOk);
  ASSERT_EQ(module1.BRAPacket.size(), 2u);
  const BRA& first = Packet(0);
  EXPECT_EQ(first.iStartAddress, 0x20u);
  EXPECT_EQ(first.SID, 3);
  EXPECT_EQ(first.NB, 6u);
  EXPECT_EQ(first.Cmd, "WRITE");
  EXPECT_EQ(first.NV, 1u);
  EXPECT_EQ(first.NI, 0u);
  EXPECT_EQ(first.BytesPerBlock, -1);
  EXPECT_EQ(first.RegValue, (Bytes{0x11, 0x22, 0, 0, 0, 0}));
  const BRA& second = Packet(1);
  EXPECT_EQ(second.SID, 3);
  EXPECT_EQ(second.Cmd, "IDLE");
  EXPECT_EQ(second.NV, 4u);
  EXPECT_EQ(second.NI, 0u);
  EXPECT_EQ(second.iStartAddress, 0u);
  EXPECT_TRUE(second.RegValue.empty());
  EXPECT_EQ(second.NB, 0u);
}

// These defaults differ from what the loader gives a packet whose attributes are absent: there Cmd
// is "Write", BytesPerBlock is -1, and NB is the number of values found. A bare record is thus
// recognisable by its NB of 1.
TEST_F(BRAPacketsTest, NewRecordDefaults) {
  const BRA packet;
  EXPECT_EQ(packet.Cmd, "W");
  EXPECT_EQ(packet.NB, 1u);
  EXPECT_EQ(packet.NV, 1u);
  EXPECT_EQ(packet.NI, 0u);
  EXPECT_EQ(packet.BytesPerBlock, 0);
  EXPECT_EQ(packet.SID, 0);
  EXPECT_EQ(packet.iStartAddress, 0u);
}

// `nb` is checked apart from `values` because the record stores its count in a field of its own,
// which could drift from the length of the vector.
struct ValueCase {
  const char* what;
  std::vector<std::string> lines;
  Bytes values;
  uint32_t nb;
};

// Deriving from the fixture as well as the parameter interface lets the parameterised body use
// Load and Packet.
class BRAPacketValues : public BRAPacketsTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(BRAPacketValues, FirstPacketHolds) {
  const ValueCase& c = GetParam();
  ASSERT_EQ(Load(c.lines), FileResult::kOk);
  // At least one rather than exactly one, because the case of a packet closed by its successor
  // holds two.
  ASSERT_GE(module1.BRAPacket.size(), 1u);
  EXPECT_EQ(Packet(0).RegValue, c.values);
  EXPECT_EQ(Packet(0).NB, c.nb);
}

// The conversion here accepts decimal, "0x" and "&h" and keeps the low 8 bits: 300 is 256 + 44 and
// gives 44, 0x1FF gives 0xFF. NB decides the final length in both directions, padding {1, 2} to
// four bytes or cutting {1, 2, 3} to two. The test names come from the index, since GoogleTest
// allows no spaces or punctuation in them.
INSTANTIATE_TEST_SUITE_P(
    Cases, BRAPacketValues,
    ::testing::Values(
        ValueCase{"empty and comment-only lines add 0",
                  {"<BRA>", "<VALUELIST>", "", "// note", "5", "</VALUELIST>", "</BRA>"},
                  {0, 0, 5},
                  3},
        ValueCase{"a line with < anywhere adds nothing",
                  {"<BRA>", "<VALUELIST>", "7 // a<b", "8", "</VALUELIST>", "</BRA>"},
                  {8},
                  1},
        ValueCase{"value beyond 8 bits keeps its low bits",
                  {"<BRA>", "<VALUELIST>", "300", "0x1FF", "&h10", "</VALUELIST>", "</BRA>"},
                  {44, 0xFF, 0x10},
                  3},
        ValueCase{"keywords in any letter case, with more letters",
                  {"  <bra-packet cmd=\"read\">", "<ValueList>", "1", "</valuelist>", "</Bra>"},
                  {1},
                  1},
        ValueCase{"value list opened and closed on one line adds nothing",
                  {"<BRA>", "<VALUELIST></VALUELIST>", "9", "</BRA>"},
                  {},
                  0},
        ValueCase{"value list on the opening line is not seen", {"<BRA><VALUELIST>", "9", "</BRA>"}, {}, 0},
        ValueCase{"NB with fewer values fills zeros",
                  {"<BRA NB=\"4\">", "<VALUELIST>", "1", "2", "</VALUELIST>", "</BRA>"},
                  {1, 2, 0, 0},
                  4},
        ValueCase{"NB with more values drops the rest",
                  {"<BRA NB=\"2\">", "<VALUELIST>", "1", "2", "3", "</VALUELIST>", "</BRA>"},
                  {1, 2},
                  2},
        ValueCase{
            "NB of 0 holds nothing", {"<BRA NB=\"0\">", "<VALUELIST>", "1", "</VALUELIST>", "</BRA>"}, {}, 0},
        ValueCase{"read packet without NB nor values", {"<BRA CMD=\"Read\"></BRA>"}, {}, 0},
        ValueCase{"self-closing opening line is closed at the end of the file",
                  {"<BRA NB=\"3\"/>", "<VALUELIST>", "4", "</VALUELIST>"},
                  {4, 0, 0},
                  3},
        ValueCase{"a packet never closed is closed by the next one",
                  {"<BRA NB=\"2\">", "<VALUELIST>", "6", "</VALUELIST>", "<BRA CMD=\"IDLE\"></BRA>"},
                  {6, 0},
                  2},
        ValueCase{"open packet without NB is closed with its count",
                  {"<BRA>", "<VALUELIST>", "6", "7"},
                  {6, 7},
                  2}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(BRAPacketsTest, AttributesAndTheirDefaults) {
  ASSERT_EQ(
      Load({"<BRA SID=\"5\" CMD=\"read\" BPB=\"auto\" NV=\"0x12345\" NI=\"2\" START=\"0x1234ABCD\"></BRA>",
            "<BRA BPB=\"4\"></BRA>", "<BRA SID=\"2\" CMD=\"idle\" NV=\"3\"></BRA>", "<BRA></BRA>"}),
      FileResult::kOk);
  ASSERT_EQ(module1.BRAPacket.size(), 4u);
  EXPECT_EQ(Packet(0).SID, 5);
  // A command given in the file is stored in upper case, but the default for an absent CMD is
  // stored as "Write", so code comparing Cmd meets both forms.
  EXPECT_EQ(Packet(0).Cmd, "READ");
  EXPECT_EQ(Packet(0).BytesPerBlock, -1);
  // NV keeps its low 16 bits, so 0x12345 becomes 0x2345 without an error, whereas an SID out of
  // range refuses the file.
  EXPECT_EQ(Packet(0).NV, 0x2345u);
  EXPECT_EQ(Packet(0).NI, 2u);
  EXPECT_EQ(Packet(0).iStartAddress, 0x1234ABCDu);
  // SID carried from the packet before; CMD absent is "Write"; BPB absent is AUTO.
  EXPECT_EQ(Packet(1).SID, 5);
  EXPECT_EQ(Packet(1).Cmd, "Write");
  EXPECT_EQ(Packet(1).BytesPerBlock, 4);
  EXPECT_EQ(Packet(1).NV, 1u);
  EXPECT_EQ(Packet(2).Cmd, "IDLE");
  EXPECT_EQ(Packet(2).NV, 3u);
  // The carried SID is the latest one given: packet 2 set 2, which replaces the 5 that packet 1
  // inherited.
  EXPECT_EQ(Packet(3).SID, 2);
  EXPECT_EQ(Packet(3).BytesPerBlock, -1);
  // Attributes on lines after the opening line are ignored.
  ASSERT_EQ(Load({"<BRA", " SID=\"4\" NB=\"3\">", "</BRA>"}), FileResult::kOk);
  // The load before ended on SID 2, so the 0 here also shows that the carried SID starts afresh
  // with each file.
  EXPECT_EQ(Packet(0).SID, 0);
  EXPECT_EQ(Packet(0).NB, 0u);
}

// A closing line or a value list outside a packet is no error and creates nothing. The file still
// counts as read, so the record put in beforehand has to go.
TEST_F(BRAPacketsTest, FileWithoutPacketsEmptiesTheList) {
  module1.BRAPacket.push_back(std::make_shared<BRA>());
  ASSERT_EQ(Load({"nothing here", "</BRA>", "<VALUELIST>", "1"}), FileResult::kOk);
  EXPECT_TRUE(module1.BRAPacket.empty());
}

TEST_F(BRAPacketsTest, MissingFileKeepsThePackets) {
  module1.BRAPacket.push_back(std::make_shared<BRA>());
  EXPECT_EQ(LoadBRAPackets(module1, folder / "none.xml"), FileResult::kFileNotFound);
  // An empty path is reported in the same way as a file that does not exist.
  EXPECT_EQ(LoadBRAPackets(module1, {}), FileResult::kFileNotFound);
  EXPECT_EQ(module1.BRAPacket.size(), 1u);
}

TEST_F(BRAPacketsTest, FaultyFilesAreRefusedAndKeepThePackets) {
  // A value file that cannot be read makes the packet file invalid; kFileNotFound is kept for the
  // packet file itself. The SID 0x100 needs its range checked before it is narrowed to 8 bits,
  // where it would become an acceptable 0.
  const std::vector<std::vector<std::string>> faulty = {
      {"<BRA CMD=\"Erase\"></BRA>"},                             // no known command
      {"<BRA SID=\"16\"></BRA>"},                                // SID above 15
      {"<BRA SID=\"3\"></BRA>", "<BRA SID=\"0x100\"></BRA>"},    // SID above 15 even when its low bits are 0
      {"<BRA NB=6></BRA>"},                                      // value without quotes
      {"<BRA NB=\"6></BRA>"},                                    // value without its closing quote
      {"<BRA NB=\"0x1000001\"></BRA>"},                          // NB beyond the packet limit
      {"<BRA>", "<VALUEFILE FILE=\"missing.txt\"/>", "</BRA>"},  // value file missing
      {"<BRA>", "<VALUEFILE FILE=\".\"/>", "</BRA>"},            // value file is a folder
  };
  for (const auto& lines : faulty) {
    // The list is set up again for each case, so one case that wrongly replaces it does not
    // disturb the next.
    module1.BRAPacket = {std::make_shared<BRA>()};
    EXPECT_EQ(Load(lines), FileResult::kInvalidFormat) << lines.back();
    EXPECT_EQ(module1.BRAPacket.size(), 1u);
  }
}

// A control character (below 0x20, tab aside) on any line refuses the whole
// file at that line; the packets of the file read before stay. Tabs and
// UTF-8 text in comments read as before.
TEST_F(BRAPacketsTest, ControlCharacterRefusesTheFileAtItsLine) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    int64_t line;
  } cases[] = {
      {"NulInAValue", {"<BRA NB=\"2\">", "<VALUELIST>", std::string("0x11\0", 5), "</VALUELIST>", "</BRA>"}, 3},
      {"EscapeInAnAttribute", {"<BRA CMD=\"Write\x1B\">", "</BRA>"}, 1},
      {"BellInAComment", {"<BRA>", "<VALUELIST>", "1 // ding\x07", "</VALUELIST>", "</BRA>"}, 3},
      {"FormFeedOnAnOtherLine", {"<BRA></BRA>", "\x0C"}, 2},
  };
  for (const auto& c : cases) {
    module1.BRAPacket = {std::make_shared<BRA>()};
    WriteFileBytes(folder / "packets.xml", CrLfLines(c.lines));
    // Starting at -1 tells a call that never sets the line apart from one that reports 0.
    int64_t line = -1;
    EXPECT_EQ(LoadBRAPackets(module1, folder / "packets.xml", &line), FileResult::kInvalidFormat) << c.name;
    EXPECT_EQ(line, c.line) << c.name;
    EXPECT_EQ(module1.BRAPacket.size(), 1u) << c.name;
    // The kept record still has the NB of a bare record; a packet taken from the first case would
    // show 2.
    EXPECT_EQ(module1.BRAPacket[0]->NB, 1u) << c.name;
  }

  int64_t line = -1;
  // The UTF-8 bytes are 0x80 and above, which are negative where char is signed. A test for
  // control characters has to compare them as unsigned, or this file would be refused.
  WriteFileBytes(folder / "packets.xml",
                 CrLfLines({"<BRA\tSID=\"2\"\tNB=\"2\">  <!-- gain \xC2\xB5 -->", "\t<VALUELIST>",
                            "\t17\t// \xC3\xA9t\xC3\xA9", "\t34", "\t</VALUELIST>", "</BRA>"}));
  ASSERT_EQ(LoadBRAPackets(module1, folder / "packets.xml", &line), FileResult::kOk);
  // 0 means that no line is at fault.
  EXPECT_EQ(line, 0);
  ASSERT_EQ(module1.BRAPacket.size(), 1u);
  EXPECT_EQ(Packet(0).SID, 2);
  EXPECT_EQ(Packet(0).RegValue, (Bytes{17, 34}));
}

TEST_F(BRAPacketsTest, FaultyLineIsNamed) {
  int64_t line = -1;
  WriteFileBytes(folder / "packets.xml", CrLfLines({"<BRA></BRA>", "", "<BRA SID=\"16\"></BRA>"}));
  EXPECT_EQ(LoadBRAPackets(module1, folder / "packets.xml", &line), FileResult::kInvalidFormat);
  // The blank second line is counted, so the number matches what a text editor shows.
  EXPECT_EQ(line, 3);
  // When the file cannot be opened the line goes back to 0, so the 3 from the call before does not
  // linger.
  EXPECT_EQ(LoadBRAPackets(module1, folder / "none.xml", &line), FileResult::kFileNotFound);
  EXPECT_EQ(line, 0);
}

// Exactly kMaxBRAPackets packets load. One more refuses the whole file instead of cutting it
// short, and the full list from the first load stays.
TEST_F(BRAPacketsTest, PacketCountDoesNotWrap) {
  std::string many;
  for (size_t i = 0; i < kMaxBRAPackets; ++i) many += "<BRA CMD=\"IDLE\"></BRA>\n";
  WriteFileBytes(folder / "many.xml", many);
  ASSERT_EQ(LoadBRAPackets(module1, folder / "many.xml"), FileResult::kOk);
  EXPECT_EQ(module1.BRAPacket.size(), kMaxBRAPackets);
  WriteFileBytes(folder / "many.xml", many + "<BRA></BRA>\n");
  EXPECT_EQ(LoadBRAPackets(module1, folder / "many.xml"), FileResult::kInvalidFormat);
  EXPECT_EQ(module1.BRAPacket.size(), kMaxBRAPackets);
}

TEST_F(BRAPacketsTest, ValueFilesByExtensionFromThePacketFolder) {
  std::filesystem::create_directories(folder / "values");
  WriteFileBytes(folder / "values" / "data.BIN", std::string("\x01\x02\xFF", 3));
  WriteFileBytes(folder / "values" / "data.bin", std::string("\x03", 1));
  WriteFileBytes(folder / "values" / "data.bin.txt", "7\n");
  WriteFileBytes(folder / "values" / "a.b.bin", "8\r\n9\r\n");
  WriteFileBytes(folder / "values" / "plain", "10");
  // An absolute name is used as it stands, without the packet folder in front.
  const std::string absolute = (folder / "values" / "plain").string();
  ASSERT_EQ(Load({"<BRA>", "<VALUEFILE FILE=\"values/data.BIN\"/>", "<valuefile file=\"values/data.bin\"/>",
                  "<VALUEFILE FILE=\"values/data.bin.txt\"/>", "<VALUEFILE FILE=\"values/a.b.bin\"/>",
                  "<VALUEFILE FILE=\"" + absolute + "\"/>", "<VALUEFILE NAME=\"ignored.bin\"/>", "</BRA>"}),
            FileResult::kOk);
  // data.BIN and data.bin are read as raw bytes, giving 1, 2, 0xFF and 3. The others are read as
  // text, including a.b.bin, which gives the numbers 8 and 9 rather than its character codes. The
  // element without a FILE attribute adds nothing and is no error. Values follow the order of the
  // elements.
  EXPECT_EQ(Packet(0).RegValue, (Bytes{1, 2, 0xFF, 3, 7, 8, 9, 10}));
  EXPECT_EQ(Packet(0).NB, 8u);
}

// The file is named twice but its value arrives once: like a value list, a value file on the
// opening line is not seen.
TEST_F(BRAPacketsTest, ValueFileOnTheClosingLineCountsButNotOnTheOpeningLine) {
  WriteFileBytes(folder / "v.txt", "1\n");
  ASSERT_EQ(Load({"<BRA><VALUEFILE FILE=\"v.txt\"/>", "<VALUEFILE FILE=\"v.txt\"/></BRA>"}), FileResult::kOk);
  EXPECT_EQ(Packet(0).RegValue, (Bytes{1}));
}

TEST_F(BRAPacketsTest, TextValueFileLines) {
  // Only a line that begins with "//" adds nothing; the conversion is decimal
  // or "&h" hexadecimal, so "0x1F" reads as 0.
  WriteFileBytes(folder / "v.txt",
                 "// header\n  12  \n\n   // blank then comment\n&h1F\n0x1F\n-1\n260 // note\n");
  Bytes values;
  ASSERT_EQ(LoadTextValues(folder / "v.txt", values, 100), FileResult::kOk);
  // The blank line and the indented comment each give 0, -1 wraps to 0xFF, and 260 is 256 + 4 and
  // keeps 4.
  EXPECT_EQ(values, (Bytes{12, 0, 0, 0x1F, 0, 0xFF, 4}));
  values.clear();
  // The file holds seven values, more than the limit of 3, so it is refused.
  EXPECT_EQ(LoadTextValues(folder / "v.txt", values, 3), FileResult::kInvalidFormat);
  EXPECT_EQ(LoadTextValues(folder / "none.txt", values, 3), FileResult::kFileNotFound);
}

TEST_F(BRAPacketsTest, BinaryValueFile) {
  // The explicit length is needed because the first byte is NUL.
  WriteFileBytes(folder / "v.bin", std::string("\x00\x80\x7F", 3));
  Bytes values{9};
  // The loader appends. Three bytes pass a limit of 3 although the vector already holds one and
  // ends with four, so the limit applies to what the file adds and not to the vector's length.
  ASSERT_EQ(LoadBinaryValues(folder / "v.bin", values, 3), FileResult::kOk);
  EXPECT_EQ(values, (Bytes{9, 0, 0x80, 0x7F}));
  EXPECT_EQ(LoadBinaryValues(folder / "v.bin", values, 2), FileResult::kInvalidFormat);
  EXPECT_EQ(LoadBinaryValues(folder / "none.bin", values, 2), FileResult::kFileNotFound);
}

TEST_F(BRAPacketsTest, ValuesAfterTheCloseOfAnOpenListGoToThatPacket) {
  // A value list left open at the closing line stays open; a second closing
  // line counts the values again.
  ASSERT_EQ(Load({"<BRA>", "<VALUELIST>", "1", "</BRA>", "2", "</BRA>"}), FileResult::kOk);
  // The first closing line leaves the packet with {1}; the 2 then still falls in the open list,
  // and the second closing line raises NB to 2.
  EXPECT_EQ(Packet(0).RegValue, (Bytes{1, 2}));
  EXPECT_EQ(Packet(0).NB, 2u);
}

}  // namespace
}  // namespace corvalis
