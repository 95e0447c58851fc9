/*
 * Shows three parser options as check boxes and writes each change straight into the shared parser
 * state. The constructor builds the boxes from the table, fills them from the state and only then
 * connects them, so filling them writes nothing back. After that, data flows only from box to
 * state: an option changed elsewhere does not show until a new window is opened.
 */
#include "gui/capture/parser_options_window.h"

#include <QCheckBox>

#include "core/capture/parser_state.h"

namespace corvalis {

namespace {

using K = ControlKind;
constexpr unsigned kLT = lock::kLeft | lock::kTop;
constexpr ControlFont kSystem{};
constexpr int kControlFontPixels = 11;

const ControlRecord kControls[] = {
    {"CB_ParityCheck", K::CheckBox, "", -1, 27, 20, 553, 20, kLT,
     "Compute Parity based on captured bit values.  Parity is anyway verified by the hardware itself", kSystem},
    {"CB_DynSyncCheck", K::CheckBox, "", -1, 27, 52, 553, 20, kLT,
     "Compute Dynamic Sync validity based on control word values.", kSystem},
    {"CB_ExtractCW", K::CheckBox, "", -1, 27, 84, 553, 20, kLT, "Extract Control Word from frame content.", kSystem},
};

}  // namespace

std::span<const ControlRecord> ParserOptionsControls() { return kControls; }

ParserOptionsWindow::ParserOptionsWindow(ZelParserState& state, QWidget* parser)
    : QWidget(parser, Qt::Window), state_(state) {
  setObjectName(QStringLiteral("ParserOptions"));
  // The window frees itself on closing, so it has to be created with new, and a plain pointer kept
  // to it dangles afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Analyzer Options"));
  QFont font = this->font();
  font.setPixelSize(kControlFontPixels);
  setFont(font);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
  resize(kParserOptionsWidth, kParserOptionsHeight);
  controls_ = new ControlTable(this, QSize(kParserOptionsWidth, kParserOptionsHeight));
  controls_->CreateAll(kControls);
  Event_Open();

  const auto bind = [this](const char* name, int64_t ZelParserState::*option) {
    auto* box = controls_->Get<QCheckBox>(QString::fromUtf8(name));
    // Captures the member pointer by value because bind's parameters are gone by the time a box is
    // toggled.
    connect(box, &QCheckBox::toggled, this, [this, option](bool ticked) { state_.*option = ticked ? 1 : 0; });
  };
  bind("CB_ParityCheck", &ZelParserState::flgCheckParity);
  bind("CB_DynSyncCheck", &ZelParserState::flgCheckDynSync);
  bind("CB_ExtractCW", &ZelParserState::flgExtractCW);
}

void ParserOptionsWindow::Event_Open() {
  // An option that holds 2 shows as clear and keeps its 2 until the user toggles the box.
  controls_->Get<QCheckBox>(QStringLiteral("CB_ParityCheck"))->setChecked(state_.flgCheckParity == 1);
  controls_->Get<QCheckBox>(QStringLiteral("CB_DynSyncCheck"))->setChecked(state_.flgCheckDynSync == 1);
  controls_->Get<QCheckBox>(QStringLiteral("CB_ExtractCW"))->setChecked(state_.flgExtractCW == 1);
}

}  // namespace corvalis
