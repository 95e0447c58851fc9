#include "gui/app/window1.h"

#include "gui/app/application_icon.h"

namespace corvalis {

Window1::Window1(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Window1"));
  setWindowTitle(QStringLiteral("Qor DododOzer Corvalis"));
  SetIcon();
}

void Window1::SetIcon() {
  SetApplicationIcon(this, ProgramIcon());
}

}  // namespace corvalis
