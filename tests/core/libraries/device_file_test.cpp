/*
 * Exercises the device file writer and reader against golden files, hand-written files and each
 * other. DeviceFileText turns one Device into text and SaveDeviceXML puts such texts into a
 * folder, one file name per device; ReadDeviceXML turns a stream back into Device records and
 * LoadDeviceXML appends them to a Module1Module. Writing follows library order and stops at the
 * first file that fails, while loading takes a file whole or not at all. The golden comparisons
 * are byte for byte, so they need GoldenDate for the creation date line. A PromptRecorder collects
 * the messages, which lets each case check both the result code and what a user would be shown.
 */
#include "core/libraries/device_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <functional>
#include <sstream>

#include "../test_support.h"
#include "core/fileio/line_reader.h"
#include "core/files/stream_set_block.h"
#include "core/model/module1.h"
#include "core/model/text.h"
#include "device_test_support.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

using Devices = std::vector<std::shared_ptr<Device>>;

// Runs the reader on text held in memory. The list is handed on as it is, not cleared first, so a
// caller that looks at the devices afterwards should pass an empty one.
FileResult ReadText(const std::string& text, Devices& devices) {
  std::istringstream in(text);
  return ReadDeviceXML(in, devices);
}

// A device file of the given lines after the description comment, LF ended.
std::string FileOf(const std::vector<std::string>& lines) {
  std::string text = std::string(kDeviceDescriptionComment) + "\n";
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Loading `file` into a library of one device is refused: the library keeps that device alone, and
// no message is shown.
void ExpectLoadRefusedAndLibraryKept(const fs::path& file) {
  Module1Module module1;
  // The device already in the library shows that a refused load neither removes nor alters what
  // was there; an empty library could only show that nothing was added.
  module1.Devices.push_back(MakeDevice("Kept", {}));
  PromptRecorder prompts;
  EXPECT_EQ(FileResult::kInvalidFormat, LoadDeviceXML(module1, file, false, prompts));
  ASSERT_EQ(1u, module1.Devices.size());
  EXPECT_EQ("Kept", module1.Devices[0]->Name);
  EXPECT_TRUE(module1.Devices[0]->Registers.empty());
  EXPECT_TRUE(prompts.messages.empty());
}

// ---- File names ---------------------------------------------------------------

TEST(DeviceFileName, TakesBytesOneToFourOnly) {
  // Bytes 0 and 5 vary between the cases and leave no trace in the name: 01 23 45 67 89 AB gives
  // Dev_2345_6789.xml. Two devices that differ in those bytes alone therefore share one file,
  // which the export tests below rely on.
  struct Case {
    std::array<uint8_t, 6> id;
    const char* name;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0}, "Dev_0000_0000.xml"},
      {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}, "Dev_2345_6789.xml"},
      {{0xFF, 0x0A, 0x0B, 0x0C, 0x0D, 0xFF}, "Dev_0A0B_0C0D.xml"},
      {{0, 0xFF, 0xFE, 0xFD, 0xFC, 0}, "Dev_FFFE_FDFC.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name, DeviceFileName(*MakeDevice("x", c.id)));
}

// ---- Writer: golden files -----------------------------------------------------

TEST(DeviceFileText, BareDeviceIsSevenLinesWithAnEmptyManufacturer) {
  // The text ends with a line end, so splitting it at "\r\n" leaves an empty field at the end:
  // seven lines give eight fields, hence the minus one. An empty manufacturer keeps its comment,
  // with two blanks in a row where the name would stand.
  const std::string text = DeviceFileText(*MakeDevice("Bare", {}), GoldenDate());
  EXPECT_EQ(ReadFileBytes(TestData("devices/Dev_0000_0000.xml")), text);
  EXPECT_EQ(7, CountFields(text, "\r\n") - 1);
  EXPECT_NE(std::string::npos, text.find("<!-- Manufacturer :  -->\r\n"));
}

// Compares the fullest device with its golden file byte by byte, so a change in order,
// indentation, escaping or number width shows up here. A wanted change of the format needs the
// golden file changed along with it.
TEST(DeviceFileText, FullDeviceMatchesItsGoldenFile) {
  // Addresses 0, 0xFF, 0x100, 0xFFFF, 0x10000, 0xFFFFFFFF; presets 0x0F and 0;
  // bits 0, 7, 15; a register without bit fields; a port with ID 3, Type 1; a
  // name with "<", ">", "&" and a double quote.
  EXPECT_EQ(ReadFileBytes(TestData("devices/Dev_2345_6789.xml")),
            DeviceFileText(*FullDevice(), GoldenDate()));
}

TEST(DeviceFileText, DateHasNoLeadingZeros) {
  DateTime date;
  date.SetDate(2026, 12, 31);
  EXPECT_EQ("<!-- Creation date : 31-12-2026 -->", NthField(DeviceFileText(Device(), date), "\r\n", 2));
  date.SetDate(2020, 1, 1);
  EXPECT_EQ("<!-- Creation date : 1-1-2020 -->", NthField(DeviceFileText(Device(), date), "\r\n", 2));
}

// A blank is put between neighbouring dashes, so "Dash--Co---" becomes "Dash- -Co- - -" and the
// first "-->" of the line is the one that ends the comment. The pair "\r\n" in the name turns into
// one blank, not two.
TEST(DeviceFileText, CommentsAndLinesKeepTheirShape) {
  Device device("Two\r\nlines");
  device.Manufacturer = "Dash--Co---";
  device.Logo = "C:\\icons\\a.png";
  const std::string text = DeviceFileText(device, GoldenDate());
  // No "--" inside a comment; a line break inside a value is a blank.
  EXPECT_EQ("<!-- Manufacturer : Dash- -Co- - - -->", NthField(text, "\r\n", 5));
  // Backslashes in the icon path go into the file unchanged. Without an ID set, DeviceID is
  // written with all twelve hex digits as zeros.
  EXPECT_EQ("<Device Name=\"Two lines\" DeviceID=\"0x000000000000\" IconFile=\"C:\\icons\\a.png\">",
            NthField(text, "\r\n", 6));
}

// A null record and bit field lists of different lengths both throw rather than give a partial
// text. SaveDeviceXML turns such a failure into a result code, as
// MissingRecordIsReportedAfterTheFilesBefore shows.
TEST(DeviceFileText, MissingRecordOrUnevenBitFieldsIsAWriteFailure) {
  Device missingPort;
  missingPort.Ports.push_back(nullptr);
  EXPECT_THROW(DeviceFileText(missingPort, GoldenDate()), FileWriteError);
  Device uneven;
  uneven.Registers.push_back(MakeRegister(1, "RW", "R", {{"A", 0, 1}}));
  // Name, start bit and stop bit of a field sit in separate lists under one index. With the stop
  // list emptied, the field "A" has a name and a start bit but no stop bit to write.
  uneven.Registers[0]->BitFieldStopBit.clear();
  EXPECT_THROW(DeviceFileText(uneven, GoldenDate()), FileWriteError);
}

// A manufacturer's name goes into its comment as held, with "--" parted: text
// that looks like a record or a value stays inside the comment, and the file
// reads back as the one device it holds.
TEST(DeviceFileText, ManufacturerCommentHoldsNoRecord) {
  // The third name carries its own "-->", which would end the comment early and let the port text
  // after it be read as a record. Parted to "- ->" it stays inside. The quotes and angle brackets
  // are not escaped, unlike those in a value.
  const struct {
    std::string manufacturer;
    std::string line;
  } cases[] = {
      {"<Device Name=\"x\" />", "<!-- Manufacturer : <Device Name=\"x\" /> -->"},
      {"A <Range  <Port  <Register  <BitField ", "<!-- Manufacturer : A <Range  <Port  <Register  <BitField  -->"},
      {"5\" --> <Port ID=\"1\" >", "<!-- Manufacturer : 5\" - -> <Port ID=\"1\" > -->"},
      {"<!-- -", "<!-- Manufacturer : <!- - - -->"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manufacturer);
    auto device = FullDevice();
    device->Manufacturer = c.manufacturer;
    const std::string text = DeviceFileText(*device, GoldenDate());
    EXPECT_EQ(c.line, NthField(text, "\r\n", 5));
    Devices devices;
    ASSERT_EQ(FileResult::kOk, ReadText(text, devices));
    ASSERT_EQ(1u, devices.size());
    // The manufacturer is not part of this comparison: the reader skips the comment that holds it
    // and leaves the field empty, as GoldenFileReadsBackWithEditedMarks checks.
    ExpectSameDevice(*device, *devices[0]);
  }
}

// The writer refuses, before it builds the file, a device whose file the
// reader would refuse: a count beyond the reader's limits, or a line longer
// than the line reader takes once its values are escaped. At the limits the
// file is written and reads back alike.
TEST(DeviceFileText, RefusesADeviceItsReaderWouldNotTakeBack) {
  // The limit is taken from the line reader itself, so the cases at and just over the full length
  // follow it. The expected messages spell the number out as 1048576 and have to be changed by
  // hand if the limit moves.
  constexpr size_t kLine = TextLineReader::kMaxLineLength;
  // The device line of an empty name and icon; the rest of a full line is the name.
  const size_t deviceLine = NthField(DeviceFileText(Device(), GoldenDate()), "\r\n", 6).size();
  const auto withPorts = [](size_t n) {
    auto device = MakeDevice("P", {});
    for (size_t i = 0; i < n; ++i) device->Ports.push_back(MakePort(static_cast<int64_t>(i), 0, "p", ""));
    return device;
  };
  // The register with the fields is second in the list but has the lower address. The expected
  // "register 2 at 0x0010" thus shows that the message counts from 1 in list order, not in order
  // of address.
  const auto withFields = [](size_t n) {
    auto device = MakeDevice("F", {});
    device->Registers.push_back(MakeRegister(0x20, "RW", "R0"));
    device->Registers.push_back(MakeRegister(0x10, "RW", "R", std::vector<Field>(n, {"f", 1, 2})));
    return device;
  };
  // Each slot points at the same range record, which keeps 65536 ranges cheap to build. The writer
  // puts out a line for every slot all the same, and the reader makes a record for each.
  const auto withRanges = [](size_t n) {
    auto device = MakeDevice("G", {});
    device->Ranges.assign(n, MakeRange(0, 0xFF, "r", ""));
    return device;
  };
  const auto named = [](const std::string& name) { return MakeDevice(name, {}); };
  // Builds a device named "D" and lets the caller change one thing about it. The one letter counts
  // in the expected lengths: a device line with empty values has 54 characters, with this name 55.
  const auto alone = [](auto&& fill) {
    auto device = MakeDevice("D", {});
    fill(*device);
    return device;
  };
  // A double quote is written as &quot;, six characters. 200000 of them make 1200000, and with the
  // 54 characters of the otherwise empty device line the total is 1200054.
  const std::string tooLong = " would be a line of 1200054 characters, more than the 1048576 a device file's line may "
                              "hold";
  // Unescaped, these 200000 characters would fit in a line of 1048576 with room to spare. They go
  // over the limit through escaping alone, so a check on the raw length of the name would miss
  // them.
  const std::string quotes(200000, '"');
  // The icon path case adds up as 150000 "&" at five characters and 100000 ">" at four, plus 55
  // for the rest of the line: 1150055. The manufacturer case has 700000 dashes with 699999 blanks
  // between them and 24 characters of comment around them: 1400023.
  const struct {
    const char* what;
    std::shared_ptr<Device> device;
    std::string reason;  // empty: written and read back alike
  } cases[] = {
      {"256 ports", withPorts(256), ""},
      {"257 ports", withPorts(257), "257 data ports, more than the 256 a device file holds"},
      {"256 bit fields", withFields(256), ""},
      {"257 bit fields", withFields(257),
       "257 bit fields in register 2 at 0x0010, more than the 256 a device file holds"},
      {"65536 ranges", withRanges(65536), ""},
      {"65537 ranges", withRanges(65537), "65537 register ranges, more than the 65536 a device file holds"},
      {"1048577 registers", alone([](Device& d) { d.Registers.assign(1048577, MakeRegister(1, "R", "r")); }),
       "1048577 registers, more than the 1048576 a device file holds"},
      {"device line of the full length", named(std::string(kLine - deviceLine, 'a')), ""},
      {"device line one longer",
       named(std::string(kLine - deviceLine + 1, 'a')),
       "the device line (name and icon) would be a line of 1048577 characters, more than the 1048576 a device "
       "file's line may hold"},
      {"name of 200000 double quotes", named(quotes), "the device line (name and icon)" + tooLong},
      {"raw & and > in an icon path",
       alone([&](Device& d) { d.Logo = std::string(150000, '&') + std::string(100000, '>'); }),
       "the device line (name and icon) would be a line of 1150055 characters, more than the 1048576 a device "
       "file's line may hold"},
      {"port name",
       alone([&](Device& d) { d.Ports = {MakePort(1, 0, "p", ""), MakePort(2, 0, quotes, "")}; }),
       "the line of data port 2 (name and icon) would be a line of 1200047 characters, more than the 1048576 a "
       "device file's line may hold"},
      {"range name", alone([&](Device& d) { d.Ranges = {MakeRange(0, 1, quotes, "")}; }),
       "the line of register range 1 (name and icon) would be a line of 1200075 characters, more than the "
       "1048576 a device file's line may hold"},
      {"register access text", alone([&](Device& d) { d.Registers = {MakeRegister(0x2A, quotes, "r")}; }),
       "the line of register 1 at 0x002A (name and access) would be a line of 1200054 characters, more "
       "than the 1048576 a device file's line may hold"},
      {"bit field name",
       alone([&](Device& d) { d.Registers = {MakeRegister(0x2A, "RW", "r", {{"f", 0, 0}, {quotes, 0, 7}})}; }),
       "the line of bit field 2 of register 1 at 0x002A (name) would be a line of 1200053 characters, "
       "more than the 1048576 a device file's line may hold"},
      {"manufacturer", alone([](Device& d) { d.Manufacturer = std::string(700000, '-'); }),
       "the manufacturer comment would be a line of 1400023 characters, more than the 1048576 a device file's "
       "line may hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    // Either outcome is checked against the reason. A refusal must carry exactly the expected
    // text, so an unexpected one fails against the empty reason and the loop goes on with the next
    // case.
    try {
      text = DeviceFileText(*c.device, GoldenDate());
    } catch (const DeviceFileRefused& refused) {
      EXPECT_EQ(c.reason, refused.reason);
      continue;
    }
    // Reaching this line means the text was built. If a reason was expected, the assertion fails
    // here; otherwise the text must also pass the reader, which is what ties the writer's limits
    // to the reader's.
    ASSERT_EQ("", c.reason) << "written";
    Devices devices;
    ASSERT_EQ(FileResult::kOk, ReadText(text, devices));
    ASSERT_EQ(1u, devices.size());
    ExpectSameDevice(*c.device, *devices[0]);
  }
}

// ---- Writer: files ---------------------------------------------------------------

TEST(SaveDeviceXML, WritesOneFilePerDevice) {
  // The expected names are in alphabetical order because Tree lists them so; that says nothing
  // about the order of writing. A complete export gives no message.
  ScratchFolder folder;
  Module1Module module1;
  module1.Devices = {MakeDevice("Bare", {}), FullDevice()};
  PromptRecorder prompts;
  EXPECT_EQ(FileResult::kOk, SaveDeviceXML(module1, folder.path(), GoldenDate(), false, prompts));
  EXPECT_EQ((std::vector<std::string>{"Dev_0000_0000.xml", "Dev_2345_6789.xml"}), folder.Tree());
  EXPECT_EQ(ReadFileBytes(TestData("devices/Dev_0000_0000.xml")),
            ReadFileBytes(folder / "Dev_0000_0000.xml"));
  EXPECT_EQ(ReadFileBytes(TestData("devices/Dev_2345_6789.xml")),
            ReadFileBytes(folder / "Dev_2345_6789.xml"));
  EXPECT_TRUE(prompts.messages.empty());
}

// An empty library counts as success: the result is kOk, no file appears and nothing is reported.
TEST(SaveDeviceXML, EmptyLibraryWritesNothing) {
  ScratchFolder folder;
  Module1Module module1;
  PromptRecorder prompts;
  EXPECT_EQ(FileResult::kOk, SaveDeviceXML(module1, folder.path(), GoldenDate(), false, prompts));
  EXPECT_TRUE(folder.Tree().empty());
  EXPECT_TRUE(prompts.messages.empty());
}

// Both devices have zeros in ID bytes 1 to 4 and so map to Dev_0000_0000.xml. The export goes
// through the list in order and replaces a file that is there, so the last device wins without a
// message.
TEST(SaveDeviceXML, LaterDeviceOfOneFileNameReplacesTheEarlierAndAnOldFile) {
  ScratchFolder folder;
  WriteFileBytes(folder / "Dev_0000_0000.xml", "old");
  Module1Module module1;
  module1.Devices = {MakeDevice("Earlier", {}), MakeDevice("Bare", {9, 0, 0, 0, 0, 9})};
  // Bytes 0 and 5 do not affect the file name, but they are written in the DeviceID value. They go
  // back to 0 because the result is compared with the golden file of a device whose ID is all
  // zeros.
  module1.Devices[1]->SCP_DevID_0 = 0;
  module1.Devices[1]->SCP_DevID_5 = 0;
  PromptRecorder prompts;
  EXPECT_EQ(FileResult::kOk, SaveDeviceXML(module1, folder.path(), GoldenDate(), false, prompts));
  EXPECT_EQ((std::vector<std::string>{"Dev_0000_0000.xml"}), folder.Tree());
  EXPECT_EQ(ReadFileBytes(TestData("devices/Dev_0000_0000.xml")),
            ReadFileBytes(folder / "Dev_0000_0000.xml"));
}

// When not one file can be created, the caller gets kNotCreated and no message is shown, with or
// without quiet. This differs from a failure after some files were written, which has a system
// error code and a message.
TEST(SaveDeviceXML, NothingCreatableIsPassedOnWithoutMessage) {
  for (const bool quiet : {false, true}) {
    ScratchFolder folder;
    Module1Module module1;
    module1.Devices = {MakeDevice("A", {}), FullDevice()};
    // Declared after the scratch folder, so it is destroyed before it at the end of each round.
    // Keep this order, or the folder would be torn down while it still refuses changes.
    UnwritableFolder locked(folder.path());
    if (!locked.Supported()) GTEST_SKIP() << "no way to make a folder refuse files here";
    PromptRecorder prompts;
    EXPECT_EQ(FileResult::kNotCreated, SaveDeviceXML(module1, folder.path(), GoldenDate(), quiet, prompts));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(folder.Tree().empty());
  }
  // A folder that does not exist is the same case.
  ScratchFolder folder;
  // The exporter does not create the target folder. A missing one ends in the same result as a
  // folder that refuses files.
  Module1Module module1;
  module1.Devices = {MakeDevice("A", {})};
  PromptRecorder prompts;
  EXPECT_EQ(FileResult::kNotCreated,
            SaveDeviceXML(module1, folder / "missing", GoldenDate(), false, prompts));
  EXPECT_TRUE(prompts.messages.empty());
}

// A failure on a later file stops the export there. Two files are already complete and stay, the
// third gives the code, and the fourth device, which would be Dev_0202_0202.xml, is not tried.
TEST(SaveDeviceXML, ThirdFileNotCreatedEndsTheExportWithItsCode) {
  for (const bool quiet : {false, true}) {
    ScratchFolder folder;
    Module1Module module1;
    module1.Devices = {MakeDevice("Bare", {}), FullDevice(), MakeDevice("Third", {0, 1, 1, 1, 1, 0}),
                       MakeDevice("Fourth", {0, 2, 2, 2, 2, 0})};
    // A folder stands where the third file would go.
    fs::create_directory(folder / "Dev_0101_0101.xml");
    PromptRecorder prompts;
    const FileResult code = SaveDeviceXML(module1, folder.path(), GoldenDate(), quiet, prompts);
    // The exact code depends on what the system says about a folder in the file's place, so the
    // test asks for its kind alone and builds the expected message from the code it got.
    EXPECT_TRUE(IsSystemError(code)) << code;
    EXPECT_EQ(quiet ? std::vector<std::string>{} : std::vector<std::string>{FileAccessErrorText(code)},
              prompts.messages);
    // The first two are complete; nothing after the failure.
    EXPECT_EQ((std::vector<std::string>{"Dev_0000_0000.xml", "Dev_0101_0101.xml", "Dev_2345_6789.xml"}),
              folder.Tree());
    EXPECT_EQ(ReadFileBytes(TestData("devices/Dev_2345_6789.xml")),
              ReadFileBytes(folder / "Dev_2345_6789.xml"));
  }
}

// Here the file can be created but not filled. The device before it keeps its new file, the old
// file under the failing name survives, and the device after it is not written.
TEST(SaveDeviceXML, WriteFailingInTheSecondFileKeepsTheFirstAndTheOldSecond) {
  for (const bool quiet : {false, true}) {
    ScratchFolder folder;
    Module1Module module1;
    auto big = MakeDevice("Big", {0, 1, 1, 1, 1, 0});
    // Two thousand registers with a line each go well past the 4096 bytes allowed below, while the
    // small file of the first device stays under them. The failure thus falls in the second file.
    for (uint32_t a = 0; a < 2000; ++a) big->Registers.push_back(MakeRegister(a, "RW", "REG"));
    module1.Devices = {MakeDevice("Bare", {}), big, MakeDevice("Third", {0, 2, 2, 2, 2, 0})};
    WriteFileBytes(folder / "Dev_0101_0101.xml", "old second");
    PromptRecorder prompts;
    // Declared outside the block so that the size limit is gone again before the checks run, while
    // the code is still there to look at.
    FileResult code;
    {
      FileSizeLimit limit(4096);
      if (!limit.Supported()) GTEST_SKIP() << "no file size limit here";
      code = SaveDeviceXML(module1, folder.path(), GoldenDate(), quiet, prompts);
    }
    EXPECT_TRUE(IsSystemError(code)) << code;
    EXPECT_EQ(quiet ? std::vector<std::string>{} : std::vector<std::string>{FileAccessErrorText(code)},
              prompts.messages);
    EXPECT_EQ(ReadFileBytes(TestData("devices/Dev_0000_0000.xml")),
              ReadFileBytes(folder / "Dev_0000_0000.xml"));
    // The failed file leaves the old one in place and no temporary file.
    EXPECT_EQ("old second", ReadFileBytes(folder / "Dev_0101_0101.xml"));
    EXPECT_EQ((std::vector<std::string>{"Dev_0000_0000.xml", "Dev_0101_0101.xml"}), folder.Tree());
  }
}

// A null register comes to light when the text of its device is built, after the first device's
// file was written. That file stays, and the broken device leaves no file behind.
TEST(SaveDeviceXML, MissingRecordIsReportedAfterTheFilesBefore) {
  ScratchFolder folder;
  Module1Module module1;
  auto broken = MakeDevice("Broken", {0, 1, 1, 1, 1, 0});
  broken->Registers.push_back(nullptr);
  module1.Devices = {MakeDevice("Bare", {}), broken};
  PromptRecorder prompts;
  EXPECT_EQ(FileResult::kInputOutputError,
            SaveDeviceXML(module1, folder.path(), GoldenDate(), false, prompts));
  // The message ends in the numeric value of the result code; kInputOutputError shows as 5.
  EXPECT_EQ(std::vector<std::string>{"File Access Error : 5"}, prompts.messages);
  EXPECT_EQ((std::vector<std::string>{"Dev_0000_0000.xml"}), folder.Tree());
}

// A device whose file the reader would refuse is left out: its file stays as
// it was, the others are written, and one message names each left-out device
// and why. The result tells the export was not complete.
TEST(SaveDeviceXML, DeviceItsFileCannotHoldIsLeftOutWithOneMessage) {
  // One device breaks a count limit and the other the line length, so the single message has to
  // hold two entries with different reasons. Both stand between devices that can be written, which
  // shows that a refusal, unlike a write failure, does not stop the export.
  auto ports = MakeDevice("Ports", {0, 1, 1, 1, 1, 0});
  for (int i = 0; i < 257; ++i) ports->Ports.push_back(MakePort(i + 1, 0, "p", ""));
  auto quotes = MakeDevice(std::string(200000, '"'), {0, 2, 2, 2, 2, 0});
  // After the heading comes one line per device in library order: file name, device name in
  // quotes, reason. The name of 200000 quotes is cut to its first 40 characters and "...", and it
  // is shown unescaped, while the length in the reason counts the escaped text.
  const std::string message =
      std::string(kDevicesNotExportedText) +
      "\nDev_0101_0101.xml \"Ports\": 257 data ports, more than the 256 a device file holds"
      "\nDev_0202_0202.xml \"" + std::string(40, '"') +
      "...\": the device line (name and icon) would be a line of 1200054 characters, more than the 1048576 a "
      "device file's line may hold";
  for (const bool quiet : {false, true}) {
    ScratchFolder folder;
    WriteFileBytes(folder / "Dev_0101_0101.xml", "old second");
    Module1Module module1;
    module1.Devices = {MakeDevice("Bare", {}), ports, quotes, FullDevice()};
    PromptRecorder prompts;
    // The result is kInvalidFormat even though two devices were written. With quiet set the
    // message is missing, and the code is then the one sign that devices were left out.
    EXPECT_EQ(FileResult::kInvalidFormat, SaveDeviceXML(module1, folder.path(), GoldenDate(), quiet, prompts));
    EXPECT_EQ(quiet ? std::vector<std::string>{} : std::vector<std::string>{message}, prompts.messages);
    EXPECT_EQ((std::vector<std::string>{"Dev_0000_0000.xml", "Dev_0101_0101.xml", "Dev_2345_6789.xml"}),
              folder.Tree());
    EXPECT_EQ("old second", ReadFileBytes(folder / "Dev_0101_0101.xml"));
    EXPECT_EQ(ReadFileBytes(TestData("devices/Dev_2345_6789.xml")), ReadFileBytes(folder / "Dev_2345_6789.xml"));
  }
  // Left out first, then no file can be created: the export's own failure, after the refusal.
  ScratchFolder folder;
  // The first device is refused for its 257 ports, the second cannot be created. The message about
  // the first is still shown, but kNotCreated takes the place of the kInvalidFormat a refusal
  // alone would return.
  Module1Module module1;
  module1.Devices = {ports, MakeDevice("A", {})};
  PromptRecorder prompts;
  EXPECT_EQ(FileResult::kNotCreated, SaveDeviceXML(module1, folder / "missing", GoldenDate(), false, prompts));
  ASSERT_EQ(1u, prompts.messages.size());
  EXPECT_EQ(0u, prompts.messages[0].find(kDevicesNotExportedText));
}

// ---- Reader: table of hand-written files ------------------------------------------

struct ReadCase {
  // One file under devices/read with its expected result. A check left null means that the devices
  // are not looked at, as for refused files, whose list has no promised content.
  const char* file;
  FileResult code;
  std::function<void(const Devices&)> check;
};

// ASSERT macros need a function without a return value, so the sizes are checked with EXPECT. The
// at() calls then throw on a missing device or port, which ends the test as a failure instead of
// reading past the end.
const DataPort& OnlyPort(const Devices& d) {
  EXPECT_EQ(1u, d.size());
  EXPECT_EQ(1u, d.at(0)->Ports.size());
  return *d.at(0)->Ports.at(0);
}

TEST(ReadDeviceXML, HandWrittenFiles) {
  // An ASSERT inside one of the check functions leaves that function alone, so the table goes on
  // with the next file after a failure.
  const ReadCase cases[] = {
      {"comment_other_text.xml", FileResult::kOk,
       [](const Devices& d) {
         ASSERT_EQ(1u, d.size());
         EXPECT_EQ("A", d[0]->Name);
         EXPECT_EQ(5, d[0]->SCP_DevID_5);
       }},
      {"comment_on_line_2.xml", FileResult::kInvalidFormat, nullptr},
      {"comment_alone.xml", FileResult::kOk, [](const Devices& d) { EXPECT_TRUE(d.empty()); }},
      {"two_devices.xml", FileResult::kOk,
       [](const Devices& d) {
         // A record belongs to the device opened last before it. The port and the range of this
         // file therefore show up in the second device, and each device has its own register.
         ASSERT_EQ(2u, d.size());
         EXPECT_EQ("First", d[0]->Name);
         ASSERT_EQ(1u, d[0]->Registers.size());
         EXPECT_EQ("ONE", d[0]->Registers[0]->Name);
         EXPECT_TRUE(d[0]->Ports.empty());
         EXPECT_EQ("Second", d[1]->Name);
         EXPECT_EQ(2, d[1]->SCP_DevID_0);
         EXPECT_EQ(1u, d[1]->Ports.size());
         EXPECT_EQ(1u, d[1]->Ranges.size());
         ASSERT_EQ(1u, d[1]->Registers.size());
         EXPECT_EQ("TWO", d[1]->Registers[0]->Name);
         EXPECT_EQ(std::vector<std::string>{"B"}, d[1]->Registers[0]->BitFieldName);
       }},
      {"lower_case.xml", FileResult::kOk,
       [](const Devices& d) {
         ASSERT_EQ(1u, d.size());
         const Device& device = *d[0];
         EXPECT_EQ("Lower Case", device.Name);
         EXPECT_EQ("/i/dev.png", device.Logo);
         EXPECT_EQ((std::array<int, 6>{1, 2, 3, 4, 5, 0xAF}),
                   (std::array<int, 6>{device.SCP_DevID_0, device.SCP_DevID_1, device.SCP_DevID_2,
                                       device.SCP_DevID_3, device.SCP_DevID_4, device.SCP_DevID_5}));
         const DataPort& port = OnlyPort(d);
         EXPECT_EQ(5, port.ID);
         EXPECT_EQ(2, port.Type);
         EXPECT_EQ("Mic", port.Name);
         EXPECT_EQ("/i/port.png", port.Logo);
         // For each port register there are three values under one index: implemented, preset and
         // edited. A register read with its values is marked as edited.
         EXPECT_EQ(1, port.PortRegImpl[DataPort::DPn_HCtrl]);
         EXPECT_EQ(0x3C, port.PortRegPreset[DataPort::DPn_HCtrl]);
         EXPECT_EQ(1, port.PortRegEdited[DataPort::DPn_HCtrl]);
         ASSERT_EQ(1u, device.Ranges.size());
         EXPECT_EQ(0x40u, device.Ranges[0]->StartAddress);
         EXPECT_EQ(0x7Fu, device.Ranges[0]->EndAddress);
         EXPECT_EQ("/i/range.png", device.Ranges[0]->Logo);
         ASSERT_EQ(1u, device.Registers.size());
         // The access text is kept in the case it has in the file; "rw" does not become "RW".
         // Ignoring case applies to element names and keys.
         EXPECT_EQ("rw", device.Registers[0]->RW);
         EXPECT_EQ(std::vector<uint8_t>{2}, device.Registers[0]->BitFieldStartBit);
         EXPECT_EQ(std::vector<uint8_t>{6}, device.Registers[0]->BitFieldStopBit);
       }},
      {"portreg_outside_port.xml", FileResult::kOk,
       [](const Devices& d) {
         const DataPort& port = OnlyPort(d);
         EXPECT_EQ((std::array<uint8_t, 10>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0}), port.PortRegImpl);
         EXPECT_EQ((std::array<uint8_t, 10>{0, 0x22, 0, 0, 0, 0, 0, 0, 0, 0}), port.PortRegPreset);
         EXPECT_EQ((std::array<uint8_t, 10>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0}), port.PortRegEdited);
       }},
      {"portreg_name_only.xml", FileResult::kOk,
       [](const Devices& d) {
         // A port register line that gives a name but no values changes nothing, not even the
         // edited mark. Compare the next file, where the implemented value alone is enough to set
         // the mark while the preset stays 0.
         const DataPort& port = OnlyPort(d);
         EXPECT_EQ(0, port.PortRegImpl[DataPort::DPn_OffsetCtrl1]);
         EXPECT_EQ(0, port.PortRegPreset[DataPort::DPn_OffsetCtrl1]);
         EXPECT_EQ(0, port.PortRegEdited[DataPort::DPn_OffsetCtrl1]);
       }},
      {"portreg_implemented_only.xml", FileResult::kOk,
       [](const Devices& d) {
         const DataPort& port = OnlyPort(d);
         EXPECT_EQ(1, port.PortRegImpl[DataPort::DPn_OffsetCtrl1]);
         EXPECT_EQ(0, port.PortRegPreset[DataPort::DPn_OffsetCtrl1]);
         EXPECT_EQ(1, port.PortRegEdited[DataPort::DPn_OffsetCtrl1]);
       }},
      {"portreg_wide_values.xml", FileResult::kOk,
       [](const Devices& d) {
         const DataPort& port = OnlyPort(d);
         EXPECT_EQ(0xFF, port.PortRegPreset[DataPort::DPn_SampleCtrl2]);
         EXPECT_EQ(0x2C, port.PortRegPreset[DataPort::DPn_LaneCtrl]);
       }},
      {"range_without_keys.xml", FileResult::kOk,
       [](const Devices& d) {
         // Missing addresses do not become 0: a range without its keys runs from 0x2000 to 0xFFFF,
         // with an empty name and icon.
         ASSERT_EQ(1u, d.at(0)->Ranges.size());
         const RegisterRange& range = *d[0]->Ranges[0];
         EXPECT_EQ(0x2000u, range.StartAddress);
         EXPECT_EQ(0xFFFFu, range.EndAddress);
         EXPECT_EQ("", range.Name);
         EXPECT_EQ("", range.Logo);
       }},
      {"range_hex_and_decimal.xml", FileResult::kOk,
       [](const Devices& d) {
         ASSERT_EQ(2u, d.at(0)->Ranges.size());
         EXPECT_EQ(0x2000u, d[0]->Ranges[0]->StartAddress);
         EXPECT_EQ(0x23456789u, d[0]->Ranges[0]->EndAddress);  // the low 32 bits
         EXPECT_EQ(0x2000u, d[0]->Ranges[1]->StartAddress);
         EXPECT_EQ(0xFFFFu, d[0]->Ranges[1]->EndAddress);
       }},
      {"register_attribute.xml", FileResult::kOk,
       [](const Devices& d) {
         ASSERT_EQ(2u, d.at(0)->Registers.size());
         EXPECT_EQ("RW", d[0]->Registers[0]->RW);
         EXPECT_EQ("", d[0]->Registers[1]->RW);
       }},
      {"bitfield_startbit_300.xml", FileResult::kOk,
       [](const Devices& d) {
         // Bit numbers are held in one byte and a larger value keeps its low eight bits: 300 - 256
         // = 44. The file is accepted, so the reader does not check bit numbers against a
         // register's width.
         EXPECT_EQ(std::vector<uint8_t>{44}, d.at(0)->Registers.at(0)->BitFieldStartBit);
         EXPECT_EQ(std::vector<uint8_t>{7}, d.at(0)->Registers.at(0)->BitFieldStopBit);
       }},
      {"three_bitfields.xml", FileResult::kOk,
       [](const Devices& d) {
         // A closing line between does not end the register for the reader.
         const Register& reg = *d.at(0)->Registers.at(0);
         // Index i of the three lists describes one field, so all three must grow together. "Mid"
         // at index 1 covers bits 2 to 4.
         EXPECT_EQ((std::vector<std::string>{"Low", "Mid", "High"}), reg.BitFieldName);
         EXPECT_EQ((std::vector<uint8_t>{0, 2, 5}), reg.BitFieldStartBit);
         EXPECT_EQ((std::vector<uint8_t>{1, 4, 7}), reg.BitFieldStopBit);
       }},
      {"blank_before_equals.xml", FileResult::kOk,
       [](const Devices& d) {
         // A key counts only when "=" follows it directly. With a blank between them the name is
         // treated as missing and stays empty, yet the file is accepted and the other values are
         // read.
         EXPECT_EQ("", d.at(0)->Name);
         EXPECT_EQ("RW", d.at(0)->Registers.at(0)->RW);
         EXPECT_EQ(5u, d.at(0)->Registers.at(0)->Address);
       }},
      {"bitfield_before_register.xml", FileResult::kInvalidFormat, nullptr},
      {"portreg_after_device_in_port.xml", FileResult::kInvalidFormat, nullptr},
      {"line_before_device.xml", FileResult::kInvalidFormat, nullptr},
      {"keys_inside_values.xml", FileResult::kOk,
       [](const Devices& d) {
         ASSERT_EQ(1u, d.size());
         const Device& device = *d[0];
         EXPECT_EQ("Has DEVICEID=\"0x111111111111\" in it", device.Name);
         EXPECT_EQ(0x0A, device.SCP_DevID_0);
         EXPECT_EQ(0x0F, device.SCP_DevID_5);
         EXPECT_EQ("C:/a&b/<x>.png", device.Logo);
         const DataPort& port = OnlyPort(d);
         EXPECT_EQ("In/Port TYPE=\"2\"", port.Name);
         EXPECT_EQ(1, port.Type);
         EXPECT_EQ("/p/PORT/icon.png", port.Logo);
         // "/PORT" in the name or icon does not end the port block.
         EXPECT_EQ(1, port.PortRegImpl[DataPort::DPn_ChannelEn]);
         EXPECT_EQ(3, port.PortRegPreset[DataPort::DPn_ChannelEn]);
         ASSERT_EQ(1u, device.Registers.size());
         EXPECT_EQ("<Register x> &amp; <BitField ", device.Registers[0]->Name);
         EXPECT_TRUE(device.Registers[0]->BitFieldName.empty());
       }},
      {"comment_with_quote_last.xml", FileResult::kOk,
       [](const Devices& d) {
         ASSERT_EQ(1u, d.size());
         EXPECT_EQ("Panel", d[0]->Name);
         ASSERT_EQ(1u, d[0]->Registers.size());
         EXPECT_EQ("LEVEL", d[0]->Registers[0]->Name);
       }},
      {"device_line_with_port.xml", FileResult::kOk,
       [](const Devices& d) {
         const DataPort& port = OnlyPort(d);
         EXPECT_EQ("a", d[0]->Name);
         EXPECT_EQ(1, port.ID);
         EXPECT_EQ(1, port.Type);
         // The first "Name=" of a line counts, for each record the line holds.
         EXPECT_EQ("a", port.Name);
       }},
      {"record_text_in_comments.xml", FileResult::kOk,
       [](const Devices& d) {
         // Records inside comments are none; the same texts inside values are names.
         ASSERT_EQ(1u, d.size());
         const Device& device = *d[0];
         EXPECT_EQ("<Device Name=\"x\" /> <Port  <Range  <Register  <BitField  -- -->", device.Name);
         EXPECT_EQ(5, device.SCP_DevID_5);
         EXPECT_TRUE(device.Ports.empty());
         EXPECT_TRUE(device.Ranges.empty());
         ASSERT_EQ(1u, device.Registers.size());
         EXPECT_EQ("LEVEL", device.Registers[0]->Name);
         EXPECT_TRUE(device.Registers[0]->BitFieldName.empty());
       }},
      {"device_id_other_prefix.xml", FileResult::kOk,
       [](const Devices& d) {
         ASSERT_EQ(2u, d.size());
         EXPECT_EQ((std::array<int, 6>{1, 0x23, 0x45, 0x67, 0x89, 0xAB}),
                   (std::array<int, 6>{d[0]->SCP_DevID_0, d[0]->SCP_DevID_1, d[0]->SCP_DevID_2,
                                       d[0]->SCP_DevID_3, d[0]->SCP_DevID_4, d[0]->SCP_DevID_5}));
         EXPECT_EQ(1, d[1]->SCP_DevID_0);
         EXPECT_EQ(2, d[1]->SCP_DevID_1);
         EXPECT_EQ(0, d[1]->SCP_DevID_2);
       }},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.file);
    Devices devices;
    // Opened as binary so that the line ends reach the reader as they are in the file, on
    // platforms that would convert them too.
    std::ifstream in(TestData(std::string("devices/read/") + c.file), std::ios::binary);
    ASSERT_TRUE(in.is_open());
    EXPECT_EQ(c.code, ReadDeviceXML(in, devices));
    if (c.check) c.check(devices);
  }
}

TEST(ReadDeviceXML, GoldenFileReadsBackWithEditedMarks) {
  Devices devices;
  std::ifstream in(TestData("devices/Dev_2345_6789.xml"), std::ios::binary);
  ASSERT_EQ(FileResult::kOk, ReadDeviceXML(in, devices));
  ASSERT_EQ(1u, devices.size());
  ExpectSameDevice(*FullDevice(), *devices[0]);
  EXPECT_EQ("", devices[0]->Manufacturer);
  for (const auto& port : devices[0]->Ports) {
    // The tenth slot has no part in the file: its edited mark, implemented value and preset all
    // stay 0, while the nine before it are marked as edited.
    EXPECT_EQ((std::array<uint8_t, 10>{1, 1, 1, 1, 1, 1, 1, 1, 1, 0}), port->PortRegEdited);
    EXPECT_EQ(0, port->PortRegImpl[9]);
    EXPECT_EQ(0, port->PortRegPreset[9]);
  }
}

// A lone "\r" ends a line as well. If it did not, the whole text would be one line. The register
// has no closing line here, which the reader accepts; the closing line of the device is the one
// that matters.
TEST(ReadDeviceXML, AcceptsEveryLineEnd) {
  for (const char* end : {"\n", "\r\n", "\r"}) {
    const std::string text =
        JoinLines({std::string(kDeviceDescriptionComment), "<Device Name=\"D\" DeviceID=\"0x00\">",
                   "    <Register Address=\"0x10\" Attribute=\"R\" Name=\"R\" >",
                   "        <BitField Name=\"F\" StartBit=\"1\" StopBit=\"3\" />", "</Device>"},
                  end);
    Devices devices;
    ASSERT_EQ(FileResult::kOk, ReadText(text, devices));
    ASSERT_EQ(1u, devices.size());
    EXPECT_EQ(std::vector<std::string>{"F"}, devices[0]->Registers.at(0)->BitFieldName);
  }
}

// An empty text fails for lack of the first comment line. In the second text the name alone is one
// character over the line limit, so the line is too long whatever stands around it.
TEST(ReadDeviceXML, EmptyFileAndTooLongLineAreInvalid) {
  Devices devices;
  EXPECT_EQ(FileResult::kInvalidFormat, ReadText("", devices));
  const std::string longName(TextLineReader::kMaxLineLength + 1, 'a');
  EXPECT_EQ(FileResult::kInvalidFormat, ReadText(FileOf({"<Device Name=\"" + longName + "\">"}), devices));
}

// A control character (below 0x20, tab aside) on any line makes the whole
// file invalid, in a value or not; tabs and UTF-8 text read as before.
TEST(ReadDeviceXML, ControlCharacterMakesTheFileInvalid) {
  // The first text contains a nul, so its length of 19 is given by hand; built from the literal
  // alone, the string would end after the "A". Change the number along with the text.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"nul in a device name", FileOf({std::string("<Device Name=\"A\0B\">", 19), "</Device>"})},
      {"escape in a register name",
       FileOf({"<Device Name=\"D\">", "<Register Address=\"0x10\" Name=\"R\x1B\" >", "</Device>"})},
      {"bell in a comment", FileOf({"<!-- Manufacturer : M\x07 -->", "<Device Name=\"D\">", "</Device>"})},
      {"form feed on a line of its own", FileOf({"<Device Name=\"D\">", "\x0C", "</Device>"})},
      {"control on the first line",
       std::string(kDeviceDescriptionComment) + "\x01\n<Device Name=\"D\">\n</Device>\n"},
  };
  for (const auto& c : cases) {
    Devices devices;
    EXPECT_EQ(FileResult::kInvalidFormat, ReadText(c.text, devices)) << c.what;
  }
  // The bytes 0xC2 and 0xB5 form one UTF-8 character. Where char is signed they are negative, so a
  // plain comparison with 0x20 would take them for control characters. The tab after "<Device"
  // also shows that a tab parts the element from its key.
  Devices devices;
  ASSERT_EQ(FileResult::kOk, ReadText(FileOf({"<Device\tName=\"Amp \xC2\xB5\tL\">",
                                              "\t<Register Address=\"0x10\" Name=\"R\" >", "</Device>"}),
                                      devices));
  ASSERT_EQ(1u, devices.size());
  EXPECT_EQ("Amp \xC2\xB5\tL", devices[0]->Name);

  // Through the file: the library stays as it was.
  ScratchFolder folder;
  WriteFileBytes(folder / "Dev_0000_0000.xml", cases[0].text);
  ExpectLoadRefusedAndLibraryKept(folder / "Dev_0000_0000.xml");
}

// The writer never writes a file its reader refuses: a control character in
// a name is written as a blank, as a line break is; a tab stays.
TEST(DeviceFiles, ControlCharactersInNamesAreWrittenAsBlanks) {
  Module1Module written;
  // Nine bytes, counting the nul. The nul and the escape each become a blank, the tab stays, and
  // "\r\n" together becomes one blank, which gives "A B \tC D". Without the replacement the load
  // below would be refused.
  written.Devices = {MakeDevice(std::string("A\0B\x1B\tC\r\nD", 9), {0x10, 0x02, 0x17, 0x00, 0x42, 0x01})};
  ScratchFolder folder;
  PromptRecorder prompts;
  ASSERT_EQ(FileResult::kOk, SaveDeviceXML(written, folder.path(), GoldenDate(), false, prompts));
  Module1Module read;
  ASSERT_EQ(FileResult::kOk, LoadDeviceXML(read, folder / DeviceFileName(*written.Devices[0]), false, prompts));
  ASSERT_EQ(1u, read.Devices.size());
  EXPECT_EQ("A B \tC D", read.Devices[0]->Name);
}

TEST(ReadDeviceXML, CountsBeyondTheLimitsAreInvalid) {
  struct Case {
    const char* what;
    std::string head;
    std::string repeated;
    int64_t limit;
  };
  // Each case repeats one record after the lines it needs around it. The repeated records are
  // identical, ports with the same ID included, so the count alone decides about the file.
  const Case cases[] = {
      {"devices", "", "<Device Name=\"D\">", kMaxDevicesPerFile},
      {"ports", "<Device Name=\"D\">", "<Port ID=\"1\" >", kMaxPortsPerDevice},
      {"ranges", "<Device Name=\"D\">", "<Range />", kMaxRangesPerDevice},
      {"bit fields", "<Device Name=\"D\">\n<Register Name=\"R\" >", "<BitField Name=\"F\" />",
       kMaxBitFieldsPerRegister},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Tries the limit itself, which must still be read, and one more, which must be refused. This
    // catches a limit that is off by one in either direction.
    for (const int64_t count : {c.limit, c.limit + 1}) {
      std::string text = FileOf({c.head});
      for (int64_t i = 0; i < count; ++i) text += c.repeated + "\n";
      // Needed for the case at the limit, which would otherwise be refused as a file cut short.
      // One closing line is enough for many devices, since a new device line ends the device
      // before it.
      text += "</Device>\n";
      Devices devices;
      EXPECT_EQ(count > c.limit ? FileResult::kInvalidFormat : FileResult::kOk, ReadText(text, devices))
          << count;
    }
  }
}

// ---- Reader: files cut short ---------------------------------------------------------

// A device file broken off anywhere from the start of its "<Device" line to
// before its closing line (a copy cut short, a full disk) is refused whole,
// never taken as the part of the device before the cut.
TEST(ReadDeviceXML, WrittenFileCutInsideItsDeviceIsInvalid) {
  // The whole text is read first. Only because it is accepted can the refusals below be put down
  // to the cut and not to something else in the text.
  const std::string whole = DeviceFileText(*FullDevice(), GoldenDate());
  Devices devices;
  ASSERT_EQ(FileResult::kOk, ReadText(whole, devices));
  ASSERT_EQ(1u, devices.size());
  ExpectSameDevice(*FullDevice(), *devices[0]);

  // Each file ends at the first `mark` of the whole file, after it or before it.
  const struct {
    const char* what;
    std::string mark;
    bool keepMark;
  } cuts[] = {
      {"inside the keyword of the device line", "<Dev", true},
      {"inside the device line", "DeviceID=\"0x0123456789AB\"", true},
      {"inside the quoted name", "Name=\"Amp &lt;L&amp;R&gt; &quot;", true},
      {"after the device line", "IconFile=\"/icons/amp.png\">\r\n", true},
      {"inside a port register line", "PresetValue=\"0x", true},
      {"after a port", "    </Port>\r\n", true},
      {"after a register range", "Name=\"Low\" IconFile=\"\" />\r\n", true},
      {"inside a bit field line", "<BitField Name=\"GA", true},
      {"after a register", "    </Register>\r\n", true},
      {"just before the closing line", "</Device>", false},
      {"inside the closing line", "</Device", true},
  };
  for (const auto& cut : cuts) {
    // A mark that is not in the text fails here at once. Without this check, a changed file format
    // could leave a case that cuts nothing or cuts at the wrong place.
    const size_t at = whole.find(cut.mark);
    ASSERT_NE(std::string::npos, at) << cut.what;
    // With keepMark the text ends right after the mark, otherwise right before it. "</Device>"
    // without it drops the closing line, and "</Device" with it leaves that line without its ">";
    // both must be refused.
    const std::string text = whole.substr(0, cut.keepMark ? at + cut.mark.size() : at);
    EXPECT_EQ(FileResult::kInvalidFormat, ReadText(text, devices)) << cut.what;
  }
}

// Hand-written files: only the end of the file counts. A quoted value ends
// with its line, a device line closed by "/>" needs no closing line, and a
// closing line inside a value closes nothing.
TEST(ReadDeviceXML, HandWrittenFileEndsInsideADeviceAValueOrATag) {
  // A complete device to put before the broken endings, so that a refusal comes from the last line
  // and not from this device.
  const std::string closed = FileOf({"<Device Name=\"A\" DeviceID=\"0x01\">", "</Device>"});
  // In the last case the "/>" belongs to the port on the same line and leaves the device open, so
  // the file is refused. A double quote inside a comment opens no value, but the comment itself
  // must be closed by the end of the file.
  const struct {
    const char* what;
    std::string text;
    FileResult code;
  } cases[] = {
      {"device closed on its own line", FileOf({"<Device Name=\"A\" DeviceID=\"0x01\" />"}), FileResult::kOk},
      {"device and closing line on one line", FileOf({"<Device Name=\"A\"></Device>"}), FileResult::kOk},
      {"value left open on a line before the end", FileOf({"<Device Name=\"A>", "</Device>"}),
       FileResult::kOk},
      {"no line end after the closing line", FileOf({"<Device Name=\"A\">"}) + "</Device>", FileResult::kOk},
      {"closing line inside a value", FileOf({"<Device Name=\"</Device>\">"}), FileResult::kInvalidFormat},
      {"second device left open", closed + "<Device Name=\"B\">\n", FileResult::kInvalidFormat},
      {"last line inside a value", closed + "<Range Name=\"Lo", FileResult::kInvalidFormat},
      {"last line inside a tag", closed + "<Range StartAddress=\"0x10\"", FileResult::kInvalidFormat},
      {"complete comment with a double quote last", closed + "<!-- fits the 5\" panel -->\n", FileResult::kOk},
      {"self-closed device before a comment", FileOf({"<Device Name=\"A\" /> <!-- 5\" -->"}), FileResult::kOk},
      {"last line inside a comment", closed + "<!-- fits the 5\" panel", FileResult::kInvalidFormat},
      {"closing line inside a comment", FileOf({"<Device Name=\"A\">", "<!-- </Device> -->"}),
       FileResult::kInvalidFormat},
      {"device line with another element's />",
       FileOf({"<Device Name=\"a\"><Port ID=\"1\" Type=\"1\" Name=\"p\" />"}), FileResult::kInvalidFormat},
  };
  for (const auto& c : cases) {
    Devices devices;
    EXPECT_EQ(c.code, ReadText(c.text, devices)) << c.what;
  }
}

// A file of several devices whose last one is cut short adds none of them.
TEST(LoadDeviceXML, FileWhoseLastDeviceIsCutAddsNothing) {
  const std::string whole = ReadFileBytes(TestData("devices/read/two_devices.xml"));
  const size_t second = whole.find("<Device Name=\"Second\"");
  ASSERT_NE(std::string::npos, second);
  // The cuts fall after the "<" of the second device line, just before the quote that closes its
  // name, before the first range, and before the last closing line. The first device is complete
  // at most of these points and must still not reach the library.
  for (const size_t at : {second + 1, second + 20, whole.find("<Range"), whole.rfind("</Device>")}) {
    SCOPED_TRACE(at);
    ScratchFolder folder;
    WriteFileBytes(folder / "cut.xml", whole.substr(0, at));
    ExpectLoadRefusedAndLibraryKept(folder / "cut.xml");
  }
}

// ---- Reader: files ---------------------------------------------------------------

TEST(LoadDeviceXML, AppendsOnlyAWholeFile) {
  ExpectLoadRefusedAndLibraryKept(TestData("devices/read/bitfield_before_register.xml"));
  Module1Module module1;
  module1.Devices.push_back(MakeDevice("Kept", {}));
  PromptRecorder prompts;

  // The same file twice is appended twice.
  for (int i = 0; i < 2; ++i) {
    // Loading does not look for devices that are already there. One kept device and twice two
    // loaded ones make five, the second pair at indices 3 and 4.
    EXPECT_EQ(FileResult::kOk,
              LoadDeviceXML(module1, TestData("devices/read/two_devices.xml"), false, prompts));
  }
  ASSERT_EQ(5u, module1.Devices.size());
  EXPECT_EQ("First", module1.Devices[3]->Name);
  EXPECT_EQ("Second", module1.Devices[4]->Name);
  // Compares the pointers: each load creates its own records, so editing one copy of "First"
  // leaves the other as it is.
  EXPECT_NE(module1.Devices[1], module1.Devices[3]);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST(LoadDeviceXML, MissingFileIsNotFound) {
  ScratchFolder folder;
  Module1Module module1;
  PromptRecorder prompts;
  // An empty path, a missing file and a folder all count as not found. The code is returned
  // without a message even though quiet is false, in contrast to a file that exists but cannot be
  // opened.
  for (const fs::path& file : {fs::path(), folder / "none.xml", folder.path()}) {
    EXPECT_EQ(FileResult::kFileNotFound, LoadDeviceXML(module1, file, false, prompts)) << file;
  }
  EXPECT_TRUE(module1.Devices.empty());
  EXPECT_TRUE(prompts.messages.empty());
}

TEST(LoadDeviceXML, FileThatCannotBeOpenedIsReportedWithItsCode) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own reports need file descriptors";
#endif
  for (const bool quiet : {false, true}) {
    Module1Module module1;
    PromptRecorder prompts;
    FileResult code;
    {
      // No file descriptor left for the file.
      rlimit old{};
      ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &old));
      rlimit none = old;
      // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
      // the soft limit back to its old value afterwards without special rights. Descriptors
      // already open go on working; opening a new one fails.
      none.rlim_cur = 0;
      if (setrlimit(RLIMIT_NOFILE, &none) != 0) GTEST_SKIP() << "no descriptor limit here";
      code = LoadDeviceXML(module1, TestData("devices/read/two_devices.xml"), quiet, prompts);
      // Put back before any check runs, as a failing check or the next round may need to open
      // files. The code is kept in a variable outside the block for this reason.
      setrlimit(RLIMIT_NOFILE, &old);
    }
    EXPECT_TRUE(IsSystemError(code)) << code;
    EXPECT_EQ(quiet ? std::vector<std::string>{} : std::vector<std::string>{FileAccessErrorText(code)},
              prompts.messages);
    EXPECT_TRUE(module1.Devices.empty());
  }
}

// ---- Round trip ---------------------------------------------------------------------

TEST(DeviceFiles, RoundTripOfThreeDevices) {
  Module1Module written;
  // ID bytes 1 to 4 give Dev_0217_0042.xml, which sorts between Dev_0000_0000.xml and
  // Dev_2345_6789.xml. Another ID here could break the match by index further down.
  auto second = MakeDevice("Codec \"B\" & <C>", {0x10, 0x02, 0x17, 0x00, 0x42, 0x01});
  second->Manufacturer = "Maker";
  auto port = MakePort(-1, 2, "DEVICEID=\"x\" /PORT", "/a/b.png");
  // The tenth slot is left at 0 in both lists because it does not survive the file; any other
  // value would come back as 0 and fail the comparison.
  port->PortRegImpl = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
  port->PortRegPreset = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  second->Ports.push_back(port);
  second->Ranges.push_back(MakeRange(0x2000, 0x2FFF, "R & D", "/r.png"));
  // A start bit of 255 with a stop bit of 0 makes no sensible field, but both fit in a byte and
  // must come back unchanged. The names hold quotes and the text of an element to test the
  // escaping.
  second->Registers.push_back(MakeRegister(0x2001, "RO", "<BitField x", {{"\"q\"", 255, 0}}));
  written.Devices = {MakeDevice("Bare", {}), second, FullDevice()};

  ScratchFolder first;
  ScratchFolder again;
  PromptRecorder prompts;
  ASSERT_EQ(FileResult::kOk, SaveDeviceXML(written, first.path(), GoldenDate(), false, prompts));
  Module1Module read;
  for (const std::string& name : first.Tree()) {
    ASSERT_EQ(FileResult::kOk, LoadDeviceXML(read, first / name, false, prompts));
  }
  ASSERT_EQ(3u, read.Devices.size());
  // The file names sort in library order here; the editor's refresh puts the
  // manufacturer's name back.
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ExpectSameDevice(*written.Devices[i], *read.Devices[i]);
    // The manufacturer is not read back from its comment. Without this line the second export
    // would write an empty one for the codec, and the byte comparison at the end would fail.
    read.Devices[i]->Manufacturer = written.Devices[i]->Manufacturer;
    for (const auto& p : read.Devices[i]->Ports) {
      EXPECT_EQ((std::array<uint8_t, 10>{1, 1, 1, 1, 1, 1, 1, 1, 1, 0}), p->PortRegEdited);
    }
  }
  // Saves what was read with the same date as the first time, since the creation date is part of
  // the text. Equal files then show that nothing the writer puts out was lost or changed on the
  // way.
  ASSERT_EQ(FileResult::kOk, SaveDeviceXML(read, again.path(), GoldenDate(), false, prompts));
  ASSERT_EQ(first.Tree(), again.Tree());
  for (const std::string& name : first.Tree())
    EXPECT_EQ(ReadFileBytes(first / name), ReadFileBytes(again / name));
  EXPECT_TRUE(prompts.messages.empty());
}

}  // namespace
}  // namespace corvalis
