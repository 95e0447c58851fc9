/*
 * Checks the walk that AnalyzeCmd makes over the frames of a capture, in frame order: counters,
 * error marks, shapes, request delays, recorded register accesses and device enumeration. Commands
 * are written as frames and loaded; Walked also runs the analysis, while tests that need options,
 * hooks or prepared contents use Loaded and call AnalyzeCmd themselves. Later results rest on
 * earlier frames, since page writes, group membership and ID reads change how the following
 * accesses are recorded. Frame numbers in the expectations are therefore the positions of the
 * commands in each list.
 */
#include "core/capture/command_analysis.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <stop_token>
#include <utility>
#include <vector>

#include "command_walk_support.h"

namespace corvalis {
namespace {

using namespace test_walk;

// The order is fixed because one test below addresses single counters by index; a new counter
// belongs at the end, and the size of 21 used by the tests must follow.
std::vector<int64_t> Counters(const ZelCapture& c) {
  return {c.iNbrOfPREQ,        c.iNbrOfParityError, c.iNbrOfDynSyncError, c.iNbrOfStaticSyncError,
          c.iNbrOfAck,         c.iNbrOfNak,         c.iNbrOfRead,         c.iNbrOfWrite,
          c.iNbrOfWriteNak,    c.iNbrOfReadNak,     c.iNbrOfPing,         c.iNbrOfPingNak,
          c.iNbrOfSSP,         c.iNbrOfSSPError,    c.iNbrOfBank0Select,  c.iNbrOfShapeChange,
          c.iNbrOfBank1Select, c.iNbrOfWriteNore,   c.iNbrOfReadNore,     c.iNbrOfProtocolError,
          c.iNbrOfPageChange};
}

TEST(AnalyzeCmdTest, EmptyCaptureLeavesEverythingAtZero) {
  auto capture = Loaded({});
  // Leftovers from an earlier run, set on purpose: the walk must clear them even when it has no
  // frame to visit.
  capture->iNbrOfRead = 5;
  capture->iShapes = {7};
  capture->iNbrOfSlaveAlert[4] = 2;
  EXPECT_EQ(AnalyzeCmd(*capture), "");
  EXPECT_EQ(Counters(*capture), std::vector<int64_t>(21, 0));
  EXPECT_TRUE(capture->iShapes.empty());
  EXPECT_EQ(capture->iNbrOfSlaveAlert, std::vector<int64_t>(13, 0));
  EXPECT_TRUE(capture->CapturedDevices.empty());
  EXPECT_TRUE(capture->iErrorID.empty());
}

TEST(AnalyzeCmdTest, ShapesListEveryShapeInOrderAndChangesCountBetweenFrames) {
  using Shape = std::pair<uint16_t, uint8_t>;
  const Shape a{48, 2}, b{64, 4}, x{96, 8};
  // A shape is coded as rows plus 512 times columns, so 48 x 2 gives 48 + 1024 = 1072.
  auto code = [](Shape s) { return static_cast<uint16_t>(s.first + 512 * s.second); };
  struct Case {
    std::vector<Shape> frames;
    std::vector<uint16_t> shapes;
    int64_t changes;
  };
  // Going back to a known shape counts as a change but adds no entry to the list, so a, a, b, a
  // gives 2 changes and 2 shapes. The first frame is never a change.
  const std::vector<Case> cases = {
      {{a}, {code(a)}, 0},
      {{a, b}, {code(a), code(b)}, 1},
      {{a, a, b, a}, {code(a), code(b)}, 2},
      {{x, a, b, a}, {code(x), code(a), code(b)}, 3},
  };
  for (const Case& c : cases) {
    std::vector<ZelFrame> frames;
    for (Shape s : c.frames) frames.push_back(Frame(Ping(), s.first, s.second));
    auto capture = Walked(frames);
    EXPECT_EQ(capture->iShapes, c.shapes) << c.frames.size() << " frames";
    EXPECT_EQ(capture->iNbrOfShapeChange, c.changes) << c.frames.size() << " frames";
  }
  EXPECT_EQ(code(a), 1072);
}

TEST(AnalyzeCmdTest, PingRequestDelays) {
  struct Case {
    std::vector<uint64_t> commands;
    std::vector<uint32_t> delays;
    int64_t requests;
  };
  // A delay is the distance in frames from a request to the next PING. In the third case the
  // requests are at 0, 2 and 4 and the PINGs at 1 and 6: the first gives 1, and the request at 4
  // replaces the one at 2 and gives 2.
  const std::vector<Case> cases = {
      {{Ping(0, false, kPreq)}, {0}, 1},                                   // PREQ and PING in one frame
      {{Read(1, 5, 0, kAck | kPreq), Ping(), Read(1, 5, 0, kAck | kPreq), Ping(), Ping(), Ping()}, {1, 1}, 2},
      {{Read(1, 5, 0, kAck | kPreq), Ping(), Read(1, 5, 0, kAck | kPreq), Read(1, 5, 0),
        Write(1, 5, 0, kAck | kPreq), Read(1, 5, 0), Ping()},
       {1, 2},
       3},                                                                  // two PREQs, one entry from the later
      {{Ping(), Read(2, 0, 0, kAck | kPreq), Read(2, 0, 0)}, {}, 1},        // no PING after the request
  };
  for (const Case& c : cases) {
    auto capture = Walked(c.commands);
    EXPECT_EQ(capture->iPREQdelay, c.delays) << c.commands.size() << " frames";
    EXPECT_EQ(capture->iNbrOfPREQ, c.requests) << c.commands.size() << " frames";
  }
}

TEST(AnalyzeCmdTest, SlaveAlertsCountStatusTwoAndThree) {
  // Each device has two status bits, starting at twice its number: device 3 at bit 6 and device 7
  // at bit 14.
  const uint32_t twoFor3And7 = (2u << 6) | (2u << 14);
  const uint32_t oneFor5 = 1u << 10;
  const uint32_t threeFor0And11 = 3u | (3u << 22);
  auto capture = Walked({Ping(), Ping(twoFor3And7), Ping(oneFor5), Ping(threeFor0And11)});
  std::vector<int64_t> alerts(13, 0);
  alerts[3] = alerts[7] = alerts[0] = alerts[11] = 1;
  EXPECT_EQ(capture->iNbrOfSlaveAlert, alerts);
  // There is one entry per alerting device, not per frame, so frames 1 and 3 each appear twice.
  EXPECT_EQ(capture->iAlertID, (std::vector<uint32_t>{1, 1, 3, 3}));
  EXPECT_EQ(capture->iNbrOfPing, 4);
  EXPECT_TRUE(capture->iErrorID.empty());
}

TEST(AnalyzeCmdTest, PingSspBitMarksTheNextFrameOnly) {
  auto capture = Walked({Ping(0, true), Read(1, 2, 3), Ping(), Ping(0, true)});
  EXPECT_EQ(capture->Frames.SSP(0), 0);
  // The mark is all ones in 16 bits, not 1. It belongs to the frame after the PING, since the
  // switch takes effect there.
  EXPECT_EQ(capture->Frames.SSP(1), 0xFFFF);
  EXPECT_EQ(capture->Frames.SSP(2), 0);
  EXPECT_EQ(capture->Frames.SSP(3), 0);  // the last frame's PING marks nothing
  // Two PINGs carry the bit, but only the one with a frame after it counts.
  EXPECT_EQ(capture->iNbrOfSSP, 1);
}

TEST(AnalyzeCmdTest, ResponsesAreCounted) {
  auto capture = Walked({Ping(0, false, kNak), Ping(0, false, kAck), Read(1, 0, 0, kNak), Read(1, 0, 0, 0),
                         Write(1, 0, 0, kAck | kNak), Write(1, 0, 0, 0), Write(1, 0, 0, kAck)});
  EXPECT_EQ(capture->iNbrOfPing, 2);
  EXPECT_EQ(capture->iNbrOfPingNak, 1);
  // The common counters take every command and look at both bits separately, so the WRITE with ACK
  // and NAK adds to both.
  EXPECT_EQ(capture->iNbrOfAck, 3);
  EXPECT_EQ(capture->iNbrOfNak, 3);
  EXPECT_EQ(capture->iNbrOfRead, 2);
  EXPECT_EQ(capture->iNbrOfReadNak, 1);
  EXPECT_EQ(capture->iNbrOfReadNore, 1);
  EXPECT_EQ(capture->iNbrOfWrite, 3);
  EXPECT_EQ(capture->iNbrOfWriteNak, 1);  // ACK and NAK both set counts as NAK only
  EXPECT_EQ(capture->iNbrOfWriteNore, 1);
}

TEST(AnalyzeCmdTest, ParityErrors) {
  struct Case {
    int64_t checkParity;
    bool analyserFlag;
    bool mismatch;
    uint16_t bits;
    int64_t count;
  };
  // Bit 0 stands for the analyser's flag and bit 1 for a mismatch found with the check switched
  // on. The counter needs a mismatch as well: a flagged frame whose parity agrees is marked and
  // listed as an error but not counted, as the fourth case shows.
  const std::vector<Case> cases = {
      {1, true, true, 0b11, 1}, {0, true, true, 0b01, 1}, {1, false, true, 0b10, 1},
      {1, true, false, 0b01, 0}, {0, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<ZelFrame> frames = Frames({Ping(), Read(1, 2, 3), Ping()});
    if (c.analyserFlag) frames[1].Flags = 1;
    ParserOptions options;
    options.flgCheckParity = c.checkParity;
    auto capture = Loaded(frames, options);
    // Selects start level 1, so the walk compares against the second computed parity of each
    // frame.
    capture->iNRZIInit = 1;
    for (size_t i = 0; i < 3; ++i) {
      const uint8_t parity = capture->Frames.Command(i).Parity;
      capture->Frames.SetComputedParity(i, 1, i == 1 && c.mismatch ? parity ^ 1 : parity);
      // The other level holds the opposite value, so reading it would turn the result of the
      // frames around.
      capture->Frames.SetComputedParity(i, 0, parity ^ 1);  // the other start level is never read
    }
    ASSERT_EQ(AnalyzeCmd(*capture), "");
    const std::string label = std::to_string(c.checkParity) + std::to_string(c.analyserFlag) + std::to_string(c.mismatch);
    EXPECT_EQ(capture->Frames.CommentCode(1), c.bits) << label;
    EXPECT_EQ(capture->Frames.Error(1), c.bits != 0 ? 1 : 0) << label;
    EXPECT_EQ(capture->iNbrOfParityError, c.count) << label;
    EXPECT_EQ(capture->iErrorID, c.bits != 0 ? std::vector<uint32_t>{1} : std::vector<uint32_t>{}) << label;
  }
}

TEST(AnalyzeCmdTest, ParityStartLevelOutsideTheListIsAFailure) {
  ParserOptions options;
  options.flgCheckParity = 1;
  auto capture = Loaded(Frames({Ping(), Ping()}), options);
  // Only levels that exist can pick a computed parity. With 3 the walk fails before the first PING
  // is counted.
  capture->iNRZIInit = 3;
  EXPECT_EQ(AnalyzeCmd(*capture), kAnalyzeCmdError);
  EXPECT_EQ(capture->iNbrOfPing, 0);
}

// A frame whose control word is written as given, with a good static sync
// and the dynamic sync `dsync`.
ZelFrame WithDynamicSync(uint64_t cmd, uint8_t dsync) {
  ZelFrame frame = Frame(cmd | uint64_t{0xB1} << 16 | uint64_t{dsync} << 3);
  // Without this the writer would put its own sync values into the word.
  frame.KeepCmd = true;
  return frame;
}

TEST(AnalyzeCmdTest, DynamicSyncCheckFollowsTheOption) {
  // The writer's cycle starts at 15: frames 0..6 carry 15, 14, 12, 8, 1, 2, 4.
  std::vector<ZelFrame> frames = Frames({Ping(), Ping(), Ping(), Ping(), Ping(), Ping(), Ping()});
  frames[1].Flags = 2;                     // analyser dynamic-sync flag
  frames[2] = WithDynamicSync(Ping(), 5);  // out of sequence after an erroneous frame: not checked
  frames[3] = WithDynamicSync(Ping(), 11); // follows 5; then frame 4 (1) is out of sequence
                                           // and frame 5 (2), after it, is not checked
  struct Case {
    int64_t option;
    std::vector<uint16_t> bits;
    int64_t count;
    std::vector<uint32_t> errors;
  };
  // With the option on, frame 4 gets bit 5 because 1 does not follow 11. It is listed as an error,
  // yet the counter stays at 1 in both cases, since it takes the analyser's flag and not the
  // sequence check.
  const std::vector<Case> cases = {
      {0, {0, 1 << 4, 0, 0, 0, 0, 0}, 1, {1}},
      {1, {0, 1 << 4, 0, 0, 1 << 5, 0, 0}, 1, {1, 4}},
  };
  for (const Case& c : cases) {
    ParserOptions options;
    options.flgCheckDynSync = c.option;
    auto capture = Walked(frames, options);
    std::vector<uint16_t> bits;
    for (size_t i = 0; i < frames.size(); ++i) bits.push_back(capture->Frames.CommentCode(i));
    EXPECT_EQ(bits, c.bits) << c.option;
    EXPECT_EQ(capture->iNbrOfDynSyncError, c.count) << c.option;
    EXPECT_EQ(capture->iErrorID, c.errors) << c.option;
  }
}

TEST(AnalyzeCmdTest, StaticSyncFlagAndWord) {
  std::vector<ZelFrame> frames = Frames({Ping(), Ping(), Ping()});
  frames[1].Flags = 4;  // analyser static-sync flag, word 0xB1
  frames[2] = Frame(Ping() | uint64_t{0x5A} << 16);
  frames[2].KeepCmd = true;
  // The two faults set different bits: the flag on an intact word gives bit 2, the wrong word 0x5A
  // gives bit 3. Both frames are listed as errors, but only the wrong word is counted.
  auto capture = Walked(frames);
  EXPECT_EQ(capture->Frames.CommentCode(1), 1 << 2);
  EXPECT_EQ(capture->Frames.Error(1), 1);
  EXPECT_EQ(capture->Frames.CommentCode(2), 1 << 3);
  EXPECT_EQ(capture->iNbrOfStaticSyncError, 1);
  std::vector<int64_t> expected(21, 0);
  expected[2] = 0;                  // the flag alone counts nowhere
  expected[3] = 1;                  // iNbrOfStaticSyncError
  expected[10] = 3;                 // iNbrOfPing
  EXPECT_EQ(Counters(*capture), expected);
  EXPECT_EQ(capture->iErrorID, (std::vector<uint32_t>{1, 2}));
}

TEST(AnalyzeCmdTest, AFailureEndsTheWalkAtItsFrame) {
  std::vector<ZelFrame> frames = Frames({Read(1, 1, 1), Read(1, 1, 2), Write(1, 0x48, 2), Read(1, 1, 3), Ping(0, true)});
  frames[2].Flags = 4;
  frames[3].Flags = 4;
  auto capture = Loaded(frames);
  CommandWalkHooks hooks;
  std::vector<uint64_t> seen;
  // The hook runs before the work on its frame, so frame 3 is seen but leaves no trace in the
  // results.
  hooks.BeforeFrame = [&seen](uint64_t i) {
    seen.push_back(i);
    if (i == 3) throw std::runtime_error("frame 3");
  };
  // The exception does not leave AnalyzeCmd; it comes back as the error text, and what frames 0 to
  // 2 gave is kept.
  EXPECT_EQ(AnalyzeCmd(*capture, {}, hooks), kAnalyzeCmdError);
  EXPECT_EQ(seen, (std::vector<uint64_t>{0, 1, 2, 3}));
  EXPECT_EQ(capture->iNbrOfRead, 2);
  EXPECT_EQ(capture->iNbrOfWrite, 1);
  EXPECT_EQ(capture->iNbrOfPageChange, 1);
  EXPECT_EQ(Slave(*capture, 1).Page, 0x0200);
  EXPECT_EQ(capture->iErrorID, (std::vector<uint32_t>{2}));
  // Frame 3 carries a static-sync flag that would have marked it, so a 0 proves that it was not
  // started.
  EXPECT_EQ(capture->Frames.Error(3), 0);
  EXPECT_EQ(capture->iNbrOfPing, 0);
}

TEST(AnalyzeCmdTest, AStopRequestEndsTheWalkWithoutAFailure) {
  auto capture = Loaded(Frames({Read(1, 1, 1), Ping()}));
  std::stop_source source;
  source.request_stop();
  // An empty text means no failure, so a caller has to ask the token itself whether the walk was
  // cut short.
  EXPECT_EQ(AnalyzeCmd(*capture, source.get_token()), "");
  EXPECT_EQ(capture->iNbrOfRead, 0);
  EXPECT_TRUE(capture->CapturedDevices.empty());
}

TEST(AnalyzeCmdTest, StopIsLookedAtEvery65536Frames) {
  // Tiny frames of 2 x 1 keep the file small while the count still passes 65,536.
  std::vector<ZelFrame> frames(70000, Frame(Read(1, 2, 3), 2, 1));
  auto capture = Loaded(frames);
  ASSERT_EQ(capture->Frames.Size(), 70000u);
  std::stop_source source;
  CommandWalkHooks hooks;
  hooks.BeforeFrame = [&source](uint64_t i) {
    if (i == 10) source.request_stop();
  };
  EXPECT_EQ(AnalyzeCmd(*capture, source.get_token(), hooks), "");
  // The request made at frame 10 is noticed at frame 65536, so frames 0 to 65535 are still walked.
  EXPECT_EQ(capture->iNbrOfRead, 65536);
}

TEST(AnalyzeCmdTest, OtherCodesTakeTheCommonStepsOnly) {
  const uint64_t reserved = uint64_t{5} << 44 | kAck | kPreq;
  auto capture = Walked({reserved, Ping()});
  EXPECT_EQ(capture->iNbrOfAck, 1);
  EXPECT_EQ(capture->iNbrOfPREQ, 1);
  // The sum of 1 is the PING alone; the reserved command adds to none of the three.
  EXPECT_EQ(capture->iNbrOfRead + capture->iNbrOfWrite + capture->iNbrOfPing, 1);
  // A request in a frame with a reserved code is still served by the PING that follows one frame
  // later.
  EXPECT_EQ(capture->iPREQdelay, (std::vector<uint32_t>{1}));
  EXPECT_TRUE(capture->CapturedDevices.empty());
}

// ---- register access recording ----

TEST(RegisterRecordingTest, EveryAddressGetsADeviceButPingsMakeNone) {
  auto capture = Walked({Ping(), Write(15, 1, 1), Read(0, 2, 2), Ping(), Read(12, 3, 3), Write(13, 4, 4),
                         Read(14, 5, 5), Write(0, 6, 6, kNak)});
  // Devices stand in the order of their first access and are not sorted by address. The PING at
  // the start adds none.
  EXPECT_EQ(Addresses(*capture), (std::vector<uint8_t>{15, 0, 12, 13, 14}));
  for (const auto& device : capture->CapturedDevices) {
    EXPECT_EQ(device->Name, "");
    EXPECT_EQ(device->Page, 0);
  }
  // Registers 2 and 6: the WRITE that was refused is recorded like the READ.
  EXPECT_EQ(Slave(*capture, 0).CapturedRegisters.size(), 2u);
}

TEST(RegisterRecordingTest, AnswersDoNotStopTheRecording) {
  auto capture = Walked({Write(2, 0x10, 0xAB, kNak), Read(2, 0x11, 0xCD, 0)});
  // Checked for null before use, since both histories must exist although neither command got an
  // ACK.
  const ZELRegister* written = History(*capture, 2, 0x10);
  const ZELRegister* read = History(*capture, 2, 0x11);
  ASSERT_TRUE(written && read);
  EXPECT_EQ(written->CWWriteValue(), (std::vector<uint8_t>{0xAB}));
  EXPECT_EQ(written->CWWriteFrame(), (std::vector<uint32_t>{0}));
  EXPECT_EQ(read->CWReadValue(), (std::vector<uint8_t>{0xCD}));
  EXPECT_EQ(read->CWReadFrame(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(capture->iNbrOfWriteNak, 1);
  EXPECT_EQ(capture->iNbrOfReadNore, 1);
}

TEST(RegisterRecordingTest, PagedAddresses) {
  struct Case {
    std::vector<uint64_t> pageWrites;
    uint16_t page;
    uint32_t reg;
    uint32_t recorded;
  };
  // From 0x8000 on, the recorded address is page x 0x8000 plus the low 15 bits: page 2 gives
  // 0x10000 + 5. Page 0 leaves the address as it is, so it shares its records with page 1.
  // Addresses below 0x8000 ignore the page. The largest case, 0xFFFF x 0x8000 + 0x7FFF, still fits
  // into 31 bits.
  const std::vector<Case> cases = {
      {{}, 0, 0x8005, 0x8005},
      {{Write(1, 0x49, 1)}, 1, 0x8005, 0x8005},
      {{Write(1, 0x49, 2)}, 2, 0x8005, 0x10005},
      {{Write(1, 0x49, 2)}, 2, 0x0005, 0x0005},
      {{Write(1, 0x48, 3)}, 0x0300, 0x8005, 0x1800005},
      {{Write(1, 0x48, 0xFF), Write(1, 0x49, 0xFF)}, 0xFFFF, 0xFFFF, 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    std::vector<uint64_t> commands = c.pageWrites;
    commands.push_back(Read(1, c.reg, 0x42));
    auto capture = Walked(commands);
    EXPECT_EQ(Slave(*capture, 1).Page, c.page);
    const ZELRegister* history = History(*capture, 1, c.recorded);
    ASSERT_NE(history, nullptr) << std::hex << c.recorded;
    // The READ comes right after the page writes, so their number is its frame number.
    EXPECT_EQ(history->CWReadFrame(), (std::vector<uint32_t>{static_cast<uint32_t>(c.pageWrites.size())}));
  }
}

TEST(RegisterRecordingTest, PageRegistersSetTheHighAndLowByte) {
  auto capture = Walked({Write(4, 0x48, 0x01), Write(4, 0x49, 0x02), Read(4, 0x8001, 0)});
  EXPECT_EQ(Slave(*capture, 4).Page, 0x0102);
  // The two writes set one page between them and are counted as one change.
  EXPECT_EQ(capture->iNbrOfPageChange, 1);
  EXPECT_EQ(capture->Frames.Type(0), 5);
  EXPECT_EQ(capture->Frames.Type(1), 5);
  EXPECT_EQ(capture->Frames.Type(2), 0);
  // The page writes themselves are kept under their own addresses.
  EXPECT_NE(History(*capture, 4, 0x48), nullptr);
  EXPECT_NE(History(*capture, 4, 0x49), nullptr);
  // Page 0x0102 turns 0x8001 into 0x810001.
  EXPECT_NE(History(*capture, 4, 0x0102u * 0x8000 + 1), nullptr);

  auto low = Walked({Write(4, 0x48, 0x03), Write(4, 0x49, 0x05)});
  EXPECT_EQ(Slave(*low, 4).Page, 0x0305);
}

TEST(RegisterRecordingTest, GroupAndBroadcastPageWritesPageTheMembers) {
  // Slaves 1 (group 1) and 2 (group 2) enumerated first; 3 appears after the broadcast.
  std::vector<uint64_t> commands = {Write(0, 0x46, 0x11), Write(0, 0x46, 0x22), Write(15, 0x48, 0x07),
                                    Write(12, 0x49, 0x09), Read(3, 0, 0)};
  auto capture = Walked(commands);
  // The broadcast gives both slaves the high byte 7; the write to 12 reaches only group 1, so
  // slave 1 alone gets the low byte 9. Broadcast and group devices keep page 0, and a slave that
  // turns up later does not inherit anything.
  EXPECT_EQ(Slave(*capture, 1).Page, 0x0709);
  EXPECT_EQ(Slave(*capture, 2).Page, 0x0700);
  EXPECT_EQ(Slave(*capture, 15).Page, 0);
  EXPECT_EQ(Slave(*capture, 12).Page, 0);
  EXPECT_EQ(Slave(*capture, 3).Page, 0);
  EXPECT_EQ(capture->iNbrOfPageChange, 1);
}

TEST(RegisterRecordingTest, GroupWriteBeforeAnyMemberReachesOnlyTheGroupDevice) {
  auto capture = Walked({Read(1, 0, 0), Write(12, 0x30, 0x55), Write(0, 0x46, 0x11), Write(12, 0x30, 0x66)});
  const ZELRegister* group = History(*capture, 12, 0x30);
  // The group device keeps both writes, whether or not the group had members at the time.
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->CWWriteValue(), (std::vector<uint8_t>{0x55, 0x66}));
  const ZELRegister* member = History(*capture, 1, 0x30);
  ASSERT_NE(member, nullptr);
  // Slave 1 was seen in frame 0 but joins group 1 only in frame 2, so the write in frame 1 is not
  // added to it afterwards.
  EXPECT_EQ(member->CWWriteValue(), (std::vector<uint8_t>{0x66}));
  EXPECT_EQ(member->CWWriteFrame(), (std::vector<uint32_t>{3}));
}

TEST(RegisterRecordingTest, PagedBroadcastIsRecordedUnderEachDevicesAddress) {
  auto capture = Walked({Read(1, 0, 0), Read(2, 0, 0), Write(1, 0x48, 0x00), Write(1, 0x49, 0x03),
                         Write(15, 0x8005, 0x77, 0)});
  EXPECT_NE(History(*capture, 15, 0x8005), nullptr);
  // Slave 1 is on page 3, so its copy goes to 3 x 0x8000 + 5 = 0x18005, while the others are on
  // page 0 and keep 0x8005.
  EXPECT_NE(History(*capture, 1, 0x18005), nullptr);
  EXPECT_EQ(History(*capture, 1, 0x8005), nullptr);
  EXPECT_NE(History(*capture, 2, 0x8005), nullptr);
  EXPECT_EQ(capture->iNbrOfWrite, 3);  // the member copies count nothing
  EXPECT_EQ(capture->iNbrOfWriteNore, 1);
}

TEST(RegisterRecordingTest, HistoriesKeepFrameOrder) {
  std::vector<uint64_t> commands(21, Ping());
  commands[10] = Write(5, 0x20, 0x0A);
  commands[20] = Write(5, 0x20, 0x14);
  // The READ lies between the two WRITEs. Both kinds share one register entry but have separate
  // lists, each in frame order.
  commands[15] = Read(5, 0x20, 0x0F);
  auto capture = Walked(commands);
  const ZELRegister* history = History(*capture, 5, 0x20);
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(history->CWWriteFrame(), (std::vector<uint32_t>{10, 20}));
  EXPECT_EQ(history->CWWriteValue(), (std::vector<uint8_t>{0x0A, 0x14}));
  EXPECT_EQ(history->CWReadFrame(), (std::vector<uint32_t>{15}));
  EXPECT_EQ(Slave(*capture, 5).CapturedRegisters.size(), 1u);
}

// ---- enumeration ----

std::vector<uint64_t> DeviceIdReads(uint8_t first = 0xA0) {
  // One READ of each ID register 0x50 to 0x55 at address 0. At the start of a command list they
  // are frames 0 to 5.
  std::vector<uint64_t> reads;
  for (uint8_t n = 0; n < 6; ++n) reads.push_back(Read(0, 0x50 + n, first + n));
  return reads;
}

std::vector<uint8_t> Ids(const Device& d) {
  return {d.SCP_DevID_0, d.SCP_DevID_1, d.SCP_DevID_2, d.SCP_DevID_3, d.SCP_DevID_4, d.SCP_DevID_5};
}

TEST(EnumerationTest, CompleteSequenceAssignsTheDevice) {
  std::vector<uint64_t> commands = DeviceIdReads();
  commands.push_back(Ping());
  // The low four bits of 0x13 give the address 3 and the two bits above them the group 1. The PING
  // before it shows that other commands may come between the reads and the assignment.
  commands.push_back(Write(0, 0x46, 0x13));
  auto capture = Walked(commands);
  const Device& device = Slave(*capture, 3);
  EXPECT_EQ(device.Group, 1);
  EXPECT_EQ(Ids(device), (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}));
  const ZELRegister* assignment = History(*capture, 3, 0x46);
  ASSERT_NE(assignment, nullptr);
  EXPECT_EQ(assignment->CWWriteValue(), (std::vector<uint8_t>{0x13}));
  EXPECT_EQ(assignment->CWWriteFrame(), (std::vector<uint32_t>{7}));
  for (uint32_t n = 0; n < 6; ++n) {
    // The reads were made at address 0, before the slave had an address of its own. The assignment
    // copies them to the new device under their own frame numbers, not that of the assignment.
    const ZELRegister* id = History(*capture, 3, 0x50 + n);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->CWReadValue(), (std::vector<uint8_t>{static_cast<uint8_t>(0xA0 + n)}));
    EXPECT_EQ(id->CWReadFrame(), (std::vector<uint32_t>{n}));
    EXPECT_EQ(History(*capture, 0, 0x50 + n)->CWReadFrame(), (std::vector<uint32_t>{n}));  // also at address 0
    EXPECT_EQ(capture->Frames.Type(n), 1);
  }
  EXPECT_EQ(capture->Frames.Type(7), 1);
  EXPECT_EQ(capture->Frames.CommentCode(7), 0);
  EXPECT_EQ(capture->iNbrOfProtocolError, 0);
  EXPECT_TRUE(capture->iErrorID.empty());
  // The assignment uses up the collected IDs; left in place, they would make the next assignment
  // look complete.
  EXPECT_EQ(capture->flgAccessDevID, (std::array<uint8_t, 6>{}));
  EXPECT_EQ(capture->TempDevID, (std::array<uint8_t, 6>{}));
  EXPECT_EQ(capture->TempFrame, (std::array<uint32_t, 6>{}));
  EXPECT_EQ(Addresses(*capture), (std::vector<uint8_t>{0, 3}));
}

TEST(EnumerationTest, AssignmentWithoutReadsIsIncompleteButRecorded) {
  auto capture = Walked({Ping(), Write(0, 0x46, 0x02)});
  // Six missing reads make one error, not six.
  EXPECT_EQ(capture->Frames.CommentCode(1), 1 << 6);
  EXPECT_EQ(capture->Frames.Error(1), 1);
  EXPECT_EQ(capture->iNbrOfProtocolError, 1);
  EXPECT_EQ(capture->iErrorID, (std::vector<uint32_t>{1}));
  const Device& device = Slave(*capture, 2);
  EXPECT_EQ(Ids(device), std::vector<uint8_t>(6, 0));
  for (uint32_t n = 0; n < 6; ++n) {
    const ZELRegister* id = History(*capture, 2, 0x50 + n);
    ASSERT_NE(id, nullptr);
    // The values come from the cleared buffers, so each ID register gets a recorded 0 at frame 0
    // although no such READ took place.
    EXPECT_EQ(id->CWReadValue(), (std::vector<uint8_t>{0}));
    EXPECT_EQ(id->CWReadFrame(), (std::vector<uint32_t>{0}));
  }
}

TEST(EnumerationTest, IllegalAndTakenAddresses) {
  struct Case {
    std::vector<uint64_t> before;
    uint8_t data;
    uint16_t bits;
    int64_t errors;
  };
  // Bit 6 means missing ID reads, bit 7 an address outside 1 to 11 and bit 8 an address that
  // already has a device; each bit set adds one protocol error. Address 0 counts as taken in the
  // third case because the ID reads themselves created that device.
  const std::vector<Case> cases = {
      {DeviceIdReads(), 0x0C, 1 << 7, 1},
      {{Read(12, 0, 0)}, 0x0C, 1 << 6 | 1 << 7 | 1 << 8, 3},
      {DeviceIdReads(), 0x00, 1 << 7 | 1 << 8, 2},
      {{Read(0, 0x50, 1)}, 0x30, 1 << 6 | 1 << 7 | 1 << 8, 3},
      {DeviceIdReads(), 0x3F, 1 << 7, 1},
  };
  for (const Case& c : cases) {
    std::vector<uint64_t> commands = c.before;
    commands.push_back(Write(0, 0x46, c.data));
    auto capture = Walked(commands);
    const size_t last = commands.size() - 1;
    EXPECT_EQ(capture->Frames.CommentCode(last), c.bits) << int{c.data};
    EXPECT_EQ(capture->iNbrOfProtocolError, c.errors) << int{c.data};
    const Device& target = Slave(*capture, c.data & 0x0F);
    // Even an assignment with errors is carried out: the device exists afterwards, with its group
    // set and the write recorded.
    EXPECT_EQ(target.Group, (c.data >> 4) & 3);
    EXPECT_NE(History(*capture, c.data & 0x0F, 0x46), nullptr);
  }
}

TEST(EnumerationTest, SecondAssignmentOfAnAddressUpdatesTheDevice) {
  std::vector<uint64_t> commands = DeviceIdReads(0x10);
  commands.push_back(Write(0, 0x46, 0x03));
  for (uint64_t read : DeviceIdReads(0x20)) commands.push_back(read);
  commands.push_back(Write(0, 0x46, 0x23));
  auto capture = Walked(commands);
  EXPECT_EQ(capture->Frames.CommentCode(6), 0);
  // Bit 8 alone: the second run of reads was complete, so only the reuse of address 3 is reported.
  EXPECT_EQ(capture->Frames.CommentCode(13), 1 << 8);
  EXPECT_EQ(capture->iNbrOfProtocolError, 1);
  const Device& device = Slave(*capture, 3);
  EXPECT_EQ(device.Group, 2);
  // The ID fields hold the newest values, while the register histories keep both runs. 0x52 is the
  // third read of each run, thus frames 2 and 9.
  EXPECT_EQ(Ids(device), (std::vector<uint8_t>{0x20, 0x21, 0x22, 0x23, 0x24, 0x25}));
  EXPECT_EQ(History(*capture, 3, 0x46)->CWWriteFrame(), (std::vector<uint32_t>{6, 13}));
  EXPECT_EQ(History(*capture, 3, 0x52)->CWReadValue(), (std::vector<uint8_t>{0x12, 0x22}));
  EXPECT_EQ(History(*capture, 3, 0x52)->CWReadFrame(), (std::vector<uint32_t>{2, 9}));
}

TEST(EnumerationTest, RepeatedReadUsesTheLatest) {
  // This early READ in frame 0 must be replaced by the one in frame 6, after the other five
  // registers.
  std::vector<uint64_t> commands = {Read(0, 0x53, 0x99)};
  for (uint8_t n = 0; n < 6; ++n) {
    if (n != 3) commands.push_back(Read(0, 0x50 + n, n));
  }
  commands.push_back(Read(0, 0x53, 0x33));
  commands.push_back(Write(0, 0x46, 0x05));
  auto capture = Walked(commands);
  EXPECT_EQ(Slave(*capture, 5).SCP_DevID_3, 0x33);
  // Only the latest READ is copied to the new device; frame 0 does not appear in its history.
  EXPECT_EQ(History(*capture, 5, 0x53)->CWReadFrame(), (std::vector<uint32_t>{6}));
  EXPECT_EQ(capture->iNbrOfProtocolError, 0);

  // Twice the same register does not make up for a missing one.
  std::vector<uint64_t> five = {Read(0, 0x50, 0), Read(0, 0x51, 0), Read(0, 0x52, 0), Read(0, 0x53, 0),
                                Read(0, 0x53, 0), Read(0, 0x54, 0), Write(0, 0x46, 0x05)};
  // Six reads in all, but 0x55 is missing. Completeness is judged by register and not by the
  // number of reads.
  EXPECT_EQ(Walked(five)->Frames.CommentCode(6), 1 << 6);
}

TEST(EnumerationTest, OtherAccessesAreNoEnumeration) {
  std::vector<uint64_t> commands = DeviceIdReads();
  commands.push_back(Read(0, 0x56, 1));
  commands.push_back(Write(1, 0x46, 0x13));
  commands.push_back(Read(2, 0x50, 0x77));
  commands.push_back(Write(0, 0x50, 0x66));
  auto capture = Walked(commands);
  // Each of the four misses in one respect: a register past 0x55, the assignment register at
  // another device, an ID register at another device, and a WRITE instead of a READ.
  for (size_t i = 6; i < 10; ++i) EXPECT_EQ(capture->Frames.Type(i), 0) << i;
  EXPECT_EQ(Addresses(*capture), (std::vector<uint8_t>{0, 1, 2}));
  // The collected IDs stay as they were read; 0x77 and 0x66 must not overwrite the first entry.
  EXPECT_EQ(capture->TempDevID, (std::array<uint8_t, 6>{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}));
  EXPECT_EQ(capture->iNbrOfProtocolError, 0);
}

TEST(EnumerationTest, ReadsOfOneCaptureDoNotReachTheNext) {
  auto first = Walked(DeviceIdReads());
  // No assignment followed, so the marks of all six reads are still set when the walk ends.
  EXPECT_EQ(first->flgAccessDevID, (std::array<uint8_t, 6>{1, 1, 1, 1, 1, 1}));

  auto second = Loaded(Frames({Write(0, 0x46, 0x04)}));
  second->flgAccessDevID = first->flgAccessDevID;  // even buffers handed over are cleared
  second->TempDevID = first->TempDevID;
  ASSERT_EQ(AnalyzeCmd(*second), "");
  // The walk clears the buffers before its first frame, so the assignment counts as incomplete
  // despite the marks handed over.
  EXPECT_EQ(second->Frames.CommentCode(0), 1 << 6);
  EXPECT_EQ(Ids(Slave(*second, 4)), std::vector<uint8_t>(6, 0));
}

}  // namespace
}  // namespace corvalis
