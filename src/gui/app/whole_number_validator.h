// Validators of the number fields of the main window: a keystroke that would leave a text the field's
// setting does not hold is refused (see ReadNumberField), so a field always shows what its setting
// keeps. A text without a digit yet is accepted while typing and becomes "0" when the edit ends.
#pragma once

#include <QValidator>

#include "core/files/traffic_settings.h"

namespace corvalis {

class NumberFieldValidator : public QValidator {
  Q_OBJECT

 public:
  explicit NumberFieldValidator(const NumberField& field, QObject* parent = nullptr)
      : QValidator(parent), field_(field) {}
  State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;

 private:
  NumberField field_;
};

// A non-negative whole number of the program's integer type: digits only, at most the largest value
// of int64_t.
class WholeNumberValidator : public NumberFieldValidator {
  Q_OBJECT

 public:
  explicit WholeNumberValidator(QObject* parent = nullptr)
      : NumberFieldValidator(kWholeNumberField, parent) {}
};

}  // namespace corvalis
