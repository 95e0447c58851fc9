#include <QApplication>

#include "gui/app/window1.h"

// The program: the main window opens hidden, runs its opening sequence, loads the event-list file
// named by the first argument (if any) and only then shows itself.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvalis"));
  QApplication::setApplicationVersion(QStringLiteral(CORVALIS_VERSION));
  corvalis::Window1 window;
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) window.OpenCommandLineFile(arguments.at(1));
  window.show();
  return app.exec();
}
