// The "Analyzer Options" window (ParserOptions): three check boxes that switch the parser options of
// the capture parser window. Each box shows its option as it is when the window opens (ticked when
// the option is exactly 1) and writes 1 or 0 into the option at once when the user ticks or clears
// it. The window is not modal, saves nothing, and closes with the capture parser.
#pragma once

#include <QWidget>
#include <span>

#include "gui/layout/control_table.h"

namespace corvalis {

struct ZelParserState;

inline constexpr int kParserOptionsWidth = 600;
inline constexpr int kParserOptionsHeight = 124;

// The check boxes, in tab order.
std::span<const ControlRecord> ParserOptionsControls();

class ParserOptionsWindow : public QWidget {
  Q_OBJECT

 public:
  // `state`: the parser state whose options the boxes show and write; it must outlive the window
  // (the parser closes this window before its state goes). `parser`: the capture parser window.
  ParserOptionsWindow(ZelParserState& state, QWidget* parser);

  ControlTable& Controls() { return *controls_; }

 private:
  void Event_Open();

  ZelParserState& state_;
  ControlTable* controls_ = nullptr;
};

}  // namespace corvalis
