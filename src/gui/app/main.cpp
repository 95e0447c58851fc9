#include <QApplication>

#include "gui/app/program_resources.h"
#include "gui/app/window1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvalis"));
  QApplication::setApplicationVersion(QStringLiteral(CORVALIS_VERSION));
  corvalis::InstallManIDLoader();

  corvalis::Window1 window;
  window.show();
  return app.exec();
}
