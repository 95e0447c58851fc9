#include "gui/shared/open_questions.h"

#include <QMenu>
#include <QPoint>

namespace corvalis {

namespace {

// Questions open one inside the other (a dialog of a question's answer) are counted each. Only the
// user-interface thread shows them.
int openQuestions = 0;

}  // namespace

OpenQuestion::OpenQuestion() {
  ++openQuestions;
}

OpenQuestion::~OpenQuestion() {
  --openQuestions;
}

bool OpenQuestion::Any() {
  return openQuestions > 0;
}

QAction* ExecPopupMenu(QMenu& menu, const QPoint& global) {
  const OpenQuestion open;
  return menu.exec(global);
}

}  // namespace corvalis
