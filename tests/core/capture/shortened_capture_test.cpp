// A capture file that another program shortens while a loaded capture is read again: the sample
// extraction, the BRA block cut and the parity recheck read the records through the file, never
// through its mapping, so none of them can fault; each ends with the failure of a shortened file
// and leaves what was loaded as it was.
//
// The file is cut deterministically right after the operation has taken its length, before it
// reads a record: the moment at which a read through the mapping would fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/capture/bra_capture.h"
#include "core/capture/capture_search.h"
#include "core/capture/command_list_export.h"
#include "core/capture/command_list_rows.h"
#include "core/capture/frame_store.h"
#include "core/capture/gpi_traces.h"
#include "core/capture/sample_extraction.h"
#include "core/capture/zel_reader.h"
#include "core/model/device.h"
#include "core/model/stream.h"
#include "zel_writer.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;

// A mapped capture file that cuts itself to `length` bytes right after the `checks`-th length
// check from now has measured it.
class CutAfterLengthCheck : public MappedFile {
 public:
  void Arm(fs::path file, uint64_t length, int checks = 1) {
    file_ = std::move(file);
    length_ = length;
    checks_ = checks;
  }
  bool Cut() const { return cut_; }
  uint64_t CurrentSize() const override {
    const uint64_t size = MappedFile::CurrentSize();
    if (checks_ > 0 && --checks_ == 0) {
      fs::resize_file(file_, length_);
      cut_ = true;
    }
    return size;
  }

 private:
  fs::path file_;
  uint64_t length_ = 0;
  mutable int checks_ = 0;
  mutable bool cut_ = false;
};

// 136-byte records: 272,000 bytes, more than the walks read at once (256 KiB and a record). The
// walks take the file's length when they start and every 512 frames from there (at 0, 512, 1,024
// and 1,536); the parity recheck once. Cut after the last of them, the file is noticed short only
// when the walk reads its second block.
constexpr uint32_t kFrames = 2000;
constexpr uint64_t kCutTo = 4096;     // the file keeps its first page
constexpr size_t kStreamColumn = 1;

// A capture of 48 x 2 frames whose column 1 carries 1, 0, 1, 0, ... row after row, loaded
// through a file that can cut itself.
struct ShortenedCapture {
  test_support::ScratchFolder folder;
  fs::path path = folder / "capture.zel";
  std::shared_ptr<CutAfterLengthCheck> file = std::make_shared<CutAfterLengthCheck>();
  ZelCapture capture;

  ShortenedCapture() {
    std::vector<test_zel::ZelFrame> frames(kFrames);
    for (test_zel::ZelFrame& frame : frames) {
      frame.Data.assign(48, 0);
      for (size_t r = 0; r < 48; r += 2) frame.Data[r] = 1 << kStreamColumn;
    }
    const std::vector<uint8_t> bytes = test_zel::WriteZel(frames);
    test_support::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(file->Open(path), FileResult::kOk);
    EXPECT_TRUE(file->IsMapped());
    capture.SourceFile = path;
    EXPECT_EQ(FileLoadZelRev2(capture, file), FileResult::kOk);
    EXPECT_EQ(capture.Frames.Size(), kFrames);
  }

  // A stream over column 1 of every frame: `rows` rows of it (16: PCM samples, 1: PDM).
  static CapturedStreamDefinition Stream(int rows) {
    CapturedStreamDefinition def;
    def.iStartFrame = 0;
    def.iEndFrame = kFrames;
    def.iFrameRows = 48;
    def.iFrameCols = 2;
    def.iSampleLength = rows;
    def.iNbrOfChannels = 1;
    def.iFrameBits.assign(96, 0);
    for (int r = 0; r < rows; ++r) def.iFrameBits[static_cast<size_t>(r) * 2 + kStreamColumn] = 1;
    return def;
  }
};

TEST(ShortenedCaptureTest, SampleExtractionEndsOnTheShortenedFile) {
  using Extraction = SampleExtractionResult (*)(const FrameStore&, const CapturedStreamDefinition&,
                                                std::stop_token, const SampleProgress&);
  struct Road {
    const char* name;
    Extraction run;
    int rows;
  };
  for (const Road& road : {Road{"PCM", ExtractPCM, 16}, Road{"PDM", ExtractPDM, 1},
                           Road{"plain PCM", ExtractPCMReference, 16}, Road{"plain PDM", ExtractPDMReference, 1}})
  for (const int checks : {1, 2, 3, 5}) {
    SCOPED_TRACE(std::string(road.name) + ", cut after length check " + std::to_string(checks));
    ShortenedCapture shortened;
    shortened.file->Arm(shortened.path, kCutTo, checks);
    const SampleExtractionResult result = road.run(shortened.capture.Frames, ShortenedCapture::Stream(road.rows), {}, {});
    EXPECT_TRUE(shortened.file->Cut());
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Stopped);
    EXPECT_TRUE(result.FileShortened) << result.Failure;

    // Nothing is stored: the stream keeps what it held.
    Stream stream;
    stream.iSampleLength = road.rows;
    stream.iSamplesPCM = {7};
    stream.iSamplesPDM = {7};
    ApplySampleResult(stream, result);
    EXPECT_FALSE(SamplesExtracted(stream));
    EXPECT_EQ(stream.iSamplesPCM, std::vector<uint32_t>{7});
    EXPECT_EQ(stream.iSamplesPDM, std::vector<uint32_t>{7});
    EXPECT_EQ(shortened.capture.Frames.Size(), kFrames);
  }
}

TEST(ShortenedCaptureTest, BlockCutEndsOnTheShortenedFileAndAppliesNothing) {
  for (const bool plain : {false, true})
  for (const int checks : {1, 2, 3, 5}) {
    SCOPED_TRACE(std::string(plain ? "plain cut" : "cut") + ", cut after length check " + std::to_string(checks));
    ShortenedCapture shortened;
    shortened.file->Arm(shortened.path, kCutTo, checks);
    bool fileShortened = false;
    const CapturedStreamDefinition def = ShortenedCapture::Stream(16);
    const auto blocks = plain ? CutBRABlocksReference(shortened.capture.Frames, def, {}, {}, &fileShortened)
                              : CutBRABlocks(shortened.capture.Frames, def, {}, {}, &fileShortened);
    EXPECT_TRUE(shortened.file->Cut());
    EXPECT_EQ(blocks, nullptr);
    EXPECT_TRUE(fileShortened);
  }

  // The job the BRA-block tab runs: incomplete, and its result changes nothing.
  ShortenedCapture shortened;
  auto device = std::make_shared<Device>("Slave 1");
  device->Address = 1;
  auto port = std::make_shared<DataPort>();
  port->Number = 0;
  auto stream = std::make_shared<Stream>();
  stream->iStartFrame = 0;
  stream->iEndFrame = kFrames;
  stream->iFrameRows = 48;
  stream->iFrameCols = 2;
  stream->iFrameBits = ShortenedCapture::Stream(16).iFrameBits;
  port->Streams.push_back(stream);
  device->Ports.push_back(port);
  shortened.capture.CapturedDevices.push_back(device);
  const BraExtractionRequest request = PrepareBraExtraction(shortened.capture, 0, 0, 0);
  ASSERT_EQ(request.Slave, 0);
  shortened.file->Arm(shortened.path, kCutTo, 2);
  BraExtractionResult result = RunBraExtraction(shortened.capture.Frames, request);
  EXPECT_TRUE(shortened.file->Cut());
  EXPECT_FALSE(result.Complete);
  EXPECT_TRUE(result.FileShortened);
  EXPECT_FALSE(ApplyBraExtraction(shortened.capture, request, std::move(result)));
  EXPECT_EQ(stream->flgBRA, 0);
  EXPECT_EQ(device->flgBRAExtracted, 0);
}

TEST(ShortenedCaptureTest, ParityRecheckEndsOnTheShortenedFileNamingIt) {
  ShortenedCapture shortened;
  ZelCapture& capture = shortened.capture;
  // The file loses the end of its last record after the load: the reader's parity pass no longer
  // stands and the records are read again. Then, right after that length check, it is cut to its
  // first page.
  fs::resize_file(shortened.path, fs::file_size(shortened.path) - 5);
  capture.iNRZIInit = 1;  // the frames written agree at start level 0: a completed run chooses 0
  shortened.file->Arm(shortened.path, kCutTo);
  const std::string failure = ComputeParity(capture);
  EXPECT_TRUE(shortened.file->Cut());
  EXPECT_EQ(failure, "Error in ComputeParity\n" + CaptureShortenedText(shortened.path));
  EXPECT_NE(failure.find(shortened.path.string()), std::string::npos);
  EXPECT_EQ(capture.iNRZIInit, 1);
  EXPECT_EQ(capture.Frames.Size(), kFrames);
}

// The readers of single frames and the walks over the GPI bytes, cut right after they took the
// file's length and before they read: no byte is made up, each says the file is short.
TEST(ShortenedCaptureTest, GpiReadersEndOnTheShortenedFile) {
  // The full export reads its frames a block at a time (one length check); the filtered export one
  // by one, each after its own check: the second is frame 1,999's.
  const std::vector<uint32_t> rows = {0, kFrames - 1};
  for (const bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filtered export" : "full export");
    ShortenedCapture shortened;
    const fs::path target = shortened.folder / "list.csv";
    test_support::WriteFileBytes(target, "kept");
    shortened.file->Arm(shortened.path, kCutTo, filtered ? 2 : 1);
    bool fileShortened = false;
    const CaptureView view = HandedOver(shortened.capture);
    const FileResult result = filtered ? FileSaveFilteredList(target, view, rows, {}, &fileShortened)
                                       : FileSaveFullList(target, view, {}, &fileShortened);
    EXPECT_TRUE(shortened.file->Cut());
    EXPECT_NE(result, FileResult::kOk);
    EXPECT_TRUE(fileShortened);
    EXPECT_EQ(test_support::ReadFileBytes(target), "kept");
    EXPECT_EQ(CommandListExportLine(view, kFrames - 1, ExportKind::kFull), "");
  }

  // The keyword search for a GPI value.
  {
    ShortenedCapture shortened;
    shortened.file->Arm(shortened.path, kCutTo, 2);
    const SearchResult found =
        SearchEvents(HandedOver(shortened.capture), SearchLists{rows, {}, {}}, "GPI=0");
    EXPECT_TRUE(shortened.file->Cut());
    EXPECT_TRUE(found.FileShortened);
    EXPECT_TRUE(found.iSearchResults.empty());
  }

  // The GPI analyser's trace model ends before the first frame whose record is lost: 4,096 bytes
  // hold frames 0 to 29.
  {
    ShortenedCapture shortened;
    shortened.file->Arm(shortened.path, kCutTo);
    const std::shared_ptr<const GpiTraces> traces = BuildTraces(shortened.capture, {});
    EXPECT_TRUE(shortened.file->Cut());
    EXPECT_TRUE(traces->FileShortened());
    EXPECT_EQ(traces->LastFrame(), 29);
  }

  // One frame: its row in the lists, its content for the frame view, its shape.
  {
    ShortenedCapture shortened;
    const CaptureView view = HandedOver(shortened.capture);
    EXPECT_EQ(CommandListCell(view, kFrames - 1, static_cast<int>(CommandListColumn::kGPI)), "0x00");
    fs::resize_file(shortened.path, kCutTo);
    bool fileShortened = false;
    EXPECT_EQ(CommandListRowOf(view, kFrames - 1, &fileShortened)[1], "");
    EXPECT_TRUE(fileShortened);
    EXPECT_FALSE(shortened.capture.Frames(kFrames - 1).has_value());
    EXPECT_FALSE(shortened.capture.Frames.Shape(kFrames - 1).has_value());
    EXPECT_TRUE(shortened.capture.Frames(29).has_value());
  }
}

}  // namespace
}  // namespace corvalis
