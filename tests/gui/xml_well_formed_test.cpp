// The XML scripts that the writer produces are well-formed for an
// independent parser (Qt's QXmlStreamReader), once the lines that the
// generator reads in their own non-XML form are left out.
#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../core/generation/xml_test_support.h"
#include "core/generation/xml_writer.h"
#include "core/model/device.h"

namespace corvalis {
namespace {

using namespace xml_test;

// The document without the Info value lines and the comment elements.
QByteArray XmlPart(const std::vector<std::string>& lines) {
  // Each prefix includes the equals sign and the quote, so only the form with a value directly
  // after the element name is dropped. An XML attribute needs a name, which is why a parser would
  // reject these lines.
  static const char* const kNonXml[] = {"<Creator=\"", "<CreationDate=\"", "<ModificationDate=\"", "<Description=\"",
                                        "<Comment=\""};
  QByteArray text;
  for (const std::string& line : lines) {
    // Only leading spaces are skipped. A blank line gives npos and is kept; the npos test below
    // also keeps compare from throwing on a start beyond the end.
    const size_t first = line.find_first_not_of(' ');
    bool skip = false;
    for (const char* prefix : kNonXml) {
      if (first != std::string::npos && line.compare(first, std::string(prefix).size(), prefix) == 0) skip = true;
    }
    if (skip) continue;
    text += QByteArray::fromStdString(line);
    // Dropped lines leave no gap, so line numbers in a parser complaint count the kept lines, not
    // those of the full script.
    text += "\r\n";
  }
  return text;
}

// Empty when the text is well-formed, else the parser's complaint.
std::string ParseProblem(const QByteArray& text) {
  QXmlStreamReader reader(text);
  int elements = 0;
  // After an error atEnd is true as well, so the loop ends on bad input and the error is looked at
  // afterwards.
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement) ++elements;
  }
  if (reader.hasError()) {
    return reader.errorString().toStdString() + " at line " + std::to_string(reader.lineNumber());
  }
  // Guards against a check that passes because there was nothing to parse.
  return elements > 0 ? "" : "no element";
}

// Every kind of section and entry, with outside texts that hold the
// characters XML gives a meaning to.
Session AwkwardSession() {
  Session s = XmlSession();
  Window1State& w = s.Window1;
  // The texts below mix quotes, angle brackets and ampersands, which need escaping in values, with
  // double hyphens, which XML forbids inside comments.
  w.strCreator = "R&D <lab> \"A\" -- x";
  w.strScriptDefArray = {"a -- b", "quote \" and <tag> & more", ""};
  w.FileToSave = "/data/x--y&z/Bus<1>.lst";
  w.flgEnableVCD = 0;
  w.fileUserMsg = "/u/msg \"1\".txt";
  w.fileI2CScript = "/u/i2c&.txt";
  w.fileUserDLL = "/u/<dll>.dll";
  w.fileUserRegister = "/u/reg--.txt";
  w.flgPxMOTrack = 1;
  w.iPDMSetup = 4;

  auto device = std::make_shared<Device>("Codec & \"Amp\" <1>");
  device->Logo = "/icons/a&b.png";
  auto port = std::make_shared<DataPort>();
  port->Name = "Port \"x\" & <y>";
  device->Ports.push_back(port);
  auto range = std::make_shared<RegisterRange>();
  range->Name = "R&D";
  device->Ranges.push_back(range);
  auto reg = std::make_shared<Register>();
  reg->Name = "<reg>";
  reg->RW = "R\"W";
  // The name, start bit and stop bit lists run in parallel: entry 0 of each describes one field,
  // "a&b" from bit 0 to bit 1.
  reg->BitFieldName = {"a&b"};
  reg->BitFieldStartBit = {0};
  reg->BitFieldStopBit = {1};
  device->Registers.push_back(reg);
  Module1Module& module1 = s.Module1;
  module1.Devices.push_back(device);

  auto stream = AddLibraryStream(s, 0, "S & <0>");
  stream->fSampleRate = 48;
  stream->iSampleInterval = 64;
  StreamCollection& set = *module1.Streams[0];
  set.iBusFrequency = 12288000;
  MessagesModule& messages = s.Messages;
  messages.ChannelContent[0]->ParameterValue[0] = "A0 - S & <0>";
  // One row carries several kinds of source next to each other, two of them with awkward file
  // names, and ends with an empty one.
  AddStreamRow(s, "A0 - S -- & <0> \"q\"", "0 - Primary Data Lane 0",
               {"Sine: 1kHz; -10dBFs", "File: /d/a&b \"c\".txt", "BRA: File=/d/<p>.xml", "PRBS", "Static0", "Static1", ""});

  auto frame = FrameStart();
  frame->ParameterValue[7] = "<Valid>";
  // Opens and closes a loop and mixes bus commands with the other entries, so many kinds of
  // element end up in a single document.
  messages.SetScript({frame, Write("15 - Broadcast", "0x0060", "0x3F"), Entry("Comment", {"say \"hi\" & <bye> --"}),
                      Entry("PDM Enable", {"1 - Enabled"}), FrameStart(), Read("1", "0x10", "0x00"),
                      Entry("Loop Begin", {"0x2"}), FrameStart(), Ping(), Entry("Loop End", {}),
                      Entry("RESET", {"2048"}), FrameStart(), Entry("USER DEFINED", {"1", "0", "0"}),
                      Entry("Set Clock Gear", {"2"}), Entry("Data Line Error", {"0", "3", "1"}),
                      Entry("Start Stream", {"A0 - S", "1 - Activate"}), Entry("Stop Stream", {"<& - x"}),
                      Entry("Clock Pause", {"1", "0 - No"}), FrameStart(), Ping()});
  return s;
}

TEST(XmlWellFormed, AwkwardDocument) {
  Session s = AwkwardSession();
  // Has to succeed first; otherwise the check below would judge text that a failed run left
  // behind.
  ASSERT_EQ(GenerateXML(s, {}, TestOptions()), 0);
  EXPECT_EQ(ParseProblem(XmlPart(s.Window1.strXML.Lines())), "");
}

TEST(XmlWellFormed, EmptyAndDefaultDocuments) {
  Session s = XmlSession();
  ASSERT_EQ(GenerateXML(s, {}, TestOptions()), 0);
  EXPECT_EQ(ParseProblem(XmlPart(s.Window1.strXML.Lines())), "");
  MessagesModule& messages = s.Messages;
  messages.SetScript({FrameStart(), Ping(), FrameStart(), Write("1", "0x1", "0x2")});
  // Generates again into the same session. Had the first document stayed in front of the second,
  // the text would have two root elements and fail the check.
  ASSERT_EQ(GenerateXML(s, {}, TestOptions()), 0);
  EXPECT_EQ(ParseProblem(XmlPart(s.Window1.strXML.Lines())), "");
}

TEST(XmlWellFormed, HandCheckedScripts) {
  // The golden scripts of the core tests.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(CORVALIS_TEST_DATA) / "xml")) {
    if (entry.path().extension() != ".xml") continue;
    // Binary mode keeps the CR LF pairs that the loop below splits on.
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    size_t from = 0;
    // "a\r\nb\r\n" gives the lines "a" and "b". Text after the last CR LF is not taken over.
    for (size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", from)) {
      lines.push_back(bytes.substr(from, end - from));
      from = end + 2;
    }
    EXPECT_EQ(ParseProblem(XmlPart(lines)), "") << entry.path();
    ++files;
  }
  // An empty folder would otherwise pass without a single script having been checked.
  EXPECT_GT(files, 0);
}

TEST(XmlWellFormed, TheCheckCatchesAnUnescapedValue) {
  // The oracle itself: a raw quote inside a value is not well-formed.
  EXPECT_NE(ParseProblem("<a b=\"x\"y\" />"), "");
  // A double hyphen inside a comment is an error in XML, so this shows that the parser also looks
  // into comments.
  EXPECT_NE(ParseProblem("<a><!-- x -- y --></a>"), "");
}

}  // namespace
}  // namespace corvalis
