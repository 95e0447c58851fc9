// The "About" window: the maker's logo and addresses, and the product name, version and build date
// of the running program. OK closes it.
#pragma once

#include <QWidget>

namespace corvalis {

class ControlTable;

class About : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 253;
  static constexpr int kHeight = 362;

  // Fills its texts (Event_Open). It deletes itself when closed.
  explicit About(QWidget* parent = nullptr);

  ControlTable& Controls() { return *controls_; }

  void PushButton1_Action();

 private:
  void Event_Open();

  ControlTable* controls_ = nullptr;
};

}  // namespace corvalis
