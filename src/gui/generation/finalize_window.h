// The generation progress window "Finalization Steps": a mark for each of the three steps of a
// finalization run (full event list, XML script, BRA transactions), the log of the BRA transactions
// and the progress bar of the XML script writer. It only holds its controls; the finalization
// controller changes them from the run's progress keys.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QTextEdit;

namespace corvalis {

class ControlTable;

class Finalize : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 522;
  static constexpr int kHeight = 435;

  explicit Finalize(QWidget* parent = nullptr);

  ControlTable& Controls() { return *controls_; }

  // The step marks "C_EventList", "C_XMLScript" and "C_BRATransactions": `done` shows the picture
  // OK, otherwise NotOK.
  void SetMark(const QString& name, bool done);
  // True when the mark shows OK.
  bool MarkDone(const QString& name) const;

  // Adds text at the end of the log and repaints it at once.
  void Append(const QString& text);
  QString LogText() const;

  QLabel* Mark(const QString& name) const;
  QTextEdit* TextAreaProgress() const;
  QProgressBar* ProgressBarXML() const;

 private:
  ControlTable* controls_ = nullptr;
};

}  // namespace corvalis
