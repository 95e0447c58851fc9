// A validator of text fields that hold a non-negative whole number of the program's integer type:
// digits only, at most the largest value of int64_t; the empty text is accepted while typing.
#pragma once

#include <QValidator>

namespace corvalis {

class WholeNumberValidator : public QValidator {
  Q_OBJECT

 public:
  explicit WholeNumberValidator(QObject* parent = nullptr) : QValidator(parent) {}
  State validate(QString& input, int& pos) const override;
};

}  // namespace corvalis
