// The whole XML document: a hand-checked golden file, the file writing, and
// the escaping of outside text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/generation/hand_over.h"
#include "core/generation/xml_writer.h"
#include "core/model/device.h"
#include "xml_test_support.h"

namespace corvalis {
namespace {

using namespace xml_test;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::TestData;
using test_support::WriteFileBytes;

// A small but complete state: one device, one library stream played with a
// sine and a BRA feed, and a script with frames, commands, a loop and the
// generator actions.
Session DocumentSession() {
  // XmlSession fixes the dates, creator and save path, so the generated text doesn't depend on the
  // day or the machine.
  Session s = XmlSession();
  Window1State& w = s.Window1;
  w.strScriptDefArray = {"Golden document", "second line"};
  w.fileUserDLL = "/opt/tg/user.dll";

  // The five ID bytes 10 02 5D 12 34 come back in the output as DeviceID 0x10025D123400 and in the
  // file name Dev_025D_1234.xml. The last ID byte isn't set here and reads 00.
  auto device = std::make_shared<Device>("Codec");
  device->SCP_DevID_0 = 0x10;
  device->SCP_DevID_1 = 0x02;
  device->SCP_DevID_2 = 0x5D;
  device->SCP_DevID_3 = 0x12;
  device->SCP_DevID_4 = 0x34;
  auto port = std::make_shared<DataPort>();
  port->ID = 1;
  port->Name = "Speaker";
  port->PortRegImpl = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
  device->Ports.push_back(port);
  auto reg = std::make_shared<Register>();
  reg->Address = 0x60;
  reg->RW = "RW";
  reg->Name = "Frame Control";
  reg->BitFieldName = {"Columns", "Rows"};
  // Start and stop bits run parallel to BitFieldName: Columns takes bits 0 to 2 and Rows bits 3 to
  // 7, so the two fill one byte without overlap.
  reg->BitFieldStartBit = {0, 3};
  reg->BitFieldStopBit = {2, 7};
  device->Registers.push_back(reg);
  Module1Module& module1 = s.Module1;
  module1.Devices.push_back(device);

  // The stream row and the script entries below refer to this stream as "A0 - Stereo".
  auto stream = AddLibraryStream(s, 0, "Stereo");
  stream->iSampleInterval = 64;
  stream->iSampleLength = 16;
  stream->iHStart = 1;
  stream->iHStop = 1;
  stream->fSampleRate = 48;
  StreamCollection& set = *module1.Streams[0];
  set.iBusFrequency = 12288000;
  set.iFrameRows = 11;
  set.iFrameColumns = 1;
  // XmlSession has already added the two connector rows, so this row becomes ChannelContent[2].
  // AddStreamRow stores feeds from ParameterValue[2] on: the sine sits at index 2, the BRA feed at
  // 3.
  AddStreamRow(s, "A0 - Stereo", "0 - Primary Data Lane 0", {"Sine: 1kHz; -10dBFs", "BRA: File=/data/bra/packets.xml"});

  auto start = Entry("Start Stream", {"A0 - Stereo", "1 - Activate", "1 - Activate"});
  MessagesModule& messages = s.Messages;
  // The loop encloses a Frame Start and a Ping, and the stream is started, then stopped in a later
  // frame, so the golden file covers both pairs.
  messages.SetScript({FrameStart(), Write("15 - Broadcast", "0x0060", "0x3F"), Entry("Comment", {"setup done"}),
                      FrameStart(), Read("1", "0x0000", "0x00"), Entry("Loop Begin", {"2"}), FrameStart(), Ping(),
                      Entry("Loop End", {}), FrameStart(), start, Ping(), Entry("Clock Pause", {"1", "0 - No"}),
                      FrameStart(), Entry("Stop Stream", {"A0 - Stereo"}), Ping()});
  return s;
}

TEST(XmlDocument, GoldenFile) {
  Session s = DocumentSession();
  ScratchFolder folder;
  const auto file = folder / "script.xml";
  // The path already holds other text, so the byte comparison would also fail if generating
  // appended to the file instead of replacing it.
  WriteFileBytes(file, "an older, longer file that the script replaces completely\r\n");
  ASSERT_EQ(GenerateXML(s, file, TestOptions()), 0);
  const std::string bytes = ReadFileBytes(file);
  EXPECT_EQ(bytes, ReadFileBytes(TestData("xml/document.xml")));
  // Every line ends with CR LF, the last one included; no byte-order mark.
  ASSERT_GE(bytes.size(), 2u);
  // With fewer than two bytes size() - 2 would wrap around and substr would throw, which the
  // ASSERT before it prevents.
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  // rfind with position 0 can match only at the very start, so any bytes in front of the comment
  // would fail here.
  EXPECT_EQ(bytes.rfind("<!--", 0), 0u);
  EXPECT_EQ(test_support::CrLfLines(s.Window1.strXML.Lines()), bytes);
  // The ratio of the sine channel went back into its row.
  MessagesModule& messages = s.Messages;
  // A 1 kHz sine at sample rate 48 repeats every 48 samples, hence N = 48 and M = 1. Index 2 is
  // the sine's place among the row's parameters.
  EXPECT_EQ(messages.ChannelContent[2]->N[2], 48u);
  EXPECT_EQ(messages.ChannelContent[2]->M[2], 1u);
}

// An empty path means building the document in memory only. The working folder is the scratch
// folder, so a file written under a relative name would show up in Entries().
TEST(XmlDocument, NoFileLeavesTheDiskAlone) {
  Session s = DocumentSession();
  ScratchFolder folder;
  test_support::WorkingFolder here(folder.path());
  ASSERT_EQ(GenerateXML(s, {}, TestOptions()), 0);
  EXPECT_TRUE(folder.Entries().empty());
  EXPECT_EQ(s.Window1.strXML.back(), "</Generate>");
}

// A failed write returns -1 yet leaves the complete document in strXML. Two causes are tried:
// parent folders that don't exist, and a folder that takes no new files.
TEST(XmlDocument, UnwritableFileGivesMinusOneWithTheWholeDocument) {
  Session s = DocumentSession();
  ScratchFolder folder;
  EXPECT_EQ(GenerateXML(s, folder / "missing/folder/script.xml", TestOptions()), -1);
  EXPECT_EQ(s.Window1.strXML.back(), "</Generate>");

  const auto file = folder / "script.xml";
  // The old file has to be written before the folder is locked.
  WriteFileBytes(file, "old");
  test_support::UnwritableFolder locked(folder.path());
  if (!locked.Supported()) GTEST_SKIP() << "no way to lock a folder here";
  std::string failure;
  XmlOptions options = TestOptions();
  // The generator writes its failure text through this pointer, so the string must outlive the
  // call.
  options.failure = &failure;
  EXPECT_EQ(GenerateXML(s, file, options), -1);
  EXPECT_FALSE(failure.empty());
  EXPECT_EQ(ReadFileBytes(file), "old");
}

TEST(XmlDocument, FailedBuildWritesNoFile) {
  Session s = DocumentSession();
  // DocumentSession makes no stream that this reference could name, so the build itself fails,
  // with code 5 rather than the -1 of a failed write.
  AddStreamRow(s, "E0 - nowhere", "0", {});
  ScratchFolder folder;
  const auto file = folder / "script.xml";
  WriteFileBytes(file, "old");
  EXPECT_EQ(GenerateXML(s, file, TestOptions()), 5);
  EXPECT_EQ(ReadFileBytes(file), "old");
  // The document went to a temporary file as it was built; that file is gone.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"script.xml"});
}

TEST(XmlDocument, LongScriptReachesTheFileWhole) {
  // Several megabytes: the writer hands the file its lines a block at a time.
  Session s = DocumentSession();
  // The script repeats pointers to the same two entries, so 40000 script items need just two
  // MsgEvent objects.
  const auto frame = FrameStart();
  const auto write = Write("3", "0x0010", "0x55");
  std::vector<std::shared_ptr<MsgEvent>> script;
  for (int i = 0; i < 20000; ++i) {
    script.push_back(frame);
    script.push_back(write);
  }
  MessagesModule& messages = s.Messages;
  messages.SetScript(std::move(script));
  ScratchFolder folder;
  const auto file = folder / "script.xml";
  ASSERT_EQ(GenerateXML(s, file, TestOptions()), 0);
  const std::string written = ReadFileBytes(file);
  // The bound is 4 * 1048576 = 4194304 bytes, about 105 bytes for each of the 40000 items.
  EXPECT_GT(written.size(), size_t{4} << 20);
  // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of text, as EXPECT_EQ
  // would.
  EXPECT_TRUE(written == XmlFileText(s.Window1.strXML));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"script.xml"});

  // A run that fails near the end, its first blocks already on their way,
  // leaves the file as it was and no temporary file beside it.
  messages.AddScriptItem(Entry("Comment", {"bell \x07"}));
  // XML 1.0 has no way to carry character 7, not even as a reference, so the comment entry ends
  // the build with code 6.
  EXPECT_EQ(GenerateXML(s, file, TestOptions()), 6);
  EXPECT_TRUE(ReadFileBytes(file) == written);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"script.xml"});
}

// Attribute values and XML comments follow different rules. Attributes replace markup characters
// and line ends but keep "--"; comments keep "&" and split "--" into "- -".
TEST(XmlDocument, OutsideTextIsEscaped) {
  Session s = DocumentSession();
  Window1State& w = s.Window1;
  w.strCreator = "R&D <lab> \"A\"";
  w.strScriptDefArray = {"a -- b", "line\r\nbreak"};
  w.FileToSave = "/data/x--y/Bus.lst";
  Module1Module& module1 = s.Module1;
  module1.Devices[0]->Name = "Codec & \"Amp\"";
  MessagesModule& messages = s.Messages;
  // The text after A0 no longer equals the library stream's name, and the build still succeeds.
  messages.ChannelContent[2]->ParameterValue[0] = "A0 - Stereo -- left & right";
  messages.AddScriptItem(Entry("Comment", {"say \"hi\" & <bye> --"}));
  ASSERT_EQ(GenerateXML(s, {}, TestOptions()), 0);
  const auto lines = w.strXML.Lines();
  // Whole lines are compared, indentation included, but their position in the document is not
  // checked.
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("        <Creator=\"R&amp;D &lt;lab&gt; &quot;A&quot;\" />"));
  EXPECT_TRUE(has("        <Description=\"a -- b\" />"));
  EXPECT_TRUE(has("        <Description=\"line&#13;&#10;break\" />"));
  EXPECT_TRUE(has("    <!-- Output Format=\"VCD\" FileName=\"/data/x- -y/Bus.vcd\" /-->"));
  EXPECT_TRUE(has("    <Device File=\"Dev_025D_1234.xml\" Name=\"Codec &amp; &quot;Amp&quot;\" "
                  "DeviceID=\"0x10025D123400\" IconFile=\"\">"));
  EXPECT_TRUE(has("   <!-- Stream A0 - Stereo - - left & right -->"));
  EXPECT_TRUE(has("   <Comment=\"say &quot;hi&quot; &amp; &lt;bye&gt; --\"/>"));
}

TEST(XmlEscape, OrdinaryTextIsUnchanged) {
  for (const char* text : {"", "Lab A", "C:\\data\\x.txt", "a - b", "100%", "Begin Macro SET FRAME SHAPE(RC=3)"}) {
    EXPECT_EQ(XmlAttribute(text), text);
    EXPECT_EQ(XmlComment(text), text);
  }
  // Two adjacent hyphens may not stand inside an XML comment, so a blank goes between each pair:
  // three hyphens get two blanks.
  EXPECT_EQ(XmlComment("---"), "- - -");
  EXPECT_EQ(XmlAttribute("<&>\""), "&lt;&amp;&gt;&quot;");
}

}  // namespace
}  // namespace corvalis
