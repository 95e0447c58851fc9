/*
 * Shows a form of frame, port and tone settings and writes a data file from them in a task beside
 * the window. A change makes one round: ReadForm copies the widgets into form_, the free functions
 * of the generator derive the dependent values in state_ and form_, and ShowForm writes them back
 * with signals blocked. B_Generate_Action gives the task a copy of the settings; RunUpdate
 * receives its progress and result, and RunEnded brings the window to rest. While running_ is set,
 * the same button stops the run.
 */
#include "gui/streamview/data_file_generator_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <any>
#include <filesystem>
#include <random>
#include <string>
#include <utility>

#include "core/model/module1.h"
#include "gui/shared/user_dialogs.h"
#include "gui/task_pump.h"

namespace corvalis {

namespace {

using K = ControlKind;
constexpr unsigned kLT = lock::kLeft | lock::kTop;
// In pixels, like the coordinates of the table below, so that text and layout keep their
// proportion whatever the screen's point size.
constexpr int kControlFontPixels = 11;

// The two radio buttons of RB_Source are Custom records, named by their member number.
constexpr ControlRecord kControls[] = {
    {"Label1", K::Label, "", -1, 20, 20, 90, 20, kLT, "Port Data Mode", {}},
    {"PopDataMode", K::PopupMenu, "", -1, 115, 19, 160, 22, kLT, "", {}},
    {"Label2", K::Label, "", -1, 20, 53, 90, 20, kLT, "Port Flow Mode", {}},
    {"PopFlowMode", K::PopupMenu, "", -1, 115, 52, 160, 22, kLT, "", {}},
    {"Separator1", K::Separator, "", -1, 20, 81, 255, 10, kLT, "", {}},
    {"Label3", K::Label, "", -1, 20, 100, 90, 20, kLT, "Bus Frequency", {}},
    {"T_BusFreq", K::TextField, "", -1, 115, 99, 105, 22, kLT, "12.288", {}},
    {"Label4", K::Label, "", -1, 232, 100, 43, 20, kLT, "MHz", {}},
    {"Label5", K::Label, "", -1, 20, 133, 83, 19, kLT, "Frame Rows", {}},
    {"PopRows", K::PopupMenu, "", -1, 115, 132, 160, 24, kLT, "", {}},
    {"Label6", K::Label, "", -1, 20, 165, 90, 19, kLT, "Frame Columns", {}},
    {"PopColumns", K::PopupMenu, "", -1, 115, 164, 160, 24, kLT, "", {}},
    {"L_FrameRate", K::Label, "", -1, 20, 196, 255, 19, kLT, "", {}},
    {"Separator2", K::Separator, "", -1, 20, 220, 255, 10, kLT, "", {}},
    {"Label23", K::Label, "", -1, 20, 240, 90, 20, kLT, "Sample Interval", {}},
    {"T_SampleInterval", K::TextField, "", -1, 115, 239, 105, 22, kLT, "512", {}},
    {"Label24", K::Label, "", -1, 232, 240, 43, 20, kLT, "Bits", {}},
    {"Label11", K::Label, "", -1, 20, 272, 90, 20, kLT, "Sample Size", {}},
    {"T_SampleSize", K::TextField, "", -1, 115, 271, 105, 22, kLT, "24", {}},
    {"Label12", K::Label, "", -1, 232, 272, 43, 20, kLT, "Bits", {}},
    {"Label13", K::Label, "", -1, 20, 304, 90, 20, kLT, "Channels", {}},
    {"PopChannels", K::PopupMenu, "", -1, 115, 303, 105, 22, kLT, "", {}},
    {"Label9", K::Label, "", -1, 20, 337, 90, 20, kLT, "Sample Rate", {}},
    {"T_SampleRate", K::TextField, "", -1, 115, 336, 105, 22, kLT, "48", {}},
    {"Label10", K::Label, "", -1, 232, 337, 43, 20, kLT, "kHz", {}},
    {"L_ChannelRate", K::Label, "", -1, 20, 370, 245, 20, kLT, "", {}},
    {"Separator3", K::Separator, "", -1, 277, 19, 15, 371, kLT, "", {}},
    {"RB_Source1", K::Custom, "", -1, 304, 20, 137, 20, kLT, "From Tone Generator", {}},
    {"Label14", K::Label, "", -1, 316, 47, 124, 20, kLT, "Sine Wave Frequency", {}},
    {"T_SineFreq", K::TextField, "", -1, 444, 46, 80, 22, kLT, "1000", {}},
    {"Label16", K::Label, "", -1, 529, 47, 35, 20, kLT, "Hz", {}},
    {"Label17", K::Label, "", -1, 316, 77, 124, 20, kLT, "Sine Wave Amplitude", {}},
    {"T_SineAmpl", K::TextField, "", -1, 444, 76, 80, 22, kLT, "-6", {}},
    {"Label18", K::Label, "", -1, 529, 77, 35, 20, kLT, "dBFs", {}},
    {"CB_AddDither", K::CheckBox, "", -1, 316, 109, 234, 20, kLT, "Add dithering", {}},
    {"RB_Source0", K::Custom, "", -1, 304, 141, 137, 20, kLT, "From WAV File", {}, false},
    {"B_Browse", K::PushButton, "", -1, 316, 169, 60, 22, kLT, "Browse", {}, false},
    {"L_FileName", K::Label, "", -1, 381, 170, 169, 20, kLT, "-", {}},
    {"Separator4", K::Separator, "", -1, 295, 198, 345, 10, kLT, "", {}},
    {"CB_EmptyFrames", K::CheckBox, "", -1, 296, 211, 344, 20, kLT, "", {}},
    {"L_FrameCycle", K::Label, "", -1, 316, 232, 324, 20, kLT, "", {}},
    {"Label21", K::Label, "", -1, 295, 256, 30, 20, kLT, "Build", {}},
    {"T_NbBlocks", K::TextField, "", -1, 329, 255, 60, 22, kLT, "1", {}},
    {"L_FramesInLoop", K::Label, "", -1, 395, 256, 245, 20, kLT, "", {}},
    {"L_DataBlocks", K::Label, "", -1, 295, 285, 345, 20, kLT, "", {}},
    {"L_ValidSamples", K::Label, "", -1, 295, 307, 345, 20, kLT, "", {}},
    {"L_SSP", K::Label, "", -1, 295, 329, 345, 20, kLT, "", {}},
    // Shown while a file is written.
    {"PB_Generate", K::ProgressBar, "", -1, 295, 353, 345, 10, kLT, "", {}},
    {"B_Generate", K::PushButton, "", -1, 407, 369, 120, 22, kLT, "Generate Data File", {}},
};

// The widest texts that the window writes into its labels. The labels are made wide enough for
// them in the window's font; only a system font wider than the one the layout was drawn with makes
// them take a narrower face. A frame block counts at most 2^63 - 1 frames, data blocks or samples
// (beyond, it shows "-"), and the SSP spacing is a frame cycle of at most 65536 frames.
const ControlSettings kSettings[] = {
    // Rates at six significant digits: a whole part in full, an exponent for the smallest.
    {.name = "L_FrameRate",
     .widest = "Frame Rate : 83591.8 kHz\nFrame Rate : 1024000 kHz\nFrame Rate : 4.88281e-07 kHz"},
    {.name = "L_ChannelRate",
     .widest = "Channel Rate : 3510.86 kHz\nChannel Rate : 1024000 kHz\nChannel Rate : 4.88281e-07 kHz"},
    {.name = "CB_EmptyFrames", .widest = "Add an extra 4096 nil data block(s) at the beginning"},
    {.name = "L_FrameCycle", .widest = "(it corresponds to 65536 frames)"},
    // Rates that are not whole in mHz (147 rows, say) give loops of many digits.
    {.name = "L_FramesInLoop", .widest = "block(s) of 9223372036854775807 frames"},
    {.name = "L_DataBlocks", .widest = "A frame block contains 9223372036854775807 Data Blocks"},
    {.name = "L_ValidSamples", .widest = "A frame block contains 9223372036854775807 valid samples"},
    {.name = "L_SSP",
     .widest = "SSP can be set every 1 (max 9223372036854775807) frames\n"
               "SSP can be set every 65536 (max 140737488355327) frames"},
    // A Build count of up to seven digits shows whole.
    {.name = "T_NbBlocks", .widest = "9999999"},
    {.name = "B_Generate", .widest = "Cancel"},
    {.name = "PB_Generate", .hidden = true, .range = true, .minimum = 0, .maximum = 1000, .value = 0},
};

// The keys by which RunUpdate tells a run's messages apart. The stored type must match as well,
// int64_t for the progress and RunOutcome for the result: any_cast to another type gives nullptr
// and the entry is passed over.
constexpr char kProgressKey[] = "progress";
constexpr char kResultKey[] = "result";

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Called before the handlers are connected, so choosing the first entry starts no round on a form
// that is only partly filled.
void FillPopup(QComboBox* box, const std::vector<std::string>& items) {
  QStringList texts;
  for (const std::string& item : items) texts << Text(item);
  box->addItems(texts);
  box->setCurrentIndex(0);
}

// What a run hands back at its end.
struct RunOutcome {
  DataFileWriteResult write;
  PrbsRegister Q{};
};

}  // namespace

std::span<const ControlRecord> DataFileGeneratorControls() {
  return kControls;
}

// The order matters: the controls are created first, then filled and given their settings, then
// connected, and only then does Event_Open run the first round, which needs every control in
// place.
DataFileGenerator::DataFileGenerator(const Module1Module& module1, UserDialogs* dialogs, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      module1_(std::make_unique<Module1Module>()),
      dialogs_(dialogs),
      pump_(std::make_unique<TaskPump>()) {
  // The window works on a Module1Module of its own and takes over just the two separators; a later
  // change in the caller's module does not reach an open window.
  module1_->strDecimalSeparator = module1.strDecimalSeparator;
  module1_->strThousandSeparator = module1.strThousandSeparator;
  // A dialogs object that is passed in is held by plain pointer and must outlive the window; only
  // the one made here belongs to it.
  if (dialogs_ == nullptr) {
    ownDialogs_ = std::make_unique<QtUserDialogs>();
    dialogs_ = ownDialogs_.get();
  }
  // Puts one 32-bit draw into the upper half of the seed and another into the lower: draws of 1
  // and 2 make 0x0000000100000002. The cast comes before the shift because shifting a 32-bit value
  // by 32 is undefined.
  NextSeed = [] {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  };
  setObjectName(QStringLiteral("DataFileGenerator"));
  // Qt deletes the window once a close is accepted, so nobody may keep a pointer to it beyond
  // that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Data File Generator"));
  QFont small = font();
  small.setPixelSize(kControlFontPixels);
  setFont(small);
  setMinimumSize(64, 64);
  resize(kWidth, kHeight);

  controls_ = new ControlTable(this, QSize(kWidth, kHeight));
  auto* sources = new QButtonGroup(this);
  for (const ControlRecord& record : kControls) {
    if (record.kind != K::Custom) {
      controls_->Create(record);
      continue;
    }
    auto* button = new QRadioButton(QString::fromUtf8(record.caption));
    controls_->Adopt(record, button);
    button->setEnabled(record.enabled);
    // The last character of the name becomes the button's id, "RB_Source1" giving 1, so these
    // names must end in their one-digit number. The group makes the buttons exclude each other.
    sources->addButton(button, QString::fromUtf8(record.name).right(1).toInt());
  }
  // The WAV source is shown but cannot be chosen; generation always uses the tone.
  sources->button(1)->setChecked(true);
  controls_->Get<QFrame>(QStringLiteral("Separator3"))->setFrameShape(QFrame::VLine);
  controls_->Get<QLineEdit>(QStringLiteral("T_NbBlocks"))->setAlignment(Qt::AlignCenter);
  controls_->Get<QCheckBox>(QStringLiteral("CB_AddDither"))->setChecked(true);
  controls_->Get<QCheckBox>(QStringLiteral("CB_EmptyFrames"))->setChecked(true);

  auto popup = [this](const char* name) { return controls_->Get<QComboBox>(QString::fromUtf8(name)); };
  auto field = [this](const char* name) { return controls_->Get<QLineEdit>(QString::fromUtf8(name)); };
  FillPopup(popup("PopDataMode"), DataModeItems());
  FillPopup(popup("PopFlowMode"), FlowModeItems());
  FillPopup(popup("PopRows"), FrameRowItems());
  FillPopup(popup("PopColumns"), FrameColumnItems());
  popup("PopChannels")->addItem(QStringLiteral("1"));
  popup("PopChannels")->setCurrentIndex(0);
  ApplySettings(*controls_, kSettings);

  // The two popups with handlers of their own need more than the common round. T_NbBlocks and the
  // check boxes get no handler here; ReadForm picks them up at the next round or when the button
  // is pressed.
  connect(popup("PopDataMode"), &QComboBox::currentIndexChanged, this,
          &DataFileGenerator::PopDataMode_Change);
  connect(popup("PopChannels"), &QComboBox::currentIndexChanged, this,
          &DataFileGenerator::PopChannels_Change);
  for (const char* name : {"PopFlowMode", "PopRows", "PopColumns"})
    connect(popup(name), &QComboBox::currentIndexChanged, this, &DataFileGenerator::SettingChanged);
  for (const char* name :
       {"T_BusFreq", "T_SampleInterval", "T_SampleRate", "T_SampleSize", "T_SineFreq", "T_SineAmpl"})
    connect(field(name), &QLineEdit::textChanged, this, &DataFileGenerator::SettingChanged);
  // These two fields also report the end of an edit. Typing "24" passes through "2", so the round
  // that holds a value to its limits waits until the user presses Enter or leaves the field.
  for (const char* name : {"T_SampleInterval", "T_SampleSize"})
    connect(field(name), &QLineEdit::editingFinished, this, &DataFileGenerator::PortField_EditingFinished);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_Generate")), &QPushButton::clicked, this,
          &DataFileGenerator::B_Generate_Action);
  connect(pump_.get(), &TaskPump::UpdateUI, this, &DataFileGenerator::RunUpdate);
  connect(pump_.get(), &TaskPump::Finished, this, &DataFileGenerator::RunEnded);
  connect(pump_.get(), &TaskPump::Killed, this, &DataFileGenerator::RunEnded);
  // A failed task may end without having sent a result, so the failure is noted here before
  // RunEnded looks for it.
  connect(pump_.get(), &TaskPump::Failed, this, [this](const QString&) {
    writeFailed_ = true;
    RunEnded();
  });
  Event_Open();
}

// The child widgets are destroyed by the QWidget base, after form_, state_ and the other members
// are gone. A field that still reported an edit then would run a handler on destroyed members.
DataFileGenerator::~DataFileGenerator() {
  // The fields may lose the focus while the widgets are taken down: nothing is derived any more.
  for (QLineEdit* field : findChildren<QLineEdit*>()) field->disconnect(this);
}

// Runs the round as for a finished edit, so the preset texts are held to the limits too and the
// labels and the button state are filled before the window is first shown.
void DataFileGenerator::Event_Open() {
  GetValues(FieldEdit::Ended);
}

// Takes the texts as they stand, without parsing or correcting them, and leaves state_ alone.
// Whatever the derivation changes in form_ is lost at the next call unless ShowForm has written it
// to the widgets first.
void DataFileGenerator::ReadForm() {
  auto popup = [this](const char* name) { return controls_->Get<QComboBox>(QString::fromUtf8(name)); };
  auto text = [this](const char* name) {
    return controls_->Get<QLineEdit>(QString::fromUtf8(name))->text().toStdString();
  };
  auto ticked = [this](const char* name) {
    return controls_->Get<QCheckBox>(QString::fromUtf8(name))->isChecked();
  };
  form_.PopDataMode = popup("PopDataMode")->currentIndex();
  form_.PopFlowMode = popup("PopFlowMode")->currentIndex();
  form_.T_BusFreq = text("T_BusFreq");
  form_.PopRows = popup("PopRows")->currentIndex();
  form_.PopColumns = popup("PopColumns")->currentIndex();
  form_.T_SampleInterval = text("T_SampleInterval");
  form_.T_SampleSize = text("T_SampleSize");
  // The number of entries is read along with the choice, so that ShowForm can tell whether the
  // derivation has changed it.
  form_.PopChannelsCount = popup("PopChannels")->count();
  form_.PopChannels = popup("PopChannels")->currentIndex();
  form_.T_SampleRate = text("T_SampleRate");
  form_.T_SineFreq = text("T_SineFreq");
  form_.T_SineAmpl = text("T_SineAmpl");
  form_.CB_AddDither = ticked("CB_AddDither");
  form_.CB_EmptyFrames = ticked("CB_EmptyFrames");
  form_.T_NbBlocks = text("T_NbBlocks");
}

// Writes back the labels and those fields that the derivation may correct. T_BusFreq and the two
// sine fields are not in the list: their text stays exactly as the user typed it.
void DataFileGenerator::ShowForm() {
  auto setText = [this](const char* name, const std::string& text) {
    QWidget* control = controls_->Control(QString::fromUtf8(name));
    // Without this, setText on a field would emit textChanged and start a new round inside the
    // current one.
    const QSignalBlocker blocker(control);
    const QString shown = Text(text);
    if (auto* field = qobject_cast<QLineEdit*>(control)) {
      // Only a corrected text is written, so that typing keeps its cursor.
      if (field->text() != shown) field->setText(shown);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
      label->setText(shown);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      button->setText(shown);
    }
  };
  for (const auto& [name, text] : {std::pair{"T_SampleInterval", &form_.T_SampleInterval},
                                   {"T_SampleSize", &form_.T_SampleSize},
                                   {"T_SampleRate", &form_.T_SampleRate},
                                   {"T_NbBlocks", &form_.T_NbBlocks},
                                   {"L_FrameRate", &form_.L_FrameRate},
                                   {"L_ChannelRate", &form_.L_ChannelRate},
                                   {"CB_EmptyFrames", &form_.CB_EmptyFramesCaption},
                                   {"L_FrameCycle", &form_.L_FrameCycle},
                                   {"L_FramesInLoop", &form_.L_FramesInLoop},
                                   {"L_DataBlocks", &form_.L_DataBlocks},
                                   {"L_ValidSamples", &form_.L_ValidSamples},
                                   {"L_SSP", &form_.L_SSP}})
    setText(name, *text);
  controls_->Control(QStringLiteral("T_SampleRate"))->setEnabled(form_.T_SampleRateEnabled);

  // The channel list is refilled without its change handler: the count stays what GetValues made it.
  auto* channels = controls_->Get<QComboBox>(QStringLiteral("PopChannels"));
  {
    const QSignalBlocker blocker(channels);
    // The list is rebuilt only when its length differs; going from 1 to 4 channels clears it and
    // adds "1" to "4". Clearing loses the choice, which is why the index is set again afterwards
    // in either case.
    if (channels->count() != form_.PopChannelsCount) {
      channels->clear();
      for (int64_t k = 1; k <= form_.PopChannelsCount; ++k) channels->addItem(QString::number(k));
    }
    channels->setCurrentIndex(static_cast<int>(form_.PopChannels));
  }
  channels->update();
  // During a run this is the Cancel button, and settings that have become invalid meanwhile must
  // not take it away.
  controls_->Control(QStringLiteral("B_Generate"))->setEnabled(running_ || form_.B_GenerateEnabled);
}

void DataFileGenerator::GetValues(FieldEdit edit) {
  ReadForm();
  // The qualified name is needed: inside the class, plain GetValues would find the member and not
  // the free function.
  corvalis::GetValues(state_, form_, *module1_, edit);
  ShowForm();
}

void DataFileGenerator::PopDataMode_Change() {
  // The new mode is put into state_ before the round, so that everything derived there starts from
  // the mode now shown.
  state_.iDataMode = controls_->Get<QComboBox>(QStringLiteral("PopDataMode"))->currentIndex();
  GetValues();
}

void DataFileGenerator::PopChannels_Change() {
  // Makes the same round of read, derive and show, but with the generator's own step for a changed
  // channel choice in place of GetValues. ShowForm sets the popup with its signals blocked, so
  // this handler is not entered again.
  ReadForm();
  corvalis::PopChannels_Change(state_, form_, *module1_, FieldEdit::Typing);
  ShowForm();
}

void DataFileGenerator::SettingChanged() {
  GetValues();
}

void DataFileGenerator::PortField_EditingFinished() {
  GetValues(FieldEdit::Ended);
}

// Starts a run, or stops the one that is going. Settings are checked before the file dialog and
// the job is built after it, so invalid settings or a cancelled dialog leave the window as it was,
// apart from the corrected fields.
void DataFileGenerator::B_Generate_Action() {
  if (running_) {
    // Only the stop is requested here. running_ and the button change back in RunEnded, once the
    // pump reports the end.
    pump_->Kill();
    return;
  }
  // The file is written with the port fields held within their limits, also when the button is
  // pressed while a field is still being edited.
  GetValues(FieldEdit::Ended);
  if (!state_.flgSettingsValid) return;
  const QString chosen = dialogs_->GetSaveFileName(this, QStringLiteral("Data file"), QStringLiteral("txt"),
                                                   QStringLiteral("DataFile.txt"));
  if (chosen.isEmpty()) return;

  // The dialog may have run an event loop of its own, so the form is read afresh for the job. An
  // empty NextSeed gives the seed 0.
  ReadForm();
  const DataFileJob job = DataFileJobOf(state_, form_, NextSeed ? NextSeed() : 0);
  {
    auto* count = controls_->Get<QLineEdit>(QStringLiteral("T_NbBlocks"));
    // The count as form_ now holds it goes back into the field, and only if it differs, so that
    // the cursor is not moved for nothing.
    const QSignalBlocker blocker(count);
    if (count->text() != Text(form_.T_NbBlocks)) count->setText(Text(form_.T_NbBlocks));
  }
  const std::filesystem::path target(chosen.toStdString());
  Task& task = pump_->GetTask();
  // This function returns while the task is still at work, so job and target are captured by
  // value; task itself belongs to pump_. The body touches no widget and no member of the window:
  // all it has to tell goes through UpdateUI.
  task.OnRun = [&task, job, target](std::stop_token stop) {
    RunOutcome outcome;
    // Starts below every possible value, so that the first step, 0, is sent as well.
    int64_t shown = -1;
    outcome.write = WriteDataFile(target, job, outcome.Q, stop, [&task, &shown](int64_t done, int64_t total) {
      // Thousandths, matching the bar's range of 0 to 1000: 512 of 2048 gives 250, and 1 of 3 is
      // cut to 333. Computing in double keeps done * 1000 from overflowing for large counts, and a
      // total of 0 gives 0. Sending only changed values spares the window a message for each step
      // of the writer.
      const int64_t permille =
          total > 0 ? static_cast<int64_t>(static_cast<double>(done) / static_cast<double>(total) * 1000) : 0;
      if (permille == shown) return;
      shown = permille;
      task.UpdateUI({{kProgressKey, permille}});
    });
    // Sent for a cancelled or failed write as well. RunUpdate has to handle it before RunEnded
    // runs, because RunEnded reports what RunUpdate has put into writeFailed_.
    task.UpdateUI({{kResultKey, outcome}});
  };
  // The flags and controls are switched before the start, so that even a run that ends at once
  // finds the window in its running state.
  writeFailed_ = false;
  running_ = true;
  auto* bar = controls_->Get<QProgressBar>(QStringLiteral("PB_Generate"));
  bar->setValue(0);
  bar->setVisible(true);
  auto* button = controls_->Get<QPushButton>(QStringLiteral("B_Generate"));
  button->setText(QString::fromUtf8(kCancelCaption));
  button->setEnabled(true);
  // When Run returns false, the window is brought to rest here; otherwise the button would stay on
  // Cancel.
  if (!pump_->Run()) RunEnded();
}

// Takes progress and result alike, in whatever mix a message holds them; keys it does not know are
// ignored.
void DataFileGenerator::RunUpdate(const Dictionary& args) {
  for (const auto& [key, value] : args) {
    if (key == kProgressKey) {
      if (const auto* permille = std::any_cast<int64_t>(&value))
        controls_->Get<QProgressBar>(QStringLiteral("PB_Generate"))->setValue(static_cast<int>(*permille));
    } else if (key == kResultKey) {
      const auto* outcome = std::any_cast<RunOutcome>(&value);
      if (outcome == nullptr) continue;
      // Taken over whatever the result was, after a cancelled or failed write too.
      state_.Q = outcome->Q;
      // A stopped run leaves the target as it was and reports nothing; a failure is reported when
      // the run has ended.
      writeFailed_ = !outcome->write.cancelled && outcome->write.result != FileResult::kOk;
    }
  }
}

// The common end of every run: finished, killed, failed or not started.
void DataFileGenerator::RunEnded() {
  // The window is at rest again before anything is reported.
  running_ = false;
  auto* bar = controls_->Get<QProgressBar>(QStringLiteral("PB_Generate"));
  bar->setVisible(false);
  bar->setValue(0);
  auto* button = controls_->Get<QPushButton>(QStringLiteral("B_Generate"));
  button->setText(QString::fromUtf8(kGenerateCaption));
  // Falls back to what the last round decided, which may differ from the state at the start if
  // settings were edited during the run.
  button->setEnabled(form_.B_GenerateEnabled);
  if (writeFailed_) {
    // Cleared before the report, because ShowMessage may wait in an event loop and a later end
    // must not find the old failure.
    writeFailed_ = false;
    dialogs_->ShowMessage(this, QString::fromUtf8(kDataFileWriteFailureText));
  }
}

// Join comes first: after it the task can send nothing more, so Drain meets the complete set of
// its messages.
void DataFileGenerator::WaitForRun() {
  pump_->GetTask().Join();
  pump_->Drain();
}

void DataFileGenerator::closeEvent(QCloseEvent* event) {
  // The stop is requested before the wait, or closing would block until the whole file was
  // written. The wait itself is needed because the window, and with it pump_ and the task, is
  // deleted after the close.
  pump_->Kill();
  pump_->GetTask().Join();
  // Qt deletes the window only later, from the event loop. Until then it is still a child of its
  // owner, and this mark keeps DataFileGeneratorOf from returning it.
  closed_ = true;
  event->accept();
}

// Looks only among the owner's direct children, so a generator that belongs to some window further
// down is not taken for this owner's.
DataFileGenerator* DataFileGeneratorOf(QWidget* owner) {
  if (owner == nullptr) return nullptr;
  for (DataFileGenerator* window :
       owner->findChildren<DataFileGenerator*>(QString(), Qt::FindDirectChildrenOnly))
    if (!window->IsClosed()) return window;
  return nullptr;
}

// Keeps one open generator per owner: a second call brings the existing window to the front and
// leaves module1 and dialogs unused. Without an owner there is nothing to search, so each call
// opens a new window.
DataFileGenerator* ShowDataFileGenerator(const Module1Module& module1, UserDialogs* dialogs, QWidget* owner) {
  DataFileGenerator* window = DataFileGeneratorOf(owner);
  if (window == nullptr) window = new DataFileGenerator(module1, dialogs, owner);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace corvalis
