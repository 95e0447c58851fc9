// Shared module state of the libraries and settings, and the number, text and
// frame-shape helpers that fix the program's number formats.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvalis {

// Value of "&h" followed by hexadecimal digits (stops at the first non-digit),
// or of decimal text with an optional sign after blanks (saturated on
// overflow; a negative value wraps around).
uint64_t IntegerConversion(std::string_view text);
// The hexadecimal digits at the start of `text` (none: 0); the value wraps.
uint64_t HexPrefixValue(std::string_view text);

struct StreamCollection;
struct Device;
struct BRA;
struct BRABlock;

// Colour table as 0xRRGGBB; entries 0 to 255 used.
using ColorTable = std::array<uint32_t, 257>;

struct Module1Module {
  // ---- Helpers (no state) ----
  static uint64_t Bit_Set(uint64_t value, int64_t bit, uint8_t state);
  static uint64_t Bit_Test(uint64_t value, int64_t bit);
  static std::string GetDecimalSeparator();
  static int64_t PGCD(int64_t a, int64_t b);
  static int64_t PPCM(int64_t a, int64_t b);
  static uint64_t StringValue(const std::string& text);
  static std::string CHex(int64_t n);
  static std::string CHex16(int64_t n);
  static std::string CHex32(int64_t n);
  static std::string CBin(uint32_t value, uint8_t count);
  static int64_t GetRows(int64_t code);
  static int64_t GetColumns(int64_t code);
  static int64_t GetRowCtrl(int64_t rows);
  // The boot-rows menu lists the row-control codes 0 to 23 without code 15:
  // positions 0 to 14 are codes 0 to 14, positions 15 to 22 codes 16 to 23.
  // Row-control code of menu position `position`; -1 outside the menu.
  static int64_t BootRowCode(int64_t position);
  // Menu position of row-control code `code`; -1 for code 15 and any code
  // outside 0 to 23.
  static int64_t BootRowPosition(int64_t code);

  // ---- Globals ----
  std::vector<std::shared_ptr<Device>> Devices;
  // 1 once a change to the devices that device files carry was made since
  // the library was last exported whole.
  int64_t flgDevicesWereEdited = 0;
  // Stream-library sets A to D at 0 to 3; index 4 stays empty.
  std::array<std::shared_ptr<StreamCollection>, 5> Streams;
  // 1 once a change to the sets that a stream-library file saves was made
  // since the library was last saved whole.
  int64_t flgLibraryWasEdited = 0;
  std::vector<std::shared_ptr<BRA>> BRAPacket;
  std::vector<std::shared_ptr<BRABlock>> BRABlocks;
  // Bit slots that the BRA stream owns in each frame of its repeat period.
  std::vector<uint16_t> iCapacity{0, 0};
  // Slot descriptors of the BRA stream, frame after frame over iMaxNbFrames.
  std::vector<uint32_t> iFrameBits{0, 0};
  int64_t iFrameCols = 2;
  int64_t iFrameRows = 48;
  int64_t iMaxNbFrames = 1;
  ColorTable ColorSet{};
  std::array<int64_t, 257> ColorUsed{};
  int64_t flgUseBroadcastAddress = 1;
  // Clock-gear setting; the generator settings' reset puts it back to 1.
  int64_t iClockGear = 0;
  std::vector<int64_t> iGPISlave;
  std::vector<int64_t> iGPIReg;
  std::vector<int64_t> iGPIMask;
  std::vector<std::string> strGPILabel;
  std::vector<std::string> strGPISearchValue;
  std::vector<uint8_t> iGPISearchMask;
  std::vector<uint16_t> iGPISearchValue;
  std::string strGPISearchText;
  std::vector<std::string> OpenRecentFileName;
  std::vector<std::string> OpenRecentFilePath;
  std::vector<int64_t> OpenRecentFileType;
  // Automator tags: per row the tag (column 0), its value (1), a description (2).
  std::array<std::array<std::string, 3>, 51> strAutomator{};
  // Whether closing writes the automator definition file: false while the
  // file exists but could not be read at start-up and nothing has loaded or
  // changed the definitions since, so that its content is never lost.
  bool flgAutomatorToSave = true;
  std::filesystem::path TemplateDir;
  std::filesystem::path TargetDir;
  int64_t TemplateDirItemCount = 0;
  std::string strDecimalSeparator;
  std::string strThousandSeparator;

  // Reader of the manufacturer table resource "ManID.csv"; the GUI sets it.
  std::function<std::string()> ManIDLoader;

  // Hands out the next free colour of the colour table; grey when exhausted.
  uint32_t GetSlotColor();
  // The whole text of the manufacturer table, read at most once per run.
  std::string ManID();
  // Fills ColorSet(0..255) and clears ColorUsed(24..255).
  void FillColorTable();

 private:
  bool manIDRead_ = false;
  std::string manIDText_;
};

}  // namespace corvalis
