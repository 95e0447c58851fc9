// The "BRA Blocks" page of the finalize-script window, offscreen: the transaction list when the
// window opens, the block build and its progress steps, the block navigation and the highlights, the
// test edits with the regeneration of the bit image, and the question before edits are lost.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include "bra_test_support.h"
#include "core/bra/bra_blocks.h"
#include "core/bra/bra_image.h"
#include "core/model/bra_records.h"
#include "core/generation/bra_block_picture.h"
#include "core/events/feed_text.h"
#include "core/generation/hand_over.h"
#include "core/model/session.h"

namespace corvalis {
namespace {

using namespace gui_test;

// Drives the page through the BraPageTest fixture: stream rows go into the session, Open() shows
// the window, Choose() picks a transaction and lets its build finish. The build runs as a job on a
// snapshot, posts its progress into steps, and hands its blocks to the page, where BraShown()
// gives access to them. Dialogs are replaced by answers_, which supplies the reply and records
// questions and messages. A build that succeeds posts these five steps in this order; one that
// cannot be made leaves out LoadPackets. Rows and earlier blocks must be in the session before
// Open().
const std::vector<std::string> kFiveSteps{"StartProcess", "DrawFrame", "LoadPackets", "BuildBlocks", "EndProcess"};

// Makes a block whose two CRCs fit its content, so that nothing in it counts as corrupted. The
// second header byte is the data length, which a uint8_t limits to 255 bytes.
std::shared_ptr<BRABlock> Block(uint8_t h0, std::vector<uint8_t> data) {
  auto block = std::make_shared<BRABlock>();
  block->Header = {h0, static_cast<uint8_t>(data.size()), 0, 0, 0x10, 0};
  block->HeaderCRC = GetCRC(block->Header);
  block->DataBytes = std::move(data);
  // Computed from the block's own bytes, because data has been moved from by now.
  block->DataCRC = GetCRC(block->DataBytes);
  return block;
}

class BraPageWindowTest : public BraPageTest {
 protected:
  std::filesystem::path twelve;
  // No file is ever created under this name, so a build for it has no packets to load.
  std::string missing;

  void SetUp() override {
    BraPageTest::SetUp();
    twelve = PacketFile("twelve_blocks.xml");
    missing = (home() / "none.xml").string();
  }
  // Rows: 0 the twelve blocks, 1 a missing packet file (selected when the window opens).
  ScriptView& OpenWithTwoRows() {
    // Both rows must be there before Open(), which fills the transaction popup from them and
    // selects the last.
    StreamRow("A0 - Mic", "BRA: File=" + twelve.string());
    StreamRow("A0 - Mic", "BRA: File=" + missing);
    return Open();
  }
  // One StartProcess is posted per build, so this is the number of builds started since steps was
  // last cleared.
  int StartsPosted() const { return static_cast<int>(std::count(steps.begin(), steps.end(), "StartProcess")); }
};

TEST_F(BraPageWindowTest, OpeningListsTheRowsSelectsTheLastAndBuildsNothing) {
  OpenWithTwoRows();
  auto* popup = Find<QComboBox>("PopBRATransaction");
  ASSERT_EQ(popup->count(), 2);
  EXPECT_EQ(popup->itemText(0).toStdString(), "A0 - Mic && " + twelve.string());
  EXPECT_EQ(popup->currentIndex(), 1);
  EXPECT_EQ(view->strBRATransaction, "A0 - Mic && " + missing);
  // Gives a build started by mistake the time to show itself; without the wait the empty steps
  // would prove little.
  WaitForBuild();
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(view->BraShown().BRABlocks.empty());
  EXPECT_EQ(view->iSet, 0);
  EXPECT_EQ(view->iStream, 0);
  EXPECT_EQ(view->iBlockID, 0);
  EXPECT_EQ(view->flgRefreshControls, 0);
  EXPECT_TRUE(Find<QWidget>("GroupBoxBRAData")->isEnabled());
  EXPECT_TRUE(Find<QWidget>("B_Regenerate")->isEnabled());
  EXPECT_TRUE(Find<QProgressBar>("ProgressBarBRA")->isHidden());
  EXPECT_EQ(Find<QLabel>("L_BlockCounter")->text(), "Block 1 / 0");
  // The grid of the 48 x 2 frame on the 350 x 707 canvas, the stream's slots filled.
  EXPECT_EQ(view->pFrameSlots.size(), QSize(350, 836));
  EXPECT_EQ(view->HSize, 17);
  EXPECT_EQ(view->flgFrameScrollable, 1);
  // The picture has 48 rows of 17 pixels, 816, plus 20 of margin, making 836. The canvas shows 707
  // of them, which leaves 836 - 707 = 129 to scroll.
  EXPECT_EQ(Find<QScrollBar>("ScrollFrame")->maximum(), 129);
  // The picture is built in layers: pFrameSlots is the bare grid, pChannel adds the stream's slots
  // and pFrame the bits of the shown block. QImage compares pixels, so equal pFrame and pChannel
  // mean that no block is drawn.
  EXPECT_NE(view->pChannel, view->pFrameSlots);
  EXPECT_EQ(view->pFrame, view->pChannel);
}

TEST_F(BraPageWindowTest, OpeningShowsTheBlocksOfAnEarlierBuild) {
  StreamRow("A0 - Mic", "BRA: File=" + twelve.string());
  // Blocks already in the session are shown as they are, without a build. The second one has no
  // data bytes, which must be accepted too.
  s.Module1.BRABlocks = {Block(0xD6, {0xA5}), Block(0x00, {})};
  Open();
  WaitForBuild();
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(Find<QLabel>("L_BlockCounter")->text(), "Block 1 / 2");
  // The scroll bar counts blocks from 0 and the counter label from 1, so two blocks give a maximum
  // of 1.
  EXPECT_EQ(Find<QScrollBar>("ScrollOverFrame")->maximum(), 1);
  EXPECT_EQ(Find<QLabel>("L_TargetDevice")->text(), "5");
  EXPECT_EQ(Find<QLabel>("L_NbrOfBytes")->text(), "1");
  EXPECT_EQ(Find<QTreeWidget>("ListboxData")->topLevelItem(0)->text(0), "0xA5");
  EXPECT_NE(view->pFrame, view->pChannel);  // the block's bits
}

TEST_F(BraPageWindowTest, WithoutABraFeedThePanelStaysDisabled) {
  StreamRow("A0 - Mic", "PRBS");
  Open();
  EXPECT_EQ(Find<QComboBox>("PopBRATransaction")->count(), 0);
  // No transaction is marked by -1, since 0 is a valid set index, as the opening test shows.
  EXPECT_EQ(view->iSet, -1);
  EXPECT_TRUE(view->strBRATransaction.empty());
  EXPECT_FALSE(Find<QWidget>("GroupBoxBRAData")->isEnabled());
  EXPECT_FALSE(Find<QWidget>("B_Regenerate")->isEnabled());
  EXPECT_EQ(view->pChannel, view->pFrameSlots);  // no stream slots marked
}

TEST_F(BraPageWindowTest, ChoosingARowBuildsTheBlocksInFiveSteps) {
  OpenWithTwoRows();
  Choose(0);
  EXPECT_EQ(steps, kFiveSteps);
  ASSERT_EQ(view->BraShown().BRABlocks.size(), 12u);
  EXPECT_EQ(Find<QLabel>("L_BlockCounter")->text(), "Block 1 / 12");
  EXPECT_EQ(Find<QScrollBar>("ScrollOverFrame")->maximum(), 11);
  EXPECT_EQ(view->iBlockID, 0);
  EXPECT_EQ(Find<QLabel>("L_HeaderType")->text(), "Active");
  EXPECT_EQ(Find<QLabel>("L_TargetDevice")->text(), "5");
  EXPECT_EQ(Find<QLabel>("L_BRA_Opcode")->text(), "Write");
  EXPECT_EQ(Find<QLabel>("L_NbrOfBytes")->text(), "2");
  EXPECT_EQ(Find<QLabel>("L_StartAddress")->text(), "0x1000");
  // Data bytes run across the columns of a row: column 1 holds the block's second byte.
  EXPECT_EQ(Find<QTreeWidget>("ListboxData")->topLevelItem(0)->text(1), "0x11");
  EXPECT_TRUE(Find<QProgressBar>("ProgressBarBRA")->isHidden());
  EXPECT_TRUE(Find<QLabel>("L_BRAProgress")->isHidden());
  EXPECT_TRUE(Find<QWidget>("GroupBoxBRAData")->isEnabled());
  EXPECT_TRUE(Find<QWidget>("B_Regenerate")->isEnabled());
  EXPECT_EQ(view->BraShown().BRAPacket.size(), 1u);
  EXPECT_EQ(view->BraShown().iMaxNbFrames, 1);
  EXPECT_TRUE(answers_.messages.empty());
}

TEST_F(BraPageWindowTest, ABuildThatCannotBeMadeEndsWithNoBlocksAndAMessage) {
  struct Case {
    std::string reference;
    bool packets;  // the row names the existing packet file
    std::vector<std::string> steps;
    std::string message;
  };
  // The first case fails on the packet file, the others on the stream reference. In all three
  // LoadPackets is missing, but BuildBlocks and EndProcess are still posted.
  const std::vector<Case> cases{
      {"A0 - Mic", false, {"StartProcess", "DrawFrame", "BuildBlocks", "EndProcess"}, "does not exist"},
      {"E0 - Amp", true, {"StartProcess", "DrawFrame", "BuildBlocks", "EndProcess"}, "not in the stream library"},
      {"A3 - Far", true, {"StartProcess", "DrawFrame", "BuildBlocks", "EndProcess"}, "not in the stream library"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    // Each case needs a fresh window on a cleaned session. Rows left from the case before would
    // move the popup indexes that Choose() relies on, and leftover blocks would be shown on
    // opening.
    delete view.data();
    FlushDeletes();
    steps.clear();
    answers_.messages.clear();
    MessagesModule& messages = s.Messages;
    messages.ClearContent();
    s.Module1.BRABlocks.clear();
    StreamRow("A0 - Mic", "BRA: File=" + twelve.string());
    StreamRow(c.reference, "BRA: File=" + (c.packets ? twelve.string() : missing));
    Open();
    Choose(0);  // blocks from the good row first
    // Twelve blocks are required here so that the empty list after the second choice proves they
    // were removed.
    ASSERT_EQ(view->BraShown().BRABlocks.size(), 12u);
    steps.clear();
    Choose(1);
    EXPECT_EQ(steps, c.steps);
    EXPECT_TRUE(view->BraShown().BRABlocks.empty());
    EXPECT_EQ(Find<QLabel>("L_BlockCounter")->text(), "Block 1 / 0");
    EXPECT_EQ(view->pFrame, view->pChannel);
    // After a failed build the progress label stays visible with this text, whereas a successful
    // build hides it.
    EXPECT_EQ(Find<QLabel>("L_BRAProgress")->text(), "No BRA blocks");
    EXPECT_FALSE(Find<QLabel>("L_BRAProgress")->isHidden());
    ASSERT_EQ(answers_.messages.size(), 1u);
    EXPECT_TRUE(answers_.messages[0].contains(QString::fromStdString(c.message))) << answers_.messages[0].toStdString();
    EXPECT_EQ(view->BraShown().BRAPacket.size(), 1u);  // the packets of the last file read stay
  }
}

TEST_F(BraPageWindowTest, WithNoBlocksThePanelShowsNoMadeUpBlockAndKeepsTheOneShownBefore) {
  // The order matters: third[4] below is the start address, and the count of seven is repeated in
  // the comparison with empty texts.
  const std::vector<const char*> labels{"L_HeaderType", "L_TargetDevice", "L_BRA_Opcode", "L_NbrOfBytes",
                                        "L_StartAddress", "L_HeaderCRC",    "L_DataCRC"};
  const auto texts = [&] {
    QStringList shown;
    for (const char* name : labels) shown << Find<QLabel>(name)->text();
    return shown;
  };
  // Opened on a transaction without blocks: no block was shown, so the panel shows none.
  OpenWithTwoRows();
  WaitForBuild();
  ASSERT_TRUE(view->BraShown().BRABlocks.empty());
  EXPECT_EQ(texts(), QStringList(7, QString()));
  EXPECT_EQ(Find<QTreeWidget>("ListboxData")->topLevelItemCount(), 0);

  // Block 3 of the twelve, then a transaction that builds no blocks: the labels keep block 3's
  // texts, the data list is emptied.
  Choose(0);
  // Position 2 is block 3. Its address 0x1004 lies four bytes above the 0x1000 of block 1, in line
  // with two blocks of two bytes before it.
  Find<QScrollBar>("ScrollOverFrame")->setValue(2);
  const QStringList third = texts();
  EXPECT_EQ(third[4], "0x1004");
  auto* footer = Find<QComboBox>("PopFooterResponse");
  // The footer's row and enabled state are kept as values, because the next choice may change the
  // widget itself.
  const int footerRow = footer->currentIndex();
  const bool footerEnabled = !footer->testAttribute(Qt::WA_Disabled);
  Choose(1);
  ASSERT_TRUE(view->BraShown().BRABlocks.empty());
  EXPECT_EQ(texts(), third);
  EXPECT_EQ(Find<QTreeWidget>("ListboxData")->topLevelItemCount(), 0);
  EXPECT_EQ(footer->currentIndex(), footerRow);
  EXPECT_EQ(!footer->testAttribute(Qt::WA_Disabled), footerEnabled);
}

TEST_F(BraPageWindowTest, ASecondChoiceDuringABuildStartsNone) {
  OpenWithTwoRows();
  auto* popup = Find<QComboBox>("PopBRATransaction");
  // The popup is set directly, since Choose() would wait for the build and leave no moment to make
  // a second choice.
  popup->setCurrentIndex(0);
  EXPECT_TRUE(view->IsBuildingBraBlocks());
  EXPECT_TRUE(view->BraShown().BRABlocks.empty());  // the build works on its snapshot until its update comes
  EXPECT_FALSE(Find<QWidget>("GroupBoxBRAData")->isEnabled());
  EXPECT_FALSE(Find<QWidget>("B_Regenerate")->isEnabled());
  // The choice is neither built nor queued: only the popup text follows it. One StartProcess and
  // twelve blocks show that the first build ran on undisturbed.
  popup->setCurrentIndex(1);
  WaitForBuild();
  EXPECT_EQ(StartsPosted(), 1);
  EXPECT_EQ(steps, kFiveSteps);
  EXPECT_EQ(view->strBRATransaction, "A0 - Mic && " + missing);  // the popup shows the later choice
  EXPECT_EQ(view->BraShown().BRABlocks.size(), 12u);  // the page the earlier build
  EXPECT_TRUE(answers_.messages.empty());
}

TEST_F(BraPageWindowTest, NavigationAndHighlightedFields) {
  OpenWithTwoRows();
  Choose(0);
  // The QImage copy keeps its pixels when the view draws a new picture, so it can be compared
  // later.
  const QImage first = view->pFrame;
  Find<QScrollBar>("ScrollOverFrame")->setValue(2);
  EXPECT_EQ(view->iBlockID, 2);
  EXPECT_EQ(Find<QLabel>("L_BlockCounter")->text(), "Block 3 / 12");
  EXPECT_EQ(Find<QTreeWidget>("ListboxData")->topLevelItem(0)->text(0), "0x14");
  EXPECT_EQ(Find<QLabel>("L_StartAddress")->text(), "0x1004");
  EXPECT_NE(view->pFrame, first);

  // The bits of block 3 as the engine lays them into the frame.
  Module1Module module1 = view->BraShown();
  const std::vector<uint32_t> frameSlots = BlockFrameSlots(*view, module1, 2);
  const std::vector<BraBitText> bits = DrawBRAValue(*view, module1, frameSlots, 2, view->HSize);
  // One bit for each slot of the 48 x 2 frame.
  ASSERT_EQ(bits.size(), 96u);

  const QImage plain = view->pFrame;
  auto* box = Find<QCheckBox>("CB_NbrOfByte");
  box->setChecked(true);
  auto* label = Find<QLabel>("L_NbrOfBytes");
  EXPECT_TRUE(label->font().bold());
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xC0, 0x00, 0xFF));
  EXPECT_EQ(view->flgShowNbrOfBytes, 1);
  const BRABlock& third = *view->BraShown().BRABlocks[2];
  EXPECT_EQ(third.HeaderCRC, GetCRC(third.Header));  // the block unchanged

  // Only the nine slots of the byte count changed, each of them.
  const QImage bold = view->pFrame;
  std::vector<QRect> nine;
  for (const BraBitText& bit : bits) {
    if (bit.field != BraField::kNbrOfBytes) continue;
    // This repeats the geometry of the drawing: 20 pixels to the left of column 0, 8 above row 0,
    // slots 17 high. Column 1, row 2 gives x = 17 + 20 = 37 and y = 34 + 8 = 42. If the margins or
    // slot height change in the view, these numbers must follow.
    nine.emplace_back(static_cast<int>(view->HSize * bit.column + 20), static_cast<int>(17 * bit.row + 8),
                      static_cast<int>(view->HSize), 17);
  }
  ASSERT_EQ(nine.size(), 9u);
  // Changes are counted per slot, as a single total would hide a slot that was not redrawn. The
  // separate outside count catches drawing that spills into other fields.
  std::vector<int> changed(nine.size(), 0);
  int outside = 0;
  for (int y = 0; y < bold.height(); ++y) {
    for (int x = 0; x < bold.width(); ++x) {
      if (bold.pixel(x, y) == plain.pixel(x, y)) continue;
      bool inside = false;
      for (size_t k = 0; k < nine.size(); ++k) {
        if (nine[k].contains(x, y)) {
          ++changed[k];
          inside = true;
        }
      }
      if (!inside) ++outside;
    }
  }
  EXPECT_EQ(outside, 0);
  for (size_t k = 0; k < nine.size(); ++k) EXPECT_GT(changed[k], 0) << k;

  box->setChecked(false);
  EXPECT_FALSE(label->font().bold());
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::black));
  // Clearing the highlight must restore the picture pixel for pixel, not just the label.
  EXPECT_EQ(view->pFrame, plain);
}

TEST_F(BraPageWindowTest, TheFooterPopupSetFromCodeStoresNothing) {
  StreamRow("A0 - Mic", "BRA: File=" + twelve.string());
  // 0xD4 differs from the 0xD6 of the other block in one bit, and the page treats it as a read,
  // the kind whose footer response can be chosen.
  auto read = Block(0xD4, {1});
  read->FooterResponse = 0x10;  // NAK
  s.Module1.BRABlocks = {Block(0xD6, {1}), read};
  Open();
  auto* footer = Find<QComboBox>("PopFooterResponse");
  EXPECT_FALSE(footer->isEnabled());
  Find<QScrollBar>("ScrollOverFrame")->setValue(1);
  EXPECT_TRUE(footer->isEnabled());
  EXPECT_EQ(footer->currentText(), "NAK");
  // Moving between blocks makes the page set the popup itself. If that counted as a user's choice,
  // the response of one block would be written into another and the edit flag raised, which the
  // checks below rule out.
  Find<QScrollBar>("ScrollOverFrame")->setValue(0);
  EXPECT_EQ(footer->currentText(), "None");
  EXPECT_EQ(view->BraShown().BRABlocks[0]->FooterResponse, 0x00);
  EXPECT_EQ(view->BraShown().BRABlocks[1]->FooterResponse, 0x10);
  EXPECT_EQ(view->flgBlocksWereEdited, 0);
  // The user's choice on the read block is stored.
  Find<QScrollBar>("ScrollOverFrame")->setValue(1);
  // Made outside a block change, this counts as the user's choice: row 3 stores 0x18 and marks the
  // blocks as edited.
  footer->setCurrentIndex(3);
  EXPECT_EQ(view->BraShown().BRABlocks[1]->FooterResponse, 0x18);
  EXPECT_EQ(view->flgBlocksWereEdited, 1);
}

TEST_F(BraPageWindowTest, RegenerateWritesTheEditedBlocksWhereTheScriptNamesThem) {
  OpenWithTwoRows();
  Choose(0);
  Find<QCheckBox>("CB_CorruptHeaderCRC")->setChecked(true);
  BRABlock& block = *view->BraShown().BRABlocks[0];
  // The check box inverts all eight bits of the right CRC, so a value of 0x3C would become 0xC3
  // and can never match by chance.
  EXPECT_EQ(block.HeaderCRC, GetCRC(block.Header) ^ 0xFF);
  EXPECT_EQ(Find<QLabel>("L_HeaderCRC")->text().left(7), "(Err)0x");
  EXPECT_EQ(view->flgBlocksWereEdited, 1);

  Find<QPushButton>("B_Regenerate")->click();
  // The name is the packet file's stem, a dash, the stream's A0 and the extension .bra, in the
  // packet file's folder.
  const std::filesystem::path written = BraImagePath(twelve.string(), "A0");
  EXPECT_EQ(written, home() / "twelve_blocks-A0.bra");
  ASSERT_TRUE(std::filesystem::exists(written));
  // A successful write clears the flag that triggers the question about unsaved edits.
  EXPECT_EQ(view->flgBlocksWereEdited, 0);
  EXPECT_TRUE(answers_.messages.empty());

  // The engine's bit image of the edited blocks over the stream's slot pattern.
  Module1Module reference = view->BraShown();
  // BuildChannel() marks the stream's slots in this array of 48 x 2 = 96 entries, so it must be
  // sized and zeroed first.
  reference.iFrameBits.assign(96, 0);
  s.Module1.Streams[0]->DataStream[0]->BuildChannel(reference.iFrameBits, 2, 48);
  std::string image;
  ASSERT_EQ(BuildBRAImage(reference, image), FileResult::kOk);
  EXPECT_EQ(ReadBytes(written), image);
  // One byte per slot and one frame per block: 12 x 48 x 2 = 1152 bytes.
  EXPECT_EQ(image.size(), 12u * 48u * 2u);
}

TEST_F(BraPageWindowTest, ATargetThatCannotBeWrittenShowsTheFailure) {
  OpenWithTwoRows();
  Choose(0);
  Find<QCheckBox>("CB_CorruptDataCRC")->setChecked(true);
  // A folder in the place of the bit image: the file cannot replace it.
  const std::filesystem::path target = home() / "twelve_blocks-A0.bra";
  std::filesystem::create_directory(target);
  Find<QPushButton>("B_Regenerate")->click();
  ASSERT_EQ(answers_.messages.size(), 1u);
  EXPECT_EQ(answers_.messages[0].toStdString(), FileUnavailableText(target));
  EXPECT_TRUE(std::filesystem::is_directory(target));
  // After a failed write the edits still count as unsaved, so they are not dropped silently later.
  EXPECT_EQ(view->flgBlocksWereEdited, 1);
}

TEST_F(BraPageWindowTest, UnsavedEditsAreNotLostWithoutAQuestion) {
  OpenWithTwoRows();
  Choose(0);
  Find<QCheckBox>("CB_CorruptHeaderCRC")->setChecked(true);

  // Another transaction, Cancel: the choice is taken back and nothing is built.
  steps.clear();
  answers_.answer = UserDialogs::SaveChoice::Cancel;
  Find<QComboBox>("PopBRATransaction")->setCurrentIndex(1);
  WaitForBuild();
  // Exactly one question: putting the popup back to row 0 must not be taken for another choice and
  // ask again.
  EXPECT_EQ(answers_.questions.size(), 1u);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(Find<QComboBox>("PopBRATransaction")->currentIndex(), 0);
  EXPECT_EQ(view->BraShown().BRABlocks.size(), 12u);

  // Closing, Cancel: the window stays.
  EXPECT_FALSE(view->close());
  FlushDeletes();
  ASSERT_FALSE(view.isNull());
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(answers_.questions.size(), 2u);
  EXPECT_EQ(s.Window1.flgScriptViewOpen, 1);

  // Closing, Save: the bit image is written and the window goes.
  answers_.answer = UserDialogs::SaveChoice::Save;
  EXPECT_TRUE(view->close());
  FlushDeletes();
  EXPECT_TRUE(view.isNull());
  EXPECT_TRUE(std::filesystem::exists(home() / "twelve_blocks-A0.bra"));
  // The session's flag follows the window: it stayed 1 through the refused close and drops to 0
  // only now.
  EXPECT_EQ(s.Window1.flgScriptViewOpen, 0);
}

TEST_F(BraPageWindowTest, DontSaveDropsTheEditsAndBuilds) {
  OpenWithTwoRows();
  Choose(0);
  Find<QCheckBox>("CB_CorruptHeaderCRC")->setChecked(true);
  answers_.answer = UserDialogs::SaveChoice::DontSave;
  steps.clear();
  // Row 1 has no packet file, so the new build ends without blocks. That shows the edited ones
  // were dropped and not just left in place.
  Choose(1);
  EXPECT_EQ(answers_.questions.size(), 1u);
  EXPECT_EQ(steps.front(), "StartProcess");
  EXPECT_FALSE(std::filesystem::exists(home() / "twelve_blocks-A0.bra"));
  EXPECT_TRUE(view->BraShown().BRABlocks.empty());  // the edited blocks are gone
  EXPECT_EQ(view->flgBlocksWereEdited, 0);

  Choose(0);  // no edits now: no question
  EXPECT_EQ(answers_.questions.size(), 1u);
  EXPECT_EQ(view->BraShown().BRABlocks.size(), 12u);
}

TEST_F(BraPageWindowTest, ClosingDuringTheFinishedPauseStopsTheBuild) {
  OpenWithTwoRows();
  // The job pauses after its blocks are built. An hour holds it there for the whole test, so a
  // close that waited for the pause to run out would hang.
  view->SetBraFinishedPause(std::chrono::hours(1));
  Find<QComboBox>("PopBRATransaction")->setCurrentIndex(0);
  // WaitForBuild() is no use here because the build does not end by itself. The loop pumps events
  // until BuildBlocks is posted, and the round limit keeps a stuck build from blocking the test
  // forever.
  for (int round = 0; round < 20000 && std::find(steps.begin(), steps.end(), "BuildBlocks") == steps.end(); ++round)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_EQ(steps.back(), "BuildBlocks");
  EXPECT_TRUE(view->IsBuildingBraBlocks());
  // The blocks reach the page before the pause, although the build still counts as running.
  EXPECT_EQ(view->BraShown().BRABlocks.size(), 12u);
  EXPECT_TRUE(view->close());  // returns once the job has ended
  FlushDeletes();
  EXPECT_TRUE(view.isNull());
}

TEST_F(BraPageWindowTest, WheelAndScrollBarMoveThePicture) {
  OpenWithTwoRows();
  // The window at its design size, whatever room the screen gave it when it opened.
  view->resize(view->width(), ScriptView::kDesignHeight + view->menuBar()->height());
  QCoreApplication::processEvents();
  Choose(0);
  auto* frameScroll = Find<QScrollBar>("ScrollFrame");
  frameScroll->setValue(40);
  // YScroll is the top edge of the picture relative to the canvas, so it is the negative of the
  // scroll bar's value.
  EXPECT_EQ(view->YScroll, -40);
  // From -40 a move of 100 would end at 60; it is held at 0 so that no gap opens above the
  // picture. The scroll bar has to follow.
  EXPECT_FALSE(view->C_FramePicture_MouseWheel(100));
  EXPECT_EQ(view->YScroll, 0);
  EXPECT_EQ(frameScroll->value(), 0);
  view->C_FramePicture_MouseWheel(-10000);
  // The lower limit is canvas minus picture, 707 - 836 = -129, where the picture's last line meets
  // the bottom of the canvas.
  EXPECT_EQ(view->YScroll, 707 - 836);
  EXPECT_EQ(frameScroll->value(), 129);

  // A taller window: the layers are drawn again for the canvas and the picture is back at the top.
  view->resize(view->width(), view->height() + 200);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->YScroll, 0);
  EXPECT_EQ(view->flgFrameScrollable, 0);
  EXPECT_EQ(view->pFrame.size(), QSize(350, 836));
  // Redrawing after a resize must keep the blocks and the block being shown.
  EXPECT_EQ(Find<QLabel>("L_BlockCounter")->text(), "Block 1 / 12");
}

}  // namespace
}  // namespace corvalis
