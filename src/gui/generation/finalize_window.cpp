/*
 * Builds a fixed-size, application-modal dialog from a table of control records and gives its
 * owner the calls that change it. The constructor creates the controls through ControlTable first,
 * because the marks, the step labels and the log are then looked up there by name. After that
 * SetMark switches a step's picture and Append extends the log, while the progress bar is handed
 * out for the caller to drive.
 */
#include "gui/generation/finalize_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QTextCursor>
#include <QTextEdit>

#include "gui/shared/pictures.h"
#include "gui/layout/control_table.h"

namespace corvalis {

namespace {

using K = ControlKind;
constexpr unsigned kLT = lock::kLeft | lock::kTop;
constexpr ControlFont kSystem{};
constexpr ControlFont kStepFont{false, 20};

// Positions are in window coordinates. The log ends at 152 + 231 = 383, twelve pixels above the
// bar at 395, and its right edge at 20 + 482 = 502 leaves 20 of the window's 522 pixels free.
const ControlRecord kControls[] = {
    {"C_EventList", K::Canvas, "", -1, 20, 20, 32, 32, kLT, "", kSystem},
    {"Label1", K::Label, "", -1, 64, 25, 438, 20, kLT, "Generation of full event list", kStepFont},
    {"C_XMLScript", K::Canvas, "", -1, 20, 64, 32, 32, kLT, "", kSystem},
    {"Label2", K::Label, "", -1, 64, 69, 438, 20, kLT, "Generation of XML script", kStepFont},
    {"C_BRATransactions", K::Canvas, "", -1, 20, 108, 32, 32, kLT, "", kSystem},
    {"Label3", K::Label, "", -1, 64, 113, 438, 20, kLT, "Generation of BRA transactions", kStepFont},
    {"TextAreaProgress", K::TextArea, "", -1, 20, 152, 482, 231, kLT, "", kSystem},
    {"ProgressBarXML", K::ProgressBar, "", -1, 12, 395, 490, 20, kLT, "", kSystem},
};

const char* const kMarks[] = {"C_EventList", "C_XMLScript", "C_BRATransactions"};

}  // namespace

Finalize::Finalize(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Finalize"));
  setWindowTitle(QStringLiteral("Finalization Steps"));
  // A movable modal window with a close box only; its size is fixed.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowModality(Qt::ApplicationModal);
  setFixedSize(kWidth, kHeight);
  // Closing deletes the window, so it must be created with new, and pointers to it are invalid
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);

  controls_ = new ControlTable(this, QSize(kWidth, kHeight));
  controls_->CreateAll(kControls);
  for (const char* mark : kMarks) SetMark(QString::fromUtf8(mark), false);
  for (const char* label : {"Label1", "Label2", "Label3"}) {
    auto* text = controls_->Get<QLabel>(QString::fromUtf8(label));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    text->setPalette(palette);
  }
  QTextEdit* log = TextAreaProgress();
  log->setAcceptRichText(false);
  log->setLineWrapMode(QTextEdit::WidgetWidth);
  log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// ControlTable makes a QLabel for a Canvas record, so a mark is fetched as one.
QLabel* Finalize::Mark(const QString& name) const {
  return controls_->Get<QLabel>(name);
}

void Finalize::SetMark(const QString& name, bool done) {
  QLabel* mark = Mark(name);
  if (mark == nullptr) return;
  mark->setPixmap(done ? Pictures::OK() : Pictures::NotOK());
  // MarkDone reads the state back from this property rather than from the picture.
  mark->setProperty("done", done);
}

bool Finalize::MarkDone(const QString& name) const {
  const QLabel* mark = Mark(name);
  return mark != nullptr && mark->property("done").toBool();
}

void Finalize::Append(const QString& text) {
  QTextEdit* log = TextAreaProgress();
  // textCursor() returns a copy: the text goes in at the end wherever the user left the caret, and
  // setTextCursor then moves the visible caret there.
  QTextCursor end = log->textCursor();
  end.movePosition(QTextCursor::End);
  end.insertText(text);
  log->setTextCursor(end);
  log->ensureCursorVisible();
  log->repaint();
}

QString Finalize::LogText() const {
  return TextAreaProgress()->toPlainText();
}

QTextEdit* Finalize::TextAreaProgress() const {
  return controls_->Get<QTextEdit>(QStringLiteral("TextAreaProgress"));
}

QProgressBar* Finalize::ProgressBarXML() const {
  return controls_->Get<QProgressBar>(QStringLiteral("ProgressBarXML"));
}

}  // namespace corvalis
