// The control tables of the capture parser window: the window frame with the slave-status row, the
// progress controls, the search strip and the command lists (ZelParserFrame...), and the analyzer
// tab panel with its six pages (ZelParserPage...). Records come in creation order, parents first;
// coordinates are those of the window's content drawn at 1034 x 803.
#pragma once

#include <span>

#include "gui/layout/control_table.h"

namespace corvalis {

inline constexpr int kZelParserWidth = 1034;
inline constexpr int kZelParserHeight = 803;
inline constexpr int kZelParserMinimumWidth = 900;
inline constexpr int kZelParserMinimumHeight = 640;

// Text colours of the pages' labels.
inline constexpr uint32_t kParserRed = 0xEB0B16;
inline constexpr uint32_t kParserBlue = 0x0000FF;
// The slave-status ovals at creation: light grey border 2 pixels wide, white fill.
inline constexpr uint32_t kOvalBorder = 0xC0C0C0;
inline constexpr int kOvalBorderWidth = 2;
inline constexpr uint32_t kOvalFill = 0xFFFFFF;

// Pages of the two tab panels.
enum CommandPage { kPageFiltered = 0, kPageFull = 1 };
enum AnalyzerPage {
  kPageFrameContent = 0,
  kPageSlaves = 1,
  kPageDataStreams = 2,
  kPageBRABlocks = 3,
  kPageRegisters = 4,
  kPageStatistics = 5,
};

std::span<const ControlRecord> ZelParserFrameControls();
std::span<const ControlSettings> ZelParserFrameSettings();
std::span<const ControlRecord> ZelParserPageControls();
std::span<const ControlSettings> ZelParserPageSettings();

}  // namespace corvalis
