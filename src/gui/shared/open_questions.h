// The questions, reports, file dialogs and popup menus of the program that wait for the user's
// answer in an event loop of their own. Each is shown under an OpenQuestion; while one is open, no
// remote command runs: the remote-command poll leaves the command file where it is until the user
// has answered (a command could replace what the question is about, or delete the window that owns
// the menu).
#pragma once

class QAction;
class QMenu;
class QPoint;

namespace corvalis {

class OpenQuestion {
 public:
  OpenQuestion();
  ~OpenQuestion();
  OpenQuestion(const OpenQuestion&) = delete;
  OpenQuestion& operator=(const OpenQuestion&) = delete;

  // True while a question, report, file dialog or popup menu of the program is open.
  static bool Any();
};

// Every popup menu of the program that waits for a choice (QMenu::exec): shown at the screen point
// `global` under an OpenQuestion. Returns the chosen action, nullptr when the menu was dismissed.
QAction* ExecPopupMenu(QMenu& menu, const QPoint& global);

}  // namespace corvalis
