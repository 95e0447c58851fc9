/*
 * Translates the verdict of ReadNumberField into Qt's validator states and repairs unfinished
 * text.
 */
#include "gui/app/whole_number_validator.h"

namespace corvalis {

QValidator::State NumberFieldValidator::validate(QString& input, int&) const {
  switch (ReadNumberField(input.toStdString(), field_).kind) {
    case NumberText::kNumber:
      return Acceptable;
    case NumberText::kUnfinished:
      return Intermediate;
    case NumberText::kRefused:
      break;
  }
  return Invalid;
}

void NumberFieldValidator::fixup(QString& input) const {
  // Qt calls this when editing ends on unacceptable text; without the repair, editingFinished
  // would not be emitted.
  if (ReadNumberField(input.toStdString(), field_).kind == NumberText::kUnfinished)
    input = QStringLiteral("0");
}

}  // namespace corvalis
