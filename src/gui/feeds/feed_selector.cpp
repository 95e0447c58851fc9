/*
 * Builds a fixed-size window from a table of control records and moves the feed's settings between
 * the controls and fields_, while the core feed functions load them from the row and write them
 * back. Opening runs OpenFeedSelector and then ShowFields; finishing runs ReadFields and then
 * FinishFeedSelector, and the window stays open if that step reports nothing written. The source
 * numbers 0 to 3 are the common key: they are the radio buttons' group ids, the source column of
 * kEnabling and the value of fields_.source. Frequency and amplitude stay text here, and the
 * decimal separator is passed along with fields_ when the feed is opened or finished.
 */
#include "gui/feeds/feed_selector.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "core/model/content.h"
#include "core/model/module1.h"
#include "gui/shared/dialog_folders.h"
#include "gui/shared/open_questions.h"
#include "gui/shared/application_icon.h"
#include "gui/layout/control_table.h"

namespace corvalis {

namespace {

using K = ControlKind;
constexpr unsigned kLT = lock::kLeft | lock::kTop;
constexpr ControlFont kSystem{};

// Radio buttons are placed as Custom records; every other control comes from the table builder.
const ControlRecord kControls[] = {
    {"RB_FeedSelection0", K::Custom, "", -1, 20, 17, 86, 23, kLT, "From File", kSystem},
    {"RB_FeedSelection2", K::Custom, "", -1, 20, 132, 150, 23, kLT, "Waveform Generator", kSystem},
    {"RB_FeedSelection1", K::Custom, "", -1, 20, 76, 94, 23, kLT, "Test Mode", kSystem},
    {"B_FileBrowse", K::BevelButton, "", -1, 483, 17, 65, 22, kLT, "Browse", kSystem, false},
    {"T_FileName", K::TextField, "", -1, 149, 17, 333, 22, kLT, "", kSystem, false},
    {"Separator1", K::Separator, "", -1, 20, 49, 528, 15, kLT, "", kSystem},
    {"Separator2", K::Separator, "", -1, 20, 111, 528, 15, kLT, "", kSystem},
    {"StaticText1", K::Label, "", -1, 36, 206, 111, 22, kLT, "Frequency (Hz)", kSystem},
    {"T_Frequency", K::TextField, "", -1, 149, 206, 80, 22, kLT, "1000", kSystem},
    {"StaticText2", K::Label, "", -1, 36, 240, 111, 22, kLT, "Amplitude (dBFs)", kSystem},
    {"T_Amplitude", K::TextField, "", -1, 149, 240, 80, 22, kLT, "-10", kSystem},
    {"Separator3", K::Separator, "", -1, 17, 310, 528, 15, kLT, "", kSystem},
    {"B_Finish", K::BevelButton, "", -1, 232, 463, 128, 24, kLT, "Finish", kSystem},
    {"StaticText11", K::Label, "", -1, 36, 172, 111, 22, kLT, "Waveform", kSystem},
    {"Label1", K::Label, "", -1, 242, 138, 306, 36, kLT,
     "To have a distortion free waveform using loops, the frequency must obey a rule:\n", kSystem},
    {"Label2", K::Label, "", -1, 242, 182, 109, 17, kLT, "Fwf=Ffr x M / N", kSystem},
    {"Label3", K::Label, "", -1, 242, 210, 306, 52, kLT,
     "Ffr is the frame rate and N is the number of frames required to complete M times the waveform.  Right "
     "click for suggestions",
     kSystem},
    {"L_SFN", K::Label, "", -1, 242, 274, 182, 24, kLT, "Number of frames in HW Loops :", kSystem},
    {"L_N", K::Label, "", -1, 372, 178, 80, 24, kLT, "N=1", kSystem},
    {"L_M", K::Label, "", -1, 455, 178, 80, 24, kLT, "M=1", kSystem},
    {"PopTestMode", K::PopupMenu, "", -1, 149, 73, 220, 24, kLT, "", kSystem, false},
    {"Label4", K::Label, "", -1, 396, 73, 149, 36, kLT, "Must be common to all channels of a data port",
     kSystem},
    {"L_NbFr", K::Label, "", -1, 426, 274, 44, 24, kLT, "15", kSystem},
    {"RB_FeedSelection3", K::Custom, "", -1, 20, 331, 150, 23, kLT, "BTP /BRA", kSystem},
    {"B_RegFileBrowse", K::BevelButton, "", -1, 483, 366, 62, 22, kLT, "Browse", kSystem, false},
    {"T_RegFileName", K::TextField, "", -1, 149, 366, 333, 22, kLT, "", kSystem, false},
    {"Label6", K::Label, "", -1, 32, 366, 114, 22, kLT, "BRA Transaction File", kSystem},
    {"Separator4", K::Separator, "", -1, 17, 436, 528, 15, kLT, "", kSystem},
    {"L_BRAInfo", K::Label, "", -1, 149, 400, 333, 24, kLT, "-", kSystem, false},
    {"PopWF", K::PopupMenu, "", -1, 149, 172, 80, 22, kLT, "", kSystem},
};

// Enabled controls by source (0 file, 1 test mode, 2 waveform, 3 BRA).
struct Enabling {
  // Must equal the name of a record in kControls, because the control is looked up by this text at
  // run time.
  const char* name;
  int source;
};
// Each control belongs to one source. The records above that end in false are exactly the ones
// listed here with a source other than 2, which matches the waveform choice the constructor starts
// with.
const Enabling kEnabling[] = {{"T_FileName", 0},      {"B_FileBrowse", 0}, {"T_Frequency", 2},
                              {"T_Amplitude", 2},     {"PopTestMode", 1},  {"T_RegFileName", 3},
                              {"B_RegFileBrowse", 3}, {"L_BRAInfo", 3}};

}  // namespace

// The shared pointer keeps the row's record alive even after the stream list drops it, but module1
// is held by reference and must outlive the window. The row must not be null, since Event_Open
// dereferences it before the constructor returns.
FeedSelector::FeedSelector(std::shared_ptr<Content> row, int64_t channel, Module1Module& module1, Calls calls,
                           QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      row_(std::move(row)),
      channel_(channel),
      module1_(module1),
      calls_(std::move(calls)) {
  setObjectName(QStringLiteral("FeedSelector"));
  // close() therefore also destroys the window, through a deferred delete once control is back in
  // the event loop. Code after close() in a member function still runs on a live object, but
  // nobody may keep a plain pointer to the window past that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Channel Feed Selector"));
  // The same size is given to the control table below, so change both together.
  setFixedSize(568, 507);
  // The layout's pixel geometry is drawn for the desktop's small control font, as in the main window.
  QFont small = font();
  small.setPixelSize(11);
  setFont(small);
  PopupMenu = ExecPopupMenu;
  ChooseFile = [this] {
    // Lives until the lambda returns, so it spans the whole time the file dialog is up.
    const OpenQuestion open;
    // Both Browse buttons run this function, so feed files and BRA transaction files share one
    // remembered folder.
    const QString kind = QStringLiteral("Channel feed");
    DialogFolders& folders = ProgramDialogFolders();
    const QString chosen =
        QFileDialog::getOpenFileName(this, QString(), folders.StartFolder(QDir::homePath().toStdString(), kind));
    // Also reached after a cancel, with an empty name.
    folders.RememberFile(kind, chosen);
    // An empty name stays empty here, which is how the browse handlers recognise a cancel.
    return QDir::toNativeSeparators(chosen);
  };

  controls_ = new ControlTable(this, QSize(568, 507));
  sources_ = new QButtonGroup(this);
  for (const ControlRecord& record : kControls) {
    if (record.kind != K::Custom) {
      controls_->Create(record);
      continue;
    }
    // The last character of the name becomes the button's group id, so "RB_FeedSelection2" gives 2
    // wherever it stands in the table. Only one digit is read, and a name without a final digit
    // would give 0 and clash with the file source.
    const int member = QString::fromUtf8(record.name).right(1).toInt();
    auto* button = new QRadioButton(QString::fromUtf8(record.caption));
    controls_->Adopt(record, button);
    sources_->addButton(button, member);
  }
  auto* testMode = controls_->Get<QComboBox>(QStringLiteral("PopTestMode"));
  // The position in the list is the value kept in fields_.testMode, so the order matters: 0 is the
  // PRBS pattern, 1 static 0 and 2 static 1. The waveform list below works the same way with
  // fields_.wave.
  testMode->addItems({QStringLiteral("PRBS (X8+X6+X3+X2+1)"), QStringLiteral("Static 0 Logical value"),
                      QStringLiteral("Static 1 Logical value")});
  controls_->Get<QComboBox>(QStringLiteral("PopWF"))
      ->addItems({QStringLiteral("Sine"), QStringLiteral("Square"), QStringLiteral("Triangle")});
  // A placeholder is only drawn while the field is empty; ReadFields still gets an empty text
  // then, not "0".
  controls_->Get<QLineEdit>(QStringLiteral("T_Amplitude"))->setPlaceholderText(QStringLiteral("0"));
  for (const char* name : {"Label1", "Label3", "Label4", "L_BRAInfo"})
    controls_->Get<QLabel>(QString::fromUtf8(name))->setWordWrap(true);
  sources_->button(2)->setChecked(true);

  // idClicked reports clicks but not setChecked, so code that checks a button must call the
  // handler itself, as ShowFields does.
  connect(sources_, &QButtonGroup::idClicked, this, &FeedSelector::RB_FeedSelection_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_FileBrowse")), &QPushButton::clicked, this,
          &FeedSelector::B_FileBrowse_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_RegFileBrowse")), &QPushButton::clicked, this,
          &FeedSelector::B_RegFileBrowse_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_Finish")), &QPushButton::clicked, this,
          [this] { B_Finish_Action(); });
  auto* frequency = controls_->Get<QLineEdit>(QStringLiteral("T_Frequency"));
  // Replaces the line edit's standard cut, copy and paste menu with the signal that opens the
  // suggestions.
  frequency->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(frequency, &QWidget::customContextMenuRequested, this, &FeedSelector::ShowFrequencyMenu);
  // Must come last: it fills the controls, so they, the radio buttons and the combo box entries
  // have to exist already.
  Event_Open();
}

// Read from module1_ on each call, so a separator changed while the window is open counts from the
// next use. An empty setting means a point.
QString FeedSelector::DecimalSeparator() const {
  return module1_.strDecimalSeparator.empty() ? QStringLiteral(".")
                                              : QString::fromStdString(module1_.strDecimalSeparator);
}

void FeedSelector::Event_Open() {
  SetApplicationIcon(this, ProgramIcon());
  setWindowTitle(QString::fromStdString(FeedSelectorTitle(*row_)));
  OpenFeedSelector(*row_, channel_, module1_, DecimalSeparator().toStdString(), fields_);
  ShowFields();
}

void FeedSelector::ShowFields() {
  // The source must be 0 to 3; for another id the group returns a null button.
  sources_->button(static_cast<int>(fields_.source))->setChecked(true);
  RB_FeedSelection_Action(static_cast<int>(fields_.source));
  controls_->Get<QLineEdit>(QStringLiteral("T_FileName"))->setText(QString::fromStdString(fields_.fileName));
  controls_->Get<QComboBox>(QStringLiteral("PopTestMode"))
      ->setCurrentIndex(static_cast<int>(fields_.testMode));
  controls_->Get<QComboBox>(QStringLiteral("PopWF"))->setCurrentIndex(static_cast<int>(fields_.wave));
  controls_->Get<QLineEdit>(QStringLiteral("T_Frequency"))
      ->setText(QString::fromStdString(fields_.frequency));
  controls_->Get<QLineEdit>(QStringLiteral("T_Amplitude"))
      ->setText(QString::fromStdString(fields_.amplitude));
  controls_->Get<QLineEdit>(QStringLiteral("T_RegFileName"))
      ->setText(QString::fromStdString(fields_.regFileName));
  SetFittedText(controls_->Get<QLabel>(QStringLiteral("L_N")), QString::fromStdString(fields_.nText));
  SetFittedText(controls_->Get<QLabel>(QStringLiteral("L_M")), QString::fromStdString(fields_.mText));
  SetFittedText(controls_->Get<QLabel>(QStringLiteral("L_NbFr")), QString::fromStdString(fields_.loopText));
  auto* info = controls_->Get<QLabel>(QStringLiteral("L_BRAInfo"));
  info->setText(QString::fromStdString(fields_.braInfo));
  // Black is set explicitly so that a red left by an earlier call does not stay.
  info->setStyleSheet(fields_.braInfoRed ? QStringLiteral("color: #FF0000;")
                                         : QStringLiteral("color: black;"));
}

// Takes back only what the user can edit. The N, M, loop count and BRA info texts in fields_ keep
// the values the core functions gave them.
void FeedSelector::ReadFields() {
  // checkedId is -1 when no button is checked; that counts as the waveform source, 2.
  fields_.source = sources_->checkedId() < 0 ? 2 : sources_->checkedId();
  fields_.fileName = controls_->Get<QLineEdit>(QStringLiteral("T_FileName"))->text().toStdString();
  fields_.testMode = controls_->Get<QComboBox>(QStringLiteral("PopTestMode"))->currentIndex();
  fields_.wave = controls_->Get<QComboBox>(QStringLiteral("PopWF"))->currentIndex();
  fields_.frequency = controls_->Get<QLineEdit>(QStringLiteral("T_Frequency"))->text().toStdString();
  fields_.amplitude = controls_->Get<QLineEdit>(QStringLiteral("T_Amplitude"))->text().toStdString();
  fields_.regFileName = controls_->Get<QLineEdit>(QStringLiteral("T_RegFileName"))->text().toStdString();
}

// Walks the whole table, so one call both enables and disables: member 2 enables T_Frequency and
// T_Amplitude and disables the other six. Disabled controls keep their contents, and ReadFields
// still reads them.
void FeedSelector::RB_FeedSelection_Action(int member) {
  for (const Enabling& e : kEnabling)
    controls_->Control(QString::fromUtf8(e.name))->setEnabled(e.source == member);
}

void FeedSelector::B_FileBrowse_Action() {
  // A cancel leaves the present name alone. A chosen name goes into the control only and reaches
  // fields_ at the next ReadFields.
  const QString chosen = ChooseFile();
  if (!chosen.isEmpty()) controls_->Get<QLineEdit>(QStringLiteral("T_FileName"))->setText(chosen);
}

void FeedSelector::B_RegFileBrowse_Action() {
  const QString chosen = ChooseFile();
  if (!chosen.isEmpty()) controls_->Get<QLineEdit>(QStringLiteral("T_RegFileName"))->setText(chosen);
}

// Works from the text in the control, not from fields_.frequency, which may be older. The action's
// text is all that identifies a suggestion later, so it must reach ApplyFeedSuggestion unaltered.
bool FeedSelector::T_Frequency_ConstructContextualMenu(QMenu& menu) {
  const QString typed = controls_->Get<QLineEdit>(QStringLiteral("T_Frequency"))->text();
  for (const std::string& text :
       FeedSuggestionTexts(*row_, module1_, typed.toStdString(), DecimalSeparator().toStdString()))
    menu.addAction(QString::fromStdString(text));
  return true;
}

bool FeedSelector::T_Frequency_ContextualMenuAction(QAction* item) {
  // A null item means that the menu was dismissed without a choice.
  if (item == nullptr) return true;
  // Brings the user's unsaved entries into fields_ before the suggestion is applied to it. Only
  // the frequency and the three loop labels are then shown again.
  ReadFields();
  if (ApplyFeedSuggestion(*row_, channel_, item->text().toStdString(), fields_)) {
    controls_->Get<QLineEdit>(QStringLiteral("T_Frequency"))
        ->setText(QString::fromStdString(fields_.frequency));
    SetFittedText(controls_->Get<QLabel>(QStringLiteral("L_N")), QString::fromStdString(fields_.nText));
    SetFittedText(controls_->Get<QLabel>(QStringLiteral("L_M")), QString::fromStdString(fields_.mText));
    SetFittedText(controls_->Get<QLabel>(QStringLiteral("L_NbFr")), QString::fromStdString(fields_.loopText));
  }
  return true;
}

void FeedSelector::ShowFrequencyMenu(const QPoint& pos) {
  auto* frequency = controls_->Get<QLineEdit>(QStringLiteral("T_Frequency"));
  // The actions belong to this local menu, so the chosen one has to be handled before the function
  // returns.
  QMenu menu(this);
  T_Frequency_ConstructContextualMenu(menu);
  if (menu.isEmpty()) return;
  T_Frequency_ContextualMenuAction(PopupMenu(menu, frequency->mapToGlobal(pos)));
}

bool FeedSelector::B_Finish_Action() {
  // The row was deleted from the stream list while the window was open: there is nothing to write.
  if (calls_.RowExists && !calls_.RowExists(row_)) {
    close();
    return false;
  }
  ReadFields();
  const FeedFinishResult done =
      FinishFeedSelector(*row_, channel_, module1_, DecimalSeparator().toStdString(), fields_);
  // The window stays open with the entries as typed, so the user can correct them and press Finish
  // again.
  if (!done.written) {
    if (calls_.ShowMessage) calls_.ShowMessage(QString::fromStdString(done.message));
    return false;
  }
  controls_->Get<QLineEdit>(QStringLiteral("T_Frequency"))
      ->setText(QString::fromStdString(fields_.frequency));
  controls_->Get<QLineEdit>(QStringLiteral("T_Amplitude"))
      ->setText(QString::fromStdString(fields_.amplitude));
  // The callback gets the row and channel the window was opened for, and runs before the window
  // closes.
  if (calls_.FeedWritten) calls_.FeedWritten(row_, channel_);
  close();
  return true;
}

}  // namespace corvalis
