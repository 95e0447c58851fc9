// The questions, reports and file dialogs of the program that wait for the user's answer. Each is
// shown under an OpenQuestion; while one is open, no remote command runs: the remote-command poll
// leaves the command file where it is until the user has answered.
#pragma once

namespace corvalis {

class OpenQuestion {
 public:
  OpenQuestion();
  ~OpenQuestion();
  OpenQuestion(const OpenQuestion&) = delete;
  OpenQuestion& operator=(const OpenQuestion&) = delete;

  // True while a question, report or file dialog of the program is open.
  static bool Any();
};

}  // namespace corvalis
