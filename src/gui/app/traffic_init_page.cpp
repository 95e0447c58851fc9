/*
 * Binds the settings controls and the stream tree of one page to the session. A change in a
 * control runs a handler that stores the value in session_.Window1 and marks the script as edited;
 * RefreshInitControls goes the other way, with signals blocked so that showing a state is no edit.
 * Changes to the connector mode, PCM clock or boot frequency also rework the event macros through
 * RefreshPcmoClock. Tree items carry the address of their record, which is looked up in
 * ChannelContent again at each use, and filling_ is raised while code writes to the tree so that
 * ParameterEdited ignores it.
 */
#include "gui/app/traffic_init_page.h"

#include <stdexcept>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "core/files/startup.h"
#include "core/files/traffic_settings.h"
#include "core/events/macro_expansion.h"
#include "core/generation/stream_list_rules.h"
#include "core/model/content.h"
#include "core/model/session.h"
#include "core/model/text.h"
#include "gui/app/whole_number_validator.h"
#include "gui/feeds/feed_selector.h"
#include "gui/layout/control_table.h"
#include "gui/shared/open_questions.h"

namespace corvalis {

namespace {

// Stored as a plain number and only compared with the records now in the list, never followed, so
// an item that outlives its record resolves to null instead of to freed memory.
constexpr int kRecordRole = Qt::UserRole;         // column 0 of a content row: the record's address
// Set on the child items by StreamListBox_ExpandRow; the same number is the child's position under
// its content row, which the menu handler relies on when it updates one child.
constexpr int kParameterRole = Qt::UserRole + 1;  // column 0 of a parameter row: its parameter index

QStringList Items(const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& item : items) list << QString::fromStdString(item);
  return list;
}

template <size_t N>
QStringList Items(const std::array<const char*, N>& items) {
  QStringList list;
  for (const char* item : items) list << QString::fromUtf8(item);
  return list;
}

// The number fields of the page and what each takes.
const std::pair<const char*, NumberField> kNumberFields[] = {{"T_SWLevel", kLevelField},
                                                             {"T_ClkLevel", kLevelField},
                                                             {"T_GPILevel", kLevelField},
                                                             {"PopBCKI", kAuxClockField},
                                                             {"PopBootFrequency", kBootFrequencyField},
                                                             {"T_FrameSyncErrors", kIntegerField},
                                                             {"ComboTrackAddress", kIntegerField},
                                                             {"ComboTrackPort", kIntegerField}};

// The value of a number field's text (0 while it holds no digit).
int64_t FieldValue(const QString& text, const NumberField& field) {
  return ReadNumberField(text.toStdString(), field).value;
}

// Names of the setting controls whose handlers a refresh must not raise.
const char* const kSettingControls[] = {
    "T_SWLevel",     "T_ClkLevel",   "T_GPILevel",       "T_FrameSyncErrors", "T_Creator",
    "T_ScriptDef",   "CB_BH_Enable", "CB_ClkZin",        "CB_BypassPLL",      "PopClkSource",
    "PopClkOutput",  "PopBCKI",      "PopBootFrequency", "PopBootRows",       "PopBootColumns",
    "PopPDMSetup",   "PopPCMClock",  "PopSampleRate",    "CB_PCMOTrack",      "ComboTrackAddress",
    "ComboTrackPort"};

}  // namespace

// The order matters: validators and menus are set up first and Connect comes last, so the initial
// selections and the two checked boxes reach no handler. They change the controls only; the
// session keeps its values and the script is not marked as edited.
TrafficInitPage::TrafficInitPage(Session& session, ControlTable& controls, Calls calls, QWidget* window)
    : QObject(window), session_(session), controls_(controls), calls_(std::move(calls)), window_(window) {
  // ShowContextMenu runs its menu through this member and takes the chosen action from the result,
  // so another callable can stand in for the on-screen menu.
  PopupMenu = ExecPopupMenu;
  list_ = controls_.Get<QTreeWidget>(QStringLiteral("StreamListBox"));
  list_->setColumnCount(3);
  list_->setHeaderHidden(true);
  list_->header()->setStretchLastSection(true);
  list_->header()->setSectionResizeMode(QHeaderView::Fixed);
  list_->setColumnWidth(0, 45);
  list_->setColumnWidth(1, 150);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // With no edit triggers a double click or key opens no editor; editing starts with the editItem
  // call in StreamListBox_CellClick, which opens column 2 of a parameter row.
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setRootIsDecorated(true);
  list_->installEventFilter(this);
  for (const char* name : {"T_SWLevel", "T_ClkLevel", "T_GPILevel", "T_FrameSyncErrors"})
    controls_.Get<QLineEdit>(QString::fromUtf8(name))->setAlignment(Qt::AlignCenter);
  // Each number field takes only what its setting holds.
  for (const auto& [name, field] : kNumberFields) {
    // The field may be a combo box or a line edit, so the type is found at run time. On a combo
    // box the validator restricts the text typed into its edit line.
    QWidget* control = controls_.Control(QString::fromUtf8(name));
    if (auto* box = qobject_cast<QComboBox*>(control))
      box->setValidator(new NumberFieldValidator(field, box));
    else
      controls_.Get<QLineEdit>(QString::fromUtf8(name))
          ->setValidator(new NumberFieldValidator(field, control));
  }
  // The handler reads the plain text, so formatting pasted here would show on screen but be lost
  // from the state.
  controls_.Get<QTextEdit>(QStringLiteral("T_ScriptDef"))->setAcceptRichText(false);
  controls_.Get<QTextEdit>(QStringLiteral("T_ScriptDef"))
      ->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The rate row stays hidden until SetUpRateRow finds a clock mode that needs it.
  for (const char* name : {"L_Clock", "PopSampleRate", "L_ClkUnit"})
    controls_.Control(QString::fromUtf8(name))->setVisible(false);
  FillMenus();
  Connect();
}

void TrafficInitPage::FillMenus() {
  // The blocker keeps this helper silent even if it runs with handlers connected: adding items to
  // an empty box selects the first one, which is itself an index change.
  auto fill = [this](const char* name, const QStringList& items, int selected) {
    auto* box = controls_.Get<QComboBox>(QString::fromUtf8(name));
    const QSignalBlocker blocker(box);
    box->addItems(items);
    box->setCurrentIndex(selected);
  };
  fill("PopClkSource", Items(ClockSourceItems()), 0);
  fill("PopClkOutput", Items(ClockOutputItems()), 0);
  // This box starts on its tenth entry (index 9); the others filled here start on their first.
  fill("PopBCKI", Items(AuxClockItems()), 9);
  fill("PopBootFrequency", Items(BootFrequencyItems()), 0);
  fill("PopBootRows", Items(BootRowItems()), 0);
  fill("PopBootColumns", Items(BootColumnItems()), 0);
  // PopPDMSetup_Change stores the index of the entry, not its text, so the altered wording of the
  // third entry does not touch the setting. The list must hold at least three entries.
  QStringList modes = Items(ConnectorModeItems());
  modes[2].replace(QStringLiteral("&&"), QStringLiteral("&"));  // shown with a single ampersand
  fill("PopPDMSetup", modes, 0);
  fill("PopPCMClock", Items(PCMClockItems()), 0);
  fill("ComboTrackAddress", Items(TrackAddressItems()), 0);
  fill("ComboTrackPort", Items(TrackPortItems()), 0);
  // An editable box completes typed text from its list by default. With an entry 12, typing 1
  // could turn into 12, and the text handlers would store the completed number instead of the
  // typed one.
  for (const char* name : {"PopBCKI", "PopBootFrequency", "ComboTrackAddress", "ComboTrackPort"})
    controls_.Get<QComboBox>(QString::fromUtf8(name))->setCompleter(nullptr);
  controls_.Get<QCheckBox>(QStringLiteral("CB_BH_Enable"))->setChecked(true);
  controls_.Get<QCheckBox>(QStringLiteral("CB_ClkZin"))->setChecked(true);
}

// Runs once, after FillMenus. Most of these signals also fire when code changes a control, which
// is why RefreshInitControls and the list-filling methods block them.
void TrafficInitPage::Connect() {
  auto field = [this](const char* name) { return controls_.Get<QLineEdit>(QString::fromUtf8(name)); };
  auto check = [this](const char* name) { return controls_.Get<QCheckBox>(QString::fromUtf8(name)); };
  auto box = [this](const char* name) { return controls_.Get<QComboBox>(QString::fromUtf8(name)); };
  connect(field("T_SWLevel"), &QLineEdit::textChanged, this, &TrafficInitPage::T_SWLevel_TextChange);
  connect(field("T_ClkLevel"), &QLineEdit::textChanged, this, &TrafficInitPage::T_ClkLevel_TextChange);
  connect(field("T_GPILevel"), &QLineEdit::textChanged, this, &TrafficInitPage::T_GPILevel_TextChange);
  connect(field("T_FrameSyncErrors"), &QLineEdit::textChanged, this,
          &TrafficInitPage::T_FrameSyncErrors_TextChange);
  connect(field("T_Creator"), &QLineEdit::textChanged, this, &TrafficInitPage::T_Creator_TextChange);
  connect(controls_.Get<QTextEdit>(QStringLiteral("T_ScriptDef")), &QTextEdit::textChanged, this,
          &TrafficInitPage::T_ScriptDef_TextChange);
  connect(check("CB_BH_Enable"), &QCheckBox::toggled, this, &TrafficInitPage::CB_BH_Enable_Action);
  connect(check("CB_ClkZin"), &QCheckBox::toggled, this, &TrafficInitPage::CB_ClkZin_Action);
  connect(check("CB_BypassPLL"), &QCheckBox::toggled, this, &TrafficInitPage::CB_BypassPLL_Action);
  connect(check("CB_PCMOTrack"), &QCheckBox::toggled, this, &TrafficInitPage::CB_PCMOTrack_Action);
  connect(box("PopClkSource"), &QComboBox::currentIndexChanged, this, &TrafficInitPage::PopClkSource_Change);
  connect(box("PopClkOutput"), &QComboBox::currentIndexChanged, this, &TrafficInitPage::PopClkOutput_Change);
  // `activated` comes only from a choice in the list (or Enter on a typed value), never from
  // each typed character, so the focus moves on only once the user has chosen.
  connect(box("PopBCKI"), &QComboBox::activated, this, &TrafficInitPage::PopBCKI_Change);
  // Typed and chosen values both arrive here and are stored at once. The handler for activated
  // stores the same text again and adds the move of the focus.
  connect(box("PopBCKI"), &QComboBox::currentTextChanged, this, &TrafficInitPage::PopBCKI_TextChanged);
  connect(box("PopBootFrequency"), &QComboBox::activated, this, &TrafficInitPage::PopBootFrequency_Change);
  connect(box("PopBootFrequency"), &QComboBox::currentTextChanged, this,
          &TrafficInitPage::PopBootFrequency_TextChanged);
  connect(box("PopBootRows"), &QComboBox::currentIndexChanged, this, &TrafficInitPage::PopBootRows_Change);
  connect(box("PopBootColumns"), &QComboBox::currentIndexChanged, this,
          &TrafficInitPage::PopBootColumns_Change);
  connect(box("PopPDMSetup"), &QComboBox::currentIndexChanged, this, &TrafficInitPage::PopPDMSetup_Change);
  connect(box("PopPCMClock"), &QComboBox::currentIndexChanged, this, &TrafficInitPage::PopPCMClock_Change);
  connect(box("PopSampleRate"), &QComboBox::currentIndexChanged, this,
          &TrafficInitPage::PopSampleRate_Change);
  connect(box("ComboTrackAddress"), &QComboBox::currentTextChanged, this,
          &TrafficInitPage::ComboTrackAddress_Change);
  connect(box("ComboTrackPort"), &QComboBox::currentTextChanged, this,
          &TrafficInitPage::ComboTrackPort_Change);
  connect(controls_.Get<QPushButton>(QStringLiteral("B_AddStream")), &QPushButton::clicked, this,
          &TrafficInitPage::B_AddStream_Action);
  connect(list_, &QTreeWidget::itemExpanded, this, &TrafficInitPage::StreamListBox_ExpandRow);
  // Parameter rows exist only while their content row is open: collapsing deletes them and
  // expanding builds them afresh from the record, so no stale values wait in a closed row.
  connect(list_, &QTreeWidget::itemCollapsed, this,
          [](QTreeWidgetItem* item) { qDeleteAll(item->takeChildren()); });
  connect(list_, &QTreeWidget::itemClicked, this, &TrafficInitPage::StreamListBox_CellClick);
  // This signal also comes from setText calls in code, so each stretch that writes parameter rows
  // raises filling_ first.
  connect(list_, &QTreeWidget::itemChanged, this, &TrafficInitPage::ParameterEdited);
  connect(list_, &QWidget::customContextMenuRequested, this, &TrafficInitPage::ShowContextMenu);
}

// Called by the handlers after they have changed the state. The refresh and show methods leave it
// out, because displaying a loaded script must not count as a change to it.
void TrafficInitPage::Edited() {
  session_.Window1.flgScriptWasEdited = 1;
}

// Leaves the focus where it is when the target is not on screen, for example while the main window
// is still hidden during loading.
void TrafficInitPage::MoveFocus(const char* field) {
  if (QWidget* widget = controls_.Control(QString::fromUtf8(field)); widget != nullptr && widget->isVisible())
    widget->setFocus();
}

// ---- Settings ----

void TrafficInitPage::T_SWLevel_TextChange() {
  session_.Window1.iSWLevel =
      FieldValue(controls_.Get<QLineEdit>(QStringLiteral("T_SWLevel"))->text(), kLevelField);
  Edited();
}

void TrafficInitPage::T_ClkLevel_TextChange() {
  session_.Window1.iExtClockLevel =
      FieldValue(controls_.Get<QLineEdit>(QStringLiteral("T_ClkLevel"))->text(), kLevelField);
  Edited();
}

void TrafficInitPage::T_GPILevel_TextChange() {
  session_.Window1.iGPILevel =
      FieldValue(controls_.Get<QLineEdit>(QStringLiteral("T_GPILevel"))->text(), kLevelField);
  Edited();
}

void TrafficInitPage::T_FrameSyncErrors_TextChange() {
  session_.Window1.iNbrOfIgnoredSyncLoss =
      FieldValue(controls_.Get<QLineEdit>(QStringLiteral("T_FrameSyncErrors"))->text(), kIntegerField);
  Edited();
}

void TrafficInitPage::T_Creator_TextChange() {
  session_.Window1.strCreator = controls_.Get<QLineEdit>(QStringLiteral("T_Creator"))->text().toStdString();
  Edited();
}

// The state holds the description as separate lines; RefreshInitControls joins them again with
// newlines.
void TrafficInitPage::T_ScriptDef_TextChange() {
  session_.Window1.strScriptDefArray = ScriptDefinitionLines(
      controls_.Get<QTextEdit>(QStringLiteral("T_ScriptDef"))->toPlainText().toStdString());
  Edited();
}

void TrafficInitPage::CB_BH_Enable_Action() {
  session_.Window1.iBusHold = controls_.Get<QCheckBox>(QStringLiteral("CB_BH_Enable"))->isChecked() ? 1 : 0;
  Edited();
}

void TrafficInitPage::CB_ClkZin_Action() {
  session_.Window1.iClkZin = controls_.Get<QCheckBox>(QStringLiteral("CB_ClkZin"))->isChecked() ? 1 : 0;
  Edited();
}

void TrafficInitPage::CB_BypassPLL_Action() {
  session_.Window1.iPllBypass = controls_.Get<QCheckBox>(QStringLiteral("CB_BypassPLL"))->isChecked() ? 1 : 0;
  Edited();
}

// The list position itself is the stored setting, so reordering the items of this box would change
// the meaning of stored values. The same holds for the other boxes that store currentIndex.
void TrafficInitPage::PopClkSource_Change() {
  session_.Window1.iClockSource = controls_.Get<QComboBox>(QStringLiteral("PopClkSource"))->currentIndex();
  Edited();
  MoveFocus("T_ClkLevel");
}

void TrafficInitPage::PopClkOutput_Change() {
  session_.Window1.iClockOutput =
      static_cast<uint8_t>(controls_.Get<QComboBox>(QStringLiteral("PopClkOutput"))->currentIndex());
  Edited();
  MoveFocus("T_ClkLevel");
}

void TrafficInitPage::StoreAuxFreq() {
  // The field takes no value beyond 32 bits.
  session_.Window1.iAuxFreq = static_cast<uint32_t>(
      FieldValue(controls_.Get<QComboBox>(QStringLiteral("PopBCKI"))->currentText(), kAuxClockField));
  Edited();
}

void TrafficInitPage::StoreBootFrequency() {
  session_.Window1.iBootFrequency = FieldValue(
      controls_.Get<QComboBox>(QStringLiteral("PopBootFrequency"))->currentText(), kBootFrequencyField);
  Edited();
}

void TrafficInitPage::PopBCKI_Change() {
  StoreAuxFreq();
  MoveFocus("T_GPILevel");
}

void TrafficInitPage::PopBCKI_TextChanged() {
  StoreAuxFreq();
}

void TrafficInitPage::PopBootFrequency_Change() {
  StoreBootFrequency();
  MoveFocus("T_FrameSyncErrors");
}

void TrafficInitPage::PopBootFrequency_TextChanged() {
  StoreBootFrequency();
  // Unlike the auxiliary clock, the boot frequency also reworks the event macros, at each change
  // of the text. A choice from the list changes the text too and so passes through here;
  // PopBootFrequency_Change therefore does not repeat the call.
  RefreshPcmoClock();
}

void TrafficInitPage::PopBootRows_Change() {
  session_.Window1.iBootRows = controls_.Get<QComboBox>(QStringLiteral("PopBootRows"))->currentIndex();
  Edited();
  MoveFocus("T_FrameSyncErrors");
}

void TrafficInitPage::PopBootColumns_Change() {
  session_.Window1.iBootCols = controls_.Get<QComboBox>(QStringLiteral("PopBootColumns"))->currentIndex();
  Edited();
  MoveFocus("T_FrameSyncErrors");
}

// The mode is stored first because ApplyConnectorMode reads it from the state. The port rows are
// then rewritten, the macros recomputed, and the errors looked for last, on the finished events.
void TrafficInitPage::PopPDMSetup_Change() {
  session_.Window1.iPDMSetup = controls_.Get<QComboBox>(QStringLiteral("PopPDMSetup"))->currentIndex();
  Edited();
  MoveFocus("T_GPILevel");
  ApplyConnectorMode(true);
  RefreshPcmoClock();
  if (calls_.SpotErrors) calls_.SpotErrors();
}

// Brings the page in line with iPDMSetup. With rewriteRows true, as after a choice by the user,
// the free function of the same name applies the mode to the messages; with false, as after a
// load, ConnectorModeForm supplies the form and the records keep what was read. Collapsing the
// list also drops its parameter rows, so none can show values from before the change.
void TrafficInitPage::ApplyConnectorMode(bool rewriteRows) {
  const int64_t mode = session_.Window1.iPDMSetup;
  // The whole list ends collapsed.
  for (int i = 0; i < list_->topLevelItemCount(); ++i) list_->topLevelItem(i)->setExpanded(false);
  MessagesModule& messages = session_.Messages;
  // The namespace is spelled out because the member of the same name would hide the free function
  // here.
  const std::optional<PortRowForm> form =
      rewriteRows ? corvalis::ApplyConnectorMode(messages, mode) : ConnectorModeForm(messages, mode);
  auto show = [this](const char* name, bool visible) {
    controls_.Control(QString::fromUtf8(name))->setVisible(visible);
  };
  auto enable = [this](const char* name, bool enabled) {
    controls_.Control(QString::fromUtf8(name))->setEnabled(enabled);
  };
  // Mode 0 hides the bit clock and rate controls. Modes 1 to 3 show the bit clock greyed out and
  // hide the rate row; modes 4 and 5 enable the bit clock and let SetUpRateRow decide about the
  // rate row. Another value, say 7, leaves these controls as they were.
  if (mode == 0) {
    for (const char* name : {"L_BitClkRef", "PopPCMClock", "L_Clock", "PopSampleRate", "L_ClkUnit"})
      show(name, false);
  } else if (mode >= 1 && mode <= 3) {
    show("L_BitClkRef", true);
    show("PopPCMClock", true);
    enable("L_BitClkRef", false);
    enable("PopPCMClock", false);
    for (const char* name : {"L_Clock", "PopSampleRate", "L_ClkUnit"}) show(name, false);
  } else if (mode >= 4 && mode <= 5) {
    show("L_BitClkRef", true);
    show("PopPCMClock", true);
    enable("L_BitClkRef", true);
    enable("PopPCMClock", true);
    SetUpRateRow();
  }
  // Without a form the first two rows keep their indicator, selection and text.
  if (!form) return;
  // Row 0 takes the input form and row 1 the output form; the count check covers a list with fewer
  // than two rows.
  for (int r = 0; r < 2 && r < list_->topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = list_->topLevelItem(r);
    const bool folder = r == 0 ? form->inputFolder : form->outputFolder;
    // The policy is more than a matter of looks: StreamListBox_ExpandRow reads it and gives a row
    // without indicator no parameter rows.
    item->setChildIndicatorPolicy(folder ? QTreeWidgetItem::ShowIndicator
                                         : QTreeWidgetItem::DontShowIndicator);
    if (form->deselect) item->setSelected(false);
    ShowContent(item);
  }
}

// The blocker is needed because the first item added to an empty box becomes the current one.
// PopSampleRate_Change would then store position 0 over the setting that SetUpRateRow reads right
// after this call.
void TrafficInitPage::SetSampleRateList() {
  auto* rates = controls_.Get<QComboBox>(QStringLiteral("PopSampleRate"));
  const QSignalBlocker blocker(rates);
  rates->clear();
  rates->addItems(Items(kPCMSampleRateItems));
}

// Blocks signals for the same reason as SetSampleRateList, here to protect iPCMClockDiv.
void TrafficInitPage::SetDividerList() {
  auto* rates = controls_.Get<QComboBox>(QStringLiteral("PopSampleRate"));
  const QSignalBlocker blocker(rates);
  rates->clear();
  rates->addItems(Items(kPCMDividerItems));
}

// One combo box serves two settings, chosen by iPCMClockMode: the sample rate in mode 1 and the
// clock divider in mode 2, while mode 0 hides the row. In mode 2 with iPCMClockDiv at 3, the label
// reads "MCLK Divider", the unit is hidden and the entry at index 3 is selected if the list has
// one.
void TrafficInitPage::SetUpRateRow() {
  GeneratorSettings& w = session_.Window1;
  auto* label = controls_.Get<QLabel>(QStringLiteral("L_Clock"));
  auto* rates = controls_.Get<QComboBox>(QStringLiteral("PopSampleRate"));
  QWidget* unit = controls_.Control(QStringLiteral("L_ClkUnit"));
  if (w.iPCMClockMode == 0) {
    label->setVisible(false);
    rates->setVisible(false);
    unit->setVisible(false);
  } else if (w.iPCMClockMode == 1 || w.iPCMClockMode == 2) {
    const bool sampleRates = w.iPCMClockMode == 1;
    label->setVisible(true);
    rates->setVisible(true);
    unit->setVisible(sampleRates);
    label->setText(sampleRates ? QStringLiteral("Sample Rate") : QStringLiteral("MCLK Divider"));
    if (sampleRates)
      SetSampleRateList();
    else
      SetDividerList();
    const int64_t position = sampleRates ? w.iPCMSampleRate : w.iPCMClockDiv;
    const QSignalBlocker blocker(rates);
    // A position outside the list (from a file) shows no entry and changes no setting.
    rates->setCurrentIndex(position >= 0 && position < rates->count() ? static_cast<int>(position) : -1);
    // The value derived from the restored entry follows it.
    DerivePCMClockValues(w);
  }
}

// The mode must be stored before SetUpRateRow reads it, and the rate values it derives must be in
// place before RefreshPcmoClock recomputes the macros.
void TrafficInitPage::PopPCMClock_Change() {
  session_.Window1.iPCMClockMode = controls_.Get<QComboBox>(QStringLiteral("PopPCMClock"))->currentIndex();
  Edited();
  MoveFocus("T_GPILevel");
  SetUpRateRow();
  RefreshPcmoClock();
}

void TrafficInitPage::PopSampleRate_Change() {
  GeneratorSettings& w = session_.Window1;
  auto* rates = controls_.Get<QComboBox>(QStringLiteral("PopSampleRate"));
  const int position = rates->currentIndex();
  if (position < 0) return;  // emptying the list selects nothing
  // Both the position and the value read from its text are stored: the position restores the
  // selection later, the value is the derived number. The current clock mode decides which pair is
  // written, so the list must match that mode.
  if (w.iPCMClockMode == 1) {
    w.iPCMSampleRate = position;
    w.iPCMFreq = PCMFreqOfRateText(rates->currentText().toStdString());
  } else if (w.iPCMClockMode == 2) {
    w.iPCMClockDiv = position;
    w.iPCMDivider = PCMDividerOfText(rates->currentText().toStdString());
  }
  Edited();
  MoveFocus("T_GPILevel");
  RefreshPcmoClock();
}

void TrafficInitPage::ApplyTracking() {
  const bool on = session_.Window1.flgPxMOTrack == 1;
  controls_.Control(QStringLiteral("ComboTrackAddress"))->setEnabled(on);
  controls_.Control(QStringLiteral("ComboTrackPort"))->setEnabled(on);
}

// Switching on takes the address and port from what the boxes show at that moment. Switching off
// clears only the flag; the address and port stay in the state, and RefreshInitControls still
// shows them.
void TrafficInitPage::CB_PCMOTrack_Action() {
  GeneratorSettings& w = session_.Window1;
  if (controls_.Get<QCheckBox>(QStringLiteral("CB_PCMOTrack"))->isChecked()) {
    w.flgPxMOTrack = 1;
    w.iTrackAddress = FieldValue(controls_.Get<QComboBox>(QStringLiteral("ComboTrackAddress"))->currentText(),
                                 kIntegerField);
    w.iTrackPort =
        FieldValue(controls_.Get<QComboBox>(QStringLiteral("ComboTrackPort"))->currentText(), kIntegerField);
  } else {
    w.flgPxMOTrack = 0;
  }
  ApplyTracking();
  Edited();
}

void TrafficInitPage::ComboTrackAddress_Change() {
  session_.Window1.iTrackAddress =
      FieldValue(controls_.Get<QComboBox>(QStringLiteral("ComboTrackAddress"))->currentText(), kIntegerField);
  Edited();
}

void TrafficInitPage::ComboTrackPort_Change() {
  session_.Window1.iTrackPort =
      FieldValue(controls_.Get<QComboBox>(QStringLiteral("ComboTrackPort"))->currentText(), kIntegerField);
  Edited();
}

// Recomputes the macro parameters of the whole event list after a clock, mode or boot change.
// UpdateEventList runs before the loop and EventListRefresh after it, so the latter sees the
// finished parameters. An event that throws out_of_range is passed over and the loop goes on with
// the next.
void TrafficInitPage::RefreshPcmoClock() {
  if (calls_.UpdateEventList) calls_.UpdateEventList();
  for (int64_t index = 0; index < static_cast<int64_t>(session_.Messages.EventList.size()); ++index) {
    // An event read with fewer sub-frames than its macro writes keeps what it holds.
    try {
      SetMacroParameters(session_, index);
    } catch (const std::out_of_range&) {
    }
  }
  if (calls_.EventListRefresh) calls_.EventListRefresh();
}

void TrafficInitPage::RefreshInitControls() {
  const Window1State& w = session_.Window1;
  // The number texts need some separator, so a point stands in while the session has none.
  const std::string separator =
      session_.Module1.strDecimalSeparator.empty() ? "." : session_.Module1.strDecimalSeparator;
  // Held in a list so that the signals of these controls stay blocked through all the assignments
  // below, whatever order they run in; each blocker restores its control when it is destroyed.
  std::vector<std::unique_ptr<QSignalBlocker>> blockers;
  for (const char* name : kSettingControls)
    blockers.push_back(std::make_unique<QSignalBlocker>(controls_.Control(QString::fromUtf8(name))));
  auto text = [this](const char* name, const std::string& value) {
    controls_.Get<QLineEdit>(QString::fromUtf8(name))->setText(QString::fromStdString(value));
  };
  auto check = [this](const char* name, bool on) {
    controls_.Get<QCheckBox>(QString::fromUtf8(name))->setChecked(on);
  };
  // A position outside the list, such as 7 in a box of six entries, clears the selection and
  // leaves the stored setting as it is.
  auto select = [this](const char* name, int64_t position) {
    auto* box = controls_.Get<QComboBox>(QString::fromUtf8(name));
    box->setCurrentIndex(position >= 0 && position < box->count() ? static_cast<int>(position) : -1);
  };
  // Selecting a matching entry first keeps the index in step with the text. Setting the text
  // afterwards lets a value that is not in the list appear as well; the handlers of these boxes
  // read the text, not the index.
  auto editText = [this](const char* name, const std::string& value) {
    auto* box = controls_.Get<QComboBox>(QString::fromUtf8(name));
    const QString shown = QString::fromStdString(value);
    const int found = box->findText(shown);
    if (found >= 0) box->setCurrentIndex(found);
    box->setEditText(shown);
  };
  text("T_SWLevel", NumberFieldText(w.iSWLevel, kLevelField, separator));
  text("T_GPILevel", NumberFieldText(w.iGPILevel, kLevelField, separator));
  text("T_ClkLevel", NumberFieldText(w.iExtClockLevel, kLevelField, separator));
  check("CB_BH_Enable", w.iBusHold == 1);
  check("CB_BypassPLL", w.iPllBypass == 1);
  check("CB_ClkZin", w.iClkZin == 1);
  select("PopClkSource", w.iClockSource);
  editText("PopBootFrequency", NumberFieldText(w.iBootFrequency, kBootFrequencyField, separator));
  select("PopBootColumns", w.iBootCols);
  select("PopBootRows", w.iBootRows);
  select("PopPDMSetup", w.iPDMSetup);
  select("PopPCMClock", w.iPCMClockMode);
  editText("PopBCKI", NumberFieldText(w.iAuxFreq, kAuxClockField, separator));
  text("T_FrameSyncErrors", std::to_string(w.iNbrOfIgnoredSyncLoss));
  select("PopClkOutput", w.iClockOutput);
  // A tracked slave or port typed outside the lists shows as the number it is.
  editText("ComboTrackAddress", std::to_string(w.iTrackAddress));
  editText("ComboTrackPort", std::to_string(w.iTrackPort));
  check("CB_PCMOTrack", w.flgPxMOTrack == 1);
  // The description as the state holds it (a loaded file's, or the one typed before).
  text("T_Creator", w.strCreator);
  // Newlines go between the lines, not after the last: the lines "a" and "b" give "a\nb", and an
  // empty array gives empty text.
  std::string description;
  for (size_t i = 0; i < w.strScriptDefArray.size(); ++i)
    description += (i ? "\n" : "") + w.strScriptDefArray[i];
  controls_.Get<QTextEdit>(QStringLiteral("T_ScriptDef"))->setPlainText(QString::fromStdString(description));
  // The blockers have to last until the description is set, because setPlainText would otherwise
  // run T_ScriptDef_TextChange and mark the script as edited.
  blockers.clear();

  // What the settings mean for the page; nothing here is an edit. The events keep what they hold: a
  // load shows the frames and port rows it read, so that a save writes them back as read.
  ApplyConnectorMode(false);
  ApplyTracking();
  if (calls_.SpotErrors) calls_.SpotErrors();
}

// ---- Stream list ----

int64_t TrafficInitPage::IndexOf(const Content* row) const {
  // Compares addresses without reading through row, so the address of a removed record can be
  // looked up too. The result is -1 when the list does not hold it.
  const auto& rows = session_.Messages.ChannelContent;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].get() == row) return static_cast<int64_t>(i);
  return -1;
}

// Accepts a content row or one of its parameter rows; the address sits on the content row, so a
// parameter row goes through its parent. The shared pointer keeps the record alive for the caller.
// Null means no item, or a record no longer in the list.
std::shared_ptr<Content> TrafficInitPage::RecordOf(const QTreeWidgetItem* item) const {
  if (item == nullptr) return nullptr;
  const QTreeWidgetItem* top = item->parent() != nullptr ? item->parent() : item;
  const auto* address = reinterpret_cast<const Content*>(top->data(0, kRecordRole).value<quintptr>());
  const int64_t index = IndexOf(address);
  if (index < 0) return nullptr;
  return session_.Messages.ChannelContent[static_cast<size_t>(index)];
}

// Finds the item of a record, or null. Later steps keep the record rather than the item, because
// rebuilding the tree deletes its items.
QTreeWidgetItem* TrafficInitPage::ContentItem(const Content* row) const {
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (reinterpret_cast<const Content*>(item->data(0, kRecordRole).value<quintptr>()) == row) return item;
  }
  return nullptr;
}

// The index must be a valid position in ChannelContent. The item is appended at the bottom of the
// tree, so rows have to be added in list order.
QTreeWidgetItem* TrafficInitPage::AddContentRow(int64_t index) {
  const Content* row = session_.Messages.ChannelContent[static_cast<size_t>(index)].get();
  filling_ = true;
  auto* item = new QTreeWidgetItem(list_);
  item->setText(0, QString::number(index));
  item->setData(0, kRecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(row)));
  QFont bold = item->font(1);
  bold.setBold(true);
  item->setFont(1, bold);
  // New items start as folders. ApplyConnectorMode gives rows 0 and 1 their final form, so it has
  // to run after the list has been rebuilt.
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  // filling_ is a plain flag, not a counter, and ShowContent lowers it on return; it is therefore
  // called after this stretch rather than inside it.
  filling_ = false;
  ShowContent(item);
  return item;
}

void TrafficInitPage::ShowContent(QTreeWidgetItem* item) {
  const std::shared_ptr<Content> row = RecordOf(item);
  if (row == nullptr) return;
  filling_ = true;
  item->setText(1, QString::fromStdString(row->Name));
  item->setText(2, QString::fromStdString(row->Summary()));
  filling_ = false;
}

void TrafficInitPage::ShowStreamList() {
  filling_ = true;
  list_->clear();
  filling_ = false;
  for (size_t i = 0; i < session_.Messages.ChannelContent.size(); ++i) AddContentRow(static_cast<int64_t>(i));
  CloseFeedSelectorOfRemovedRow();
}

void TrafficInitPage::CloseFeedSelectorOfRemovedRow() {
  // The channel feed selector works on its row: a list that no longer holds the row (another list
  // loaded, a new list, the row deleted) takes the selector with it, as a replaced library takes its
  // editor. Its Finish would have nothing to write into.
  if (feedSelector_ != nullptr && IndexOf(feedSelector_->Row().get()) < 0) feedSelector_->close();
}

void TrafficInitPage::StreamListBox_ExpandRow(QTreeWidgetItem* item) {
  if (item == nullptr || item->parent() != nullptr) return;
  // Rebuild also calls this for a row that is already open; without the removal its parameter rows
  // would appear twice.
  qDeleteAll(item->takeChildren());
  if (item->childIndicatorPolicy() == QTreeWidgetItem::DontShowIndicator) {
    item->setExpanded(false);  // a plain row has no parameter rows
    return;
  }
  const std::shared_ptr<Content> row = RecordOf(item);
  if (row == nullptr) return;
  filling_ = true;
  // The count is held to the size of the parameter arrays: -1 gives no rows, and a count above
  // kParameterEntries gives kParameterEntries rows.
  const int64_t count = std::clamp<int64_t>(row->ParameterCount, 0, Content::kParameterEntries);
  for (int64_t p = 0; p < count; ++p) {
    auto* child = new QTreeWidgetItem(item);
    child->setData(0, kParameterRole, QVariant::fromValue(p));
    child->setText(1, QString::fromStdString(row->ParameterName[static_cast<size_t>(p)]));
    child->setText(2, QString::fromStdString(row->ParameterValue[static_cast<size_t>(p)]));
  }
  filling_ = false;
}

// Takes null because ContentItem returns it when the row has gone in the meantime. A closed row
// needs just its name and summary, since its parameter rows are built on expanding.
void TrafficInitPage::Rebuild(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  ShowContent(item);
  if (item->isExpanded()) StreamListBox_ExpandRow(item);
}

// Recomputes each record first and redraws its item afterwards, so that open parameter rows show
// the new values. Items whose record is gone are left as they are.
void TrafficInitPage::StreamListRefresh() {
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (const std::shared_ptr<Content> row = RecordOf(item)) RefreshStreamContent(*row, session_.Module1);
    Rebuild(item);
  }
}

void TrafficInitPage::B_AddStream_Action() {
  // The new item goes to the bottom of the tree, so the index returned here has to be that of the
  // last record for rows and numbers to agree.
  AddContentRow(F_AddStream(session_.Messages));
  Edited();
}

// Column 0 shows the position in the list, which shifts after a deletion: with row 3 of 0 to 5
// removed, the old rows 4 and 5 become 3 and 4.
void TrafficInitPage::Renumber() {
  filling_ = true;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) list_->topLevelItem(i)->setText(0, QString::number(i));
  filling_ = false;
}

bool TrafficInitPage::StreamListBox_KeyDown(int key) {
  QTreeWidgetItem* selected = list_->currentItem();
  // An item can remain current after its selection was cleared, for example by Escape; without
  // this check Delete would then remove a row that is not highlighted.
  if (selected != nullptr && !selected->isSelected()) selected = nullptr;
  // Rows 0 and 1, the input and output rows that ApplyConnectorMode formats, cannot be deleted,
  // nor can parameter rows. A record that is not found gives -1 and is refused by the same test.
  if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && selected != nullptr &&
      selected->parent() == nullptr && IndexOf(RecordOf(selected).get()) > 1)
    DeleteSelectedStream();
  if (key == Qt::Key_Escape) list_->clearSelection();
  return false;
}

void TrafficInitPage::DeleteSelectedStream() {
  QTreeWidgetItem* selected = list_->currentItem();
  if (selected == nullptr || selected->parent() != nullptr) return;
  // Position and index are taken while the record still exists, since the item could not be
  // resolved once the record is erased. If DeleteGeneratorStream refuses, the tree stays
  // untouched.
  const int position = list_->indexOfTopLevelItem(selected);
  const int64_t index = IndexOf(RecordOf(selected).get());
  if (!DeleteGeneratorStream(session_.Messages, index)) return;
  // takeTopLevelItem hands the item over to the caller, so it must be deleted here.
  delete list_->takeTopLevelItem(position);
  CloseFeedSelectorOfRemovedRow();
  Renumber();
  list_->clearSelection();
  // The row that moved up is selected: after deleting row 4 of 0 to 5, the old row 5 is now row 4.
  // Deleting the last row leaves nothing selected.
  if (position < list_->topLevelItemCount()) {
    list_->setCurrentItem(list_->topLevelItem(position));
    list_->topLevelItem(position)->setSelected(true);
  }
  Edited();
}

void TrafficInitPage::StreamListBox_CellClick(QTreeWidgetItem* item, int column) {
  if (item == nullptr || column != 2) return;
  if (item->parent() == nullptr) {
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return;
  }
  // Items are created without the editable flag, and editItem opens no editor without it, so the
  // flag is set on the click itself.
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  list_->editItem(item, 2);
}

// Applies a value typed into column 2 of a parameter row. The filling_ test keeps text written by
// the page itself from being taken for typing.
void TrafficInitPage::ParameterEdited(QTreeWidgetItem* item, int column) {
  if (filling_ || item == nullptr || item->parent() == nullptr || column != 2) return;
  const std::shared_ptr<Content> row = RecordOf(item);
  if (row == nullptr) return;
  const int64_t p = item->data(0, kParameterRole).toLongLong();
  const std::string typed = item->text(2).toStdString();
  if (!SetStreamParameter(*row, p, typed, session_.Module1, session_.Window1.iPDMSetup, StreamChoice::Typed))
    return;
  Edited();
  QTreeWidgetItem* top = item->parent();
  ShowContent(top);
  if (p == 0) {
    // The parameter rows are rebuilt once the editor has let go of the edited row.
    const Content* address = row.get();
    // The address is captured rather than the item, which may be deleted before the timer fires.
    // If the row is gone by then, ContentItem gives null and Rebuild does nothing.
    QTimer::singleShot(0, this, [this, address] { Rebuild(ContentItem(address)); });
  }
}

// The entries depend on the position of the content row, the parameter name in column 1 and the
// connector mode. The menu stays empty outside column 2.
void TrafficInitPage::StreamListBox_ConstructContextualMenu(QMenu& menu, QTreeWidgetItem* item, int column) {
  if (item == nullptr || column != 2) return;
  const std::shared_ptr<Content> row = RecordOf(item);
  if (row == nullptr) return;
  const int64_t owning = IndexOf(row.get());
  for (const StreamMenuItem& entry : StreamListMenuItems(
           session_.Module1, owning, item->text(1).toStdString(), session_.Window1.iPDMSetup)) {
    QAction* action = menu.addAction(QString::fromStdString(entry.text));
    action->setEnabled(entry.enabled);
  }
}

void TrafficInitPage::ShowContextMenu(const QPoint& pos) {
  QTreeWidgetItem* item = list_->itemAt(pos);
  const int column = list_->columnAt(pos.x());
  if (item == nullptr) return;
  list_->setCurrentItem(item);
  QMenu menu(list_);
  StreamListBox_ConstructContextualMenu(menu, item, column);
  if (menu.isEmpty() || item->parent() == nullptr) return;
  // The choice goes to the row and parameter the menu was opened for.
  const std::shared_ptr<Content> row = RecordOf(item);
  // Read before the menu opens: the tree may be rebuilt while it is up, which would delete the
  // item, so the item is not used after this point.
  const int64_t p = item->data(0, kParameterRole).toLongLong();
  StreamListBox_ContextualMenuAction(row, p, PopupMenu(menu, list_->viewport()->mapToGlobal(pos)));
}

bool TrafficInitPage::StreamListBox_ContextualMenuAction(const std::shared_ptr<Content>& row, int64_t p,
                                                         QAction* item) {
  // A null action means the menu was closed without a choice. The row is looked up again because
  // it may have left the list while the menu was open.
  if (item == nullptr || row == nullptr || IndexOf(row.get()) < 0) return true;
  const std::string text = item->text().toStdString();
  if (InStrNoCase(text, "Source Selector") > 0) {
    session_.Window1.iSelectedStream = IndexOf(row.get());
    // Channel feeds start at parameter 2, so parameter 2 gives channel 0 and parameter 5 gives
    // channel 3.
    session_.Window1.iSelectedChannel = p - 2;
    ShowFeedSelector(row, p - 2);
    return false;
  }
  if (!SetStreamParameter(*row, p, text, session_.Module1, session_.Window1.iPDMSetup, StreamChoice::Menu))
    return false;
  Edited();
  QTreeWidgetItem* top = ContentItem(row.get());
  if (top == nullptr) return false;
  // Expanding a closed row already builds its parameter rows, but an open row raises no signal, so
  // Rebuild follows to cover that case. No timer is needed as in ParameterEdited, because the
  // choice came from a menu and not from a cell editor.
  if (p == 0) {
    top->setExpanded(true);
    Rebuild(top);
  } else {
    ShowContent(top);
    if (top->isExpanded() && p < top->childCount()) {
      // Without the flag, this setText would reach ParameterEdited and apply the menu text a
      // second time as typed input.
      filling_ = true;
      top->child(static_cast<int>(p))->setText(2, QString::fromStdString(text));
      filling_ = false;
    }
  }
  return false;
}

// Keeps one selector at a time: asking for the same row and channel brings the open one to the
// front with its contents kept, while another channel replaces it.
void TrafficInitPage::ShowFeedSelector(const std::shared_ptr<Content>& row, int64_t channel) {
  if (feedSelector_ != nullptr) {
    if (feedSelector_->Row() == row && feedSelector_->Channel() == channel) {
      feedSelector_->raise();
      feedSelector_->activateWindow();
      return;
    }
    feedSelector_->close();  // opened on another channel: closes without writing
  }
  FeedSelector::Calls calls;
  calls.FeedWritten = [this](const std::shared_ptr<Content>& written, int64_t) {
    Edited();
    Rebuild(ContentItem(written.get()));
  };
  // Lets the selector ask whether its row is still in the list, since it holds the record itself
  // and would not otherwise notice a removal.
  calls.RowExists = [this](const std::shared_ptr<Content>& candidate) {
    return IndexOf(candidate.get()) >= 0;
  };
  calls.ShowMessage = calls_.ShowMessage;
  feedSelector_ = new FeedSelector(row, channel, session_.Module1, std::move(calls), window_);
  feedSelector_->show();
}

bool TrafficInitPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Escape) {
      StreamListBox_KeyDown(key);
      // Delete and Backspace end here, so the tree does not handle them as well. Escape clears the
      // selection and is then passed on. The result of StreamListBox_KeyDown plays no part in
      // this.
      return key != Qt::Key_Escape ? true : false;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace corvalis
