// The main window.
#pragma once

#include <QMainWindow>

namespace corvalis {

class Window1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit Window1(QWidget* parent = nullptr);

  // Shows the program icon in the title bar and task bar.
  void SetIcon();
};

}  // namespace corvalis
