/*
 * Saves the four stream sets of the shared state as a text library and loads them again, checking
 * both directions against fixture files byte for byte and field by field. The helpers at the top
 * build sets whose fields match a fixture, and the hooks given to a save or load write into a log,
 * so a test can also check what was reported. The failing cases follow one pattern: put known
 * content in place, provoke the failure, then check that the old file or the old sets are still
 * there. Sets are compared by pointer where a load must not replace them and by value where it
 * must.
 */
#include "core/files/stream_library_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../test_support.h"
#include "core/fileio/line_reader.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/text.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

using test_support::CrLfLines;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::TestData;
using test_support::WriteFileBytes;

// What the hooks were asked to do.
struct HookLog {
  std::vector<std::string> messages;
  std::vector<std::string> titles;
  std::vector<std::string> shown;
  std::vector<std::pair<std::string, int64_t>> recent;

  // The lambdas capture `this`, so the log must stay alive and in place for as long as the
  // returned hooks can be called.
  FileHooks Hooks() {
    FileHooks hooks;
    hooks.ShowMessage = [this](const std::string& text) { messages.push_back(text); };
    hooks.SetStreamEditorTitle = [this](const std::string& name) { titles.push_back(name); };
    hooks.ShowStreamLibrary = [this](const std::string& name) { shown.push_back(name); };
    hooks.SetOpenRecent = [this](const std::filesystem::path& file, int64_t type) {
      recent.emplace_back(file.string(), type);
    };
    return hooks;
  }
};

// Filled by position in braces, so the member order is part of every table below. In {"Stream 0",
// 0, 1, 0, 0, 1, 1, 2, 3, 0, 64, 16, 0, 0} the 2 is the channel count, the 3 the port enable and
// the 64 the sample interval. A member put in the middle shifts the values after it.
struct StreamFields {
  const char* name;
  uint8_t id;
  int64_t blockGroupCount, blockOffset, packingMode, hStart, hStop, channels, portEnable, flowMode, interval,
      length, subBlockOffset, dataType;
};

// Sets the fields that a library carries plus the slot colour, which comes from the stream's
// position in its set. `Enable` and `fSampleRate` are left as constructed, because the tests check
// those on loaded streams. `index` must lie inside the colour table.
std::shared_ptr<Stream> MakeStream(const StreamFields& f, const ColorTable& colors, size_t index) {
  auto stream = std::make_shared<Stream>();
  stream->Name = f.name;
  stream->ID = f.id;
  stream->iBlockGroupCount = f.blockGroupCount;
  stream->iBlockOffset = f.blockOffset;
  stream->iBlockPackingMode = f.packingMode;
  stream->iHStart = f.hStart;
  stream->iHStop = f.hStop;
  stream->iNbrOfChannels = f.channels;
  stream->iPortEnable = f.portEnable;
  stream->iPortFlowMode = f.flowMode;
  stream->iSampleInterval = f.interval;
  stream->iSampleLength = f.length;
  stream->iSubBlockOffset = f.subBlockOffset;
  stream->iDataType = f.dataType;
  stream->SlotColor = colors[index];
  return stream;
}

std::shared_ptr<StreamCollection> MakeSet(const ColorTable& colors, int64_t busFrequency, int64_t columns,
                                          int64_t rows, const std::vector<StreamFields>& streams) {
  auto set = std::make_shared<StreamCollection>();
  set->iBusFrequency = busFrequency;
  set->iFrameColumns = columns;
  set->iFrameRows = rows;
  for (size_t j = 0; j < streams.size(); ++j) set->DataStream.push_back(MakeStream(streams[j], colors, j));
  // The count is stored apart from the vector and the two must agree for a save to succeed; a test
  // below breaks this on purpose.
  set->iNumberOfStream = static_cast<int64_t>(streams.size());
  return set;
}

// The sets of tests/data/ssl/sets_2_0_1_0.ssl: 2, 0, 1 and 0 streams.
void BuildSets2010(Module1Module& module1) {
  // The values are the ones in the fixture, so a change here needs the same change there. They
  // cover a negative block offset, the highest ID 255, a name with outer blanks, an empty name,
  // and sets without streams that still have frame values.
  const ColorTable& colors = module1.ColorSet;
  module1.Streams[0] = MakeSet(colors, 12288000, 0, 0,
                               {{"Stream 0", 0, 1, 0, 0, 1, 1, 2, 3, 0, 64, 16, 0, 0},
                                {" Mic pair, left ", 255, 2, -3, 1, 0, 15, 8, 255, 3, 256, 24, 7, 1}});
  module1.Streams[1] = MakeSet(colors, 9600000, 7, 19, {});
  module1.Streams[2] = MakeSet(colors, 11289600, 3, 16, {{"", 1, 4, 5, 0, 2, 3, 1, 1, 2, 512, 1, 0, 0}});
  module1.Streams[3] = MakeSet(colors, 0, 0, 0, {});
}

void ExpectSameStreams(const StreamCollection& a, const StreamCollection& b) {
  EXPECT_EQ(a.iNumberOfStream, b.iNumberOfStream);
  EXPECT_EQ(a.iBusFrequency, b.iBusFrequency);
  EXPECT_EQ(a.iFrameColumns, b.iFrameColumns);
  EXPECT_EQ(a.iFrameRows, b.iFrameRows);
  // A size mismatch has to stop here, since the loop indexes both vectors. The assertion leaves
  // this function but not the calling test, which goes on with the next set.
  ASSERT_EQ(a.DataStream.size(), b.DataStream.size());
  for (size_t j = 0; j < a.DataStream.size(); ++j) {
    const Stream& x = *a.DataStream[j];
    const Stream& y = *b.DataStream[j];
    // Packs the compared fields into one tuple, so that one check covers them. `Enable` and
    // `fSampleRate` stay out: the built streams do not have them set, and a comparison with loaded
    // ones would say nothing about the file.
    const auto carried = [](const Stream& t) {
      return std::tuple(t.Name, t.SlotColor, t.ID, t.iBlockGroupCount, t.iBlockOffset, t.iBlockPackingMode,
                        t.iHStart, t.iHStop, t.iNbrOfChannels, t.iPortEnable, t.iPortFlowMode,
                        t.iSampleInterval, t.iSampleLength, t.iSubBlockOffset, t.iDataType);
    };
    EXPECT_EQ(carried(x), carried(y)) << "stream " << j;
  }
}

// Googletest constructs a new fixture object for each test, so the folder and the log start fresh
// every time.
class StreamLibraryFileTest : public test_support::SharedStateTest {
 protected:
  // Without hooks the loader gets an empty `FileHooks`, so tests that pass none also show that a
  // load works with no callback set.
  FileResult Load(const std::filesystem::path& file, const FileHooks& hooks = {}) {
    return LoadStreamLibrary(Module1, file, hooks);
  }

  ScratchFolder folder;
  HookLog log;
};

// Seventeen lines are one header and four lines for each of the four sets: stream count, bus
// frequency, columns and rows. The title hook must receive the bare file name, not the whole path.
TEST_F(StreamLibraryFileTest, FourEmptySetsGiveSeventeenLines) {
  const auto file = folder / "StreamLib.ssl";
  ASSERT_EQ(SaveStreamLibrary(s, file, log.Hooks()), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(TestData("ssl/empty_sets.ssl")));
  EXPECT_EQ(log.titles, std::vector<std::string>{"StreamLib.ssl"});
  ASSERT_EQ(log.recent.size(), 1u);
  EXPECT_EQ(log.recent[0].second, 1);
  EXPECT_TRUE(log.messages.empty());
}

// The 62 lines are the header, then 4 + 2 * 15 for set A, 4 for B, 4 + 15 for C and 4 for D, as a
// stream takes 15 lines.
TEST_F(StreamLibraryFileTest, SetsOfTwoZeroOneAndZeroStreamsGiveSixtyTwoLines) {
  BuildSets2010(Module1);
  const auto file = folder / "lib.ssl";
  ASSERT_EQ(SaveStreamLibrary(s, file), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(TestData("ssl/sets_2_0_1_0.ssl")));
}

TEST_F(StreamLibraryFileTest, ReadsTheSetsBackWithDerivedFields) {
  BuildSets2010(Module1);
  // Keeps the built sets alive after the state's pointers are replaced below, so they can serve as
  // the expected values.
  const StreamSets written{Module1.Streams[0], Module1.Streams[1], Module1.Streams[2], Module1.Streams[3]};
  auto spare = std::make_shared<StreamCollection>();
  // The state has a slot beyond the four that a library fills. A marker object in it shows that
  // loading leaves that slot alone.
  Module1.Streams[4] = spare;
  // Empties the four slots first; otherwise a load that did nothing would pass the comparison.
  for (size_t i = 0; i < 4; ++i) Module1.Streams[i] = std::make_shared<StreamCollection>();

  ASSERT_EQ(Load(TestData("ssl/sets_2_0_1_0.ssl"), log.Hooks()), FileResult::kOk);
  for (size_t i = 0; i < 4; ++i) ExpectSameStreams(*Module1.Streams[i], *written[i]);
  EXPECT_EQ(Module1.Streams[4], spare);

  const Stream& a0 = *Module1.Streams[0]->DataStream[0];
  const Stream& a1 = *Module1.Streams[0]->DataStream[1];
  const Stream& c0 = *Module1.Streams[2]->DataStream[0];
  EXPECT_EQ(a0.Enable, 1);
  EXPECT_EQ(c0.Enable, 1);
  EXPECT_DOUBLE_EQ(a0.fSampleRate, 1 * 0.002 * 12288000 / 64);  // 384 kHz
  // The rate is block group count * 0.002 * bus frequency / sample interval, here 2 * 0.002 *
  // 12288000 / 256 = 192.
  EXPECT_DOUBLE_EQ(a1.fSampleRate, 2 * 0.002 * 12288000 / 256);
  // Colours go by the position inside a set and start again with each set, so the first stream of
  // C has the colour of the first stream of A.
  EXPECT_EQ(c0.SlotColor, a0.SlotColor);
  EXPECT_EQ(a1.SlotColor, Module1.ColorSet[1]);
  EXPECT_EQ(Module1.Streams[0]->fFrameRate, 0);

  EXPECT_EQ(log.shown, std::vector<std::string>{"sets_2_0_1_0.ssl"});
  ASSERT_EQ(log.recent.size(), 1u);
  EXPECT_EQ(log.recent[0].second, 1);

  // Written again, the sets give the same file.
  const auto again = folder / "again.ssl";
  // This also covers what a reader could easily lose, such as the blanks around a name and the
  // empty name.
  ASSERT_EQ(SaveStreamLibrary(s, again), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(again), ReadFileBytes(TestData("ssl/sets_2_0_1_0.ssl")));
}

// Calls the reader below `LoadStreamLibrary`, which takes a stream, a colour table and a place for
// the result. The two colours differ from each other, so a swap of the indices would show.
TEST_F(StreamLibraryFileTest, ReadingGivesTheColoursOfTheTableItIsGiven) {
  std::ifstream in(TestData("ssl/sets_2_0_1_0.ssl"), std::ios::binary);
  ColorTable colors{};
  colors[0] = 0x123456;
  colors[1] = 0xABCDEF;
  const StreamSets held{Module1.Streams[0], Module1.Streams[1], Module1.Streams[2], Module1.Streams[3]};
  StreamSets sets;
  ASSERT_EQ(ReadStreamLibrary(in, colors, sets), FileResult::kOk);
  ASSERT_EQ(sets[0]->DataStream.size(), 2u);
  EXPECT_EQ(sets[0]->DataStream[0]->SlotColor, 0x123456u);
  EXPECT_EQ(sets[0]->DataStream[1]->SlotColor, 0xABCDEFu);
  EXPECT_EQ(sets[2]->DataStream[0]->SlotColor, 0x123456u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Module1.Streams[i], held[i]) << "the state's sets are not touched";
    // The pointer check alone would miss a change made inside the held set, so the count is
    // checked as well.
    EXPECT_EQ(Module1.Streams[i]->iNumberOfStream, 0);
  }
}

// An empty path has its own code when saving but counts as a missing file when loading, and so
// does a folder. None of these calls may show a message, set a title, touch the recent list or
// create anything.
TEST_F(StreamLibraryFileTest, NoFileGiven) {
  EXPECT_EQ(SaveStreamLibrary(s, {}, log.Hooks()), FileResult::kNoFileGiven);
  EXPECT_EQ(Load({}, log.Hooks()), FileResult::kFileNotFound);
  EXPECT_EQ(Load(folder / "missing.ssl", log.Hooks()), FileResult::kFileNotFound);
  EXPECT_EQ(Load(folder.path(), log.Hooks()), FileResult::kFileNotFound);
  EXPECT_TRUE(log.messages.empty());
  EXPECT_TRUE(log.titles.empty());
  EXPECT_TRUE(log.recent.empty());
  EXPECT_TRUE(folder.Entries().empty());
}

// Splits the fixture at CR LF. Text after the last line end would be dropped, which is why the
// caller checks the count of 62 before it relies on indices.
std::vector<std::string> FixtureLines() {
  const std::string text = ReadFileBytes(TestData("ssl/sets_2_0_1_0.ssl"));
  std::vector<std::string> lines;
  size_t begin = 0;
  size_t end;
  while ((end = text.find("\r\n", begin)) != std::string::npos) {
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 2;
  }
  return lines;
}

// Takes the lines by value, so the caller's good copy stays unchanged and can be used for the next
// case. `index` must exist.
std::vector<std::string> Replaced(std::vector<std::string> lines, size_t index, const std::string& text) {
  lines[index] = text;
  return lines;
}

// Keeps the first `count` lines. A count above the size would append empty lines instead of
// cutting.
std::vector<std::string> Cut(std::vector<std::string> lines, size_t count) {
  lines.resize(count);
  return lines;
}

TEST_F(StreamLibraryFileTest, MalformedFilesLeaveTheSetsAlone) {
  const std::vector<std::string> good = FixtureLines();
  // The cases below address lines by index, so a fixture of another length must stop the test
  // here.
  ASSERT_EQ(good.size(), 62u);
  const std::string header = good[0];
  // Line indices in the fixture: 1 count of A, 5 first stream of A (name),
  // 7 its ID, 16 its sample interval, 35 count of B.
  struct Case {
    const char* what;
    std::string text;
    FileResult code;
  };
  constexpr FileResult kInvalid = FileResult::kInvalidFormat;
  constexpr FileResult kRevision = FileResult::kRevisionNotSupported;
  // Set B covers indices 35 to 38, so keeping 38 lines loses its last one; keeping 12 ends inside
  // the first stream, which covers 5 to 19. A header without "[Rev" is an invalid format, while
  // one with an unusable or unsupported revision gets the revision code. Revision 12 guards
  // against a check that looks at the first digit alone. The one accepted case ends in a "0"
  // without a line end, since a last line needs none.
  const Case cases[] = {
      {"empty file", "", kInvalid},
      {"garbage", "\x01\x02 not a library \xFF", kInvalid},
      {"no [DododOzer]", CrLfLines(Replaced(good, 0, "[Corvalis][Rev 1.2.21] Stream Library")), kInvalid},
      {"no [Corvalis]", CrLfLines(Replaced(good, 0, "[DododOzer][Rev 1.2.21] Stream Library")), kInvalid},
      {"event list header", CrLfLines(Replaced(good, 0, "[DododOzer][Corvalis][Rev 1.2.21] Event List")),
       kInvalid},
      {"no [Rev", CrLfLines(Replaced(good, 0, "[DododOzer][Corvalis] Stream Library")), kInvalid},
      {"revision 2", CrLfLines(Replaced(good, 0, "[DododOzer][Corvalis][Rev 2.0.0] Stream Library")),
       kRevision},
      {"revision 12", CrLfLines(Replaced(good, 0, "[DododOzer][Corvalis][Rev 12.0.0] Stream Library")),
       kRevision},
      {"empty revision", CrLfLines(Replaced(good, 0, "[DododOzer][Corvalis][Rev] Stream Library")),
       kRevision},
      {"unclosed revision", CrLfLines(Replaced(good, 0, "Stream Library [DododOzer][Corvalis][Rev 1.2.21")),
       kRevision},
      {"header only", header + "\r\n", kInvalid},
      {"cut inside set B", CrLfLines(Cut(good, 38)), kInvalid},
      {"cut inside a stream", CrLfLines(Cut(good, 12)), kInvalid},
      {"last line missing", CrLfLines(Cut(good, 61)), kInvalid},
      {"last line without line end", CrLfLines(Cut(good, 61)) + "0", FileResult::kOk},
      {"258 streams", CrLfLines(Replaced(good, 1, "258")), kInvalid},
      {"absurd count", CrLfLines(Replaced(good, 1, "9000000000000000000")), kInvalid},
      {"count not a number", CrLfLines(Replaced(good, 1, "two")), kInvalid},
      {"ID not a number", CrLfLines(Replaced(good, 7, "0x10")), kInvalid},
      {"interval beyond 64 bits", CrLfLines(Replaced(good, 16, "99999999999999999999")), kInvalid},
      {"overlong name", CrLfLines(Replaced(good, 5, std::string(TextLineReader::kMaxLineLength + 1, 'n'))),
       kInvalid},
  };

  BuildSets2010(Module1);
  // Holds the set objects themselves. After a refused load the state must point to these same
  // objects, not to equal copies.
  const StreamSets before{Module1.Streams[0], Module1.Streams[1], Module1.Streams[2], Module1.Streams[3]};
  for (const Case& c : cases) {
    const auto file = folder / "bad.ssl";
    WriteFileBytes(file, c.text);
    // A log per case keeps a call made by one case from failing the ones after it.
    HookLog caseLog;
    EXPECT_EQ(Load(file, caseLog.Hooks()), c.code) << c.what;
    // The accepted case replaces the sets and may call hooks, so the old sets are put back and the
    // checks for a refused load are skipped. Without this the next case would compare against the
    // wrong objects.
    if (c.code == FileResult::kOk) {
      for (size_t i = 0; i < 4; ++i) Module1.Streams[i] = before[i];
      continue;
    }
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Module1.Streams[i], before[i]) << c.what;
    EXPECT_TRUE(caseLog.shown.empty()) << c.what;
    EXPECT_TRUE(caseLog.recent.empty()) << c.what;
    EXPECT_TRUE(caseLog.messages.empty()) << c.what;
  }
}

// Builds a library with one stream in set A, at bus frequency 12288000, and three empty sets.
// `streamLines` must hold the 15 lines of a stream, or every line after them is read as the wrong
// field. The line end is a parameter so that the same content can be tried with LF or CR alone.
std::string OneStreamLibrary(const std::string& header, const std::vector<std::string>& streamLines,
                             const std::string& lineEnd = "\r\n") {
  std::vector<std::string> lines{header, "1", "12288000", "0", "0"};
  lines.insert(lines.end(), streamLines.begin(), streamLines.end());
  for (int s = 1; s < 4; ++s) lines.insert(lines.end(), {"0", "0", "0", "0"});
  std::string text;
  for (const auto& line : lines) text += line + lineEnd;
  return text;
}

// Values are taken as they stand in the file, not refused for their range. An ID keeps its low
// eight bits: 300 becomes 300 - 256 = 44 and -1 becomes 255. Interval 0 gives rate 0 instead of a
// division by zero, and the base interval 256 gives 1 * 0.002 * 12288000 / 256 = 96.
TEST_F(StreamLibraryFileTest, ReadsValuesAsStoredWithoutRangeChecks) {
  const std::string header = "[DododOzer][Corvalis][Rev 1.2.21] Stream Library";
  struct Case {
    const char* what;
    std::string text;
    uint8_t id;
    int64_t interval;
    double sampleRate;
    std::string name;
  };
  //                 name     colour      ID BGC off BPM HS HE ch en PFM interval len sub type
  const std::vector<std::string> base{"S", "&h00FFFFFF", "1", "1",   "0",  "0", "1", "1",
                                      "1", "1",          "0", "256", "16", "0", "0"};
  // Copies the base stream and changes one line. The indices follow the column heads above: 0
  // name, 1 colour, 2 ID, 11 interval.
  auto with = [&](size_t index, const std::string& text) {
    auto lines = base;
    lines[index] = text;
    return lines;
  };
  const Case cases[] = {
      {"plain", OneStreamLibrary(header, base), 1, 256, 96, "S"},
      {"ID 300", OneStreamLibrary(header, with(2, "300")), 44, 256, 96, "S"},
      {"ID -1", OneStreamLibrary(header, with(2, "-1")), 255, 256, 96, "S"},
      {"interval 0", OneStreamLibrary(header, with(11, "0")), 1, 0, 0, "S"},
      {"empty interval line", OneStreamLibrary(header, with(11, "")), 1, 0, 0, "S"},
      {"colour line edited", OneStreamLibrary(header, with(1, "blue, please")), 1, 256, 96, "S"},
      {"colour line empty", OneStreamLibrary(header, with(1, "")), 1, 256, 96, "S"},
      {"name with blanks", OneStreamLibrary(header, with(0, "  spaced  ")), 1, 256, 96, "  spaced  "},
      {"LF line ends", OneStreamLibrary(header, base, "\n"), 1, 256, 96, "S"},
      {"CR line ends", OneStreamLibrary(header, base, "\r"), 1, 256, 96, "S"},
      {"revision 1.0.0", OneStreamLibrary("[DododOzer][Corvalis][Rev 1.0.0] Stream Library", base), 1, 256,
       96, "S"},
      {"revision 1.99.99", OneStreamLibrary("[DododOzer][Corvalis][Rev  1.99.99 ] Stream Library", base), 1,
       256, 96, "S"},
      {"lines after set D", OneStreamLibrary(header, base) + "whatever\r\nfollows\r\n", 1, 256, 96, "S"},
  };
  for (const Case& c : cases) {
    const auto file = folder / "one.ssl";
    WriteFileBytes(file, c.text);
    ASSERT_EQ(Load(file), FileResult::kOk) << c.what;
    const StreamCollection& a = *Module1.Streams[0];
    ASSERT_EQ(a.DataStream.size(), 1u) << c.what;
    const Stream& stream = *a.DataStream[0];
    EXPECT_EQ(stream.ID, c.id) << c.what;
    EXPECT_EQ(stream.iSampleInterval, c.interval) << c.what;
    EXPECT_DOUBLE_EQ(stream.fSampleRate, c.sampleRate) << c.what;
    EXPECT_EQ(stream.Name, c.name) << c.what;
    // The colour comes from the table whatever the colour line says, so an edited or empty one
    // does no harm.
    EXPECT_EQ(stream.SlotColor, Module1.ColorSet[0]) << c.what;
    EXPECT_EQ(stream.iSampleLength, 16) << c.what;
    // The length after the interval and the count of set B show that the reader is still in step
    // with the lines, which matters most for the cases with other line ends.
    EXPECT_EQ(Module1.Streams[1]->iNumberOfStream, 0) << c.what;
  }
}

// With a count of -2 no stream lines are read, so the line after the rows of set A is already the
// count of set B. The stream in set C proves that the position stays right, and the stored count
// remains -2 rather than becoming 0.
TEST_F(StreamLibraryFileTest, NegativeCountGivesAnEmptySetAndIsKept) {
  const auto file = folder / "neg.ssl";
  WriteFileBytes(file, CrLfLines({"[DododOzer][Corvalis][Rev 1.2.21] Stream Library",
                                  "-2",
                                  "1",
                                  "2",
                                  "3",
                                  "0",
                                  "0",
                                  "0",
                                  "0",
                                  "1",
                                  "0",
                                  "0",
                                  "0",
                                  "S",
                                  "",
                                  "0",
                                  "1",
                                  "0",
                                  "0",
                                  "1",
                                  "1",
                                  "1",
                                  "1",
                                  "0",
                                  "1",
                                  "1",
                                  "0",
                                  "0",
                                  "0",
                                  "0",
                                  "0",
                                  "0"}));
  ASSERT_EQ(Load(file), FileResult::kOk);
  EXPECT_EQ(Module1.Streams[0]->iNumberOfStream, -2);
  EXPECT_TRUE(Module1.Streams[0]->DataStream.empty());
  EXPECT_EQ(Module1.Streams[0]->iFrameRows, 3);
  EXPECT_EQ(Module1.Streams[2]->DataStream.size(), 1u);
  EXPECT_DOUBLE_EQ(Module1.Streams[2]->DataStream[0]->fSampleRate, 0);  // bus frequency 0
}

// A set may hold up to 257 streams, and all four are full here, which gives 1 + 4 * (4 + 257 * 15)
// = 15437 lines. The last stream, at index 256, needs the colour table to reach that far.
TEST_F(StreamLibraryFileTest, FullSetsOf257StreamsReadBack) {
  for (size_t i = 0; i < 4; ++i) {
    std::vector<StreamFields> fields(257, StreamFields{"s", 0, 1, 0, 0, 1, 1, 1, 1, 0, 48, 16, 0, 0});
    Module1.Streams[i] = MakeSet(Module1.ColorSet, 12288000, 0, 0, fields);
  }
  const auto file = folder / "full.ssl";
  ASSERT_EQ(SaveStreamLibrary(s, file), FileResult::kOk);
  ASSERT_EQ(Load(file), FileResult::kOk);
  EXPECT_EQ(Module1.Streams[3]->DataStream.size(), 257u);
  EXPECT_EQ(Module1.Streams[3]->DataStream[256]->SlotColor, Module1.ColorSet[256]);
}

// What the reader would not take back is not written: a stream name longer than its line limit,
// a set of more streams than it reads. A name at the limit is saved and read back.
TEST_F(StreamLibraryFileTest, ASaveBeyondTheReadersLimitsIsRefusedAndKeepsTheOldFile) {
  // Taken from the reader's own constant, so the test follows if that limit changes.
  constexpr size_t kLimit = TextLineReader::kMaxLineLength;
  const auto file = folder / "lib.ssl";
  const StreamFields plain{"s", 0, 1, 0, 0, 1, 1, 1, 1, 0, 48, 16, 0, 0};
  Module1.Streams[2] = MakeSet(Module1.ColorSet, 12288000, 0, 0, {plain, plain});
  Module1.Streams[2]->DataStream[1]->Name = std::string(kLimit, 'n');
  ASSERT_EQ(SaveStreamLibrary(s, file), FileResult::kOk);
  ASSERT_EQ(Load(file), FileResult::kOk);
  EXPECT_EQ(Module1.Streams[2]->DataStream.at(1)->Name, std::string(kLimit, 'n'));

  // `put` brings one fault into the state and `reason` is the text that must follow the fixed
  // start of the message.
  struct Case {
    std::function<void()> put;
    std::string reason;
  };
  // A stream is named by its set's letter and its index from 0, so the second stream of the third
  // set is C1. An overlong name is cut to its first 40 characters in the message.
  const Case cases[] = {
      {[&] { Module1.Streams[2]->DataStream[1]->Name = std::string(kLimit + 1, 'n'); },
       Fmt("the name of stream C1 (%s...) would be a line of %zu characters, more than the %zu a line of the "
           "file may hold",
           std::string(40, 'n').c_str(), kLimit + 1, kLimit)},
      {[&] { Module1.Streams[3] = MakeSet(Module1.ColorSet, 0, 0, 0, std::vector<StreamFields>(258, plain)); },
       "set D holds 258 streams, more than the 257 a file holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Resets both sets before the fault goes in, so the fault of the case before cannot cause the
    // refusal.
    Module1.Streams[2] = MakeSet(Module1.ColorSet, 12288000, 0, 0, {plain, plain});
    Module1.Streams[3] = MakeSet(Module1.ColorSet, 0, 0, 0, {});
    c.put();
    WriteFileBytes(file, "old content\r\n");
    HookLog log;
    EXPECT_EQ(SaveStreamLibrary(s, file, log.Hooks()), FileResult::kInvalidFormat);
    EXPECT_EQ(ReadFileBytes(file), "old content\r\n");
    // The entry list shows that a refused save leaves no second file beside the old one.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"lib.ssl"});
    EXPECT_EQ(log.messages, std::vector<std::string>{kFileNotSavedText + c.reason});
    EXPECT_TRUE(log.recent.empty());
  }
}

TEST_F(StreamLibraryFileTest, FailedSaveKeepsTheOldFile) {
  const auto file = folder / "lib.ssl";
  WriteFileBytes(file, "old content\r\n");
  // Set A announces a stream that it does not hold.
  Module1.Streams[0]->iNumberOfStream = 1;
  const FileResult code = SaveStreamLibrary(s, file, log.Hooks());
  // The exact number is not fixed here; what counts is that it is a system error and that the
  // message shows the same number.
  EXPECT_TRUE(IsSystemError(code)) << code;
  EXPECT_EQ(ReadFileBytes(file), "old content\r\n");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"lib.ssl"});
  EXPECT_EQ(log.messages,
            std::vector<std::string>{"File Access Error : " + std::to_string(ResultCode(code))});
  EXPECT_TRUE(log.recent.empty());

  // No message while a remote command runs; the code is still returned.
  Window1.flgRemoteCommandRunning = 1;
  HookLog quiet;
  // Set A still announces the stream it lacks, so the save fails in the same way and the two codes
  // can be compared.
  EXPECT_EQ(SaveStreamLibrary(s, file, quiet.Hooks()), code);
  EXPECT_TRUE(quiet.messages.empty());
}

TEST_F(StreamLibraryFileTest, UnwritableFolderIsReportedAndTheOldFileStays) {
  const auto file = folder / "lib.ssl";
  WriteFileBytes(file, "old content\r\n");
  // Must come after the old file is written, as creating that file needs a writable folder.
  test_support::UnwritableFolder guard(folder.path());
  if (!guard.Supported()) GTEST_SKIP() << "cannot make a folder unwritable here";
  EXPECT_EQ(SaveStreamLibrary(s, file, log.Hooks()), FileResult::kNotCreated);
  EXPECT_EQ(ReadFileBytes(file), "old content\r\n");
  EXPECT_TRUE(log.titles.empty());
  // Unlike the failed write above, a file that cannot be created gives no message through the
  // hooks; the returned code is the report.
  EXPECT_TRUE(log.messages.empty());
}

TEST_F(StreamLibraryFileTest, SavingOverALongerFileReplacesItWhole) {
  const auto file = folder / "lib.ssl";
  // Longer than the new content, so bytes left at the end by an overwrite in place would show in
  // the comparison.
  WriteFileBytes(file, std::string(10000, 'x'));
  ASSERT_EQ(SaveStreamLibrary(s, file), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(TestData("ssl/empty_sets.ssl")));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"lib.ssl"});
}

TEST_F(StreamLibraryFileTest, SavingThroughALinkReplacesTheLinkedFile) {
  std::filesystem::create_directory(folder / "real");
  const auto real = folder / "real" / "lib.ssl";
  WriteFileBytes(real, "old\r\n");
  const auto link = folder / "link.ssl";
  std::filesystem::create_symlink(real, link);
  ASSERT_EQ(SaveStreamLibrary(s, link), FileResult::kOk);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(real), ReadFileBytes(TestData("ssl/empty_sets.ssl")));
  // The folder "real" and the link are the two entries; a third would be something the save left
  // behind.
  EXPECT_EQ(folder.Entries().size(), 2u);

  // Not a plain file: nothing is replaced and nothing waits for a reader.
  EXPECT_EQ(SaveStreamLibrary(s, folder / "real"), FileResult::kNotCreated);
#ifdef __linux__
  const auto pipe = folder / "pipe";
  // Opening a named pipe normally blocks until the other end is opened, and nobody opens it here.
  // Both calls must therefore turn it down without waiting, or the test would hang.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(SaveStreamLibrary(s, pipe), FileResult::kNotCreated);
  EXPECT_EQ(Load(pipe), FileResult::kFileNotFound);
#endif
}

}  // namespace
}  // namespace corvalis
