/*
 * Loads the program icon from the built-in resources and puts an icon on a window and its owner;
 * the overload for a file name ends in the one for an icon.
 */
#include "gui/shared/application_icon.h"

#include <QImageReader>
#include <QWidget>

#include "gui/shared/program_resources.h"

namespace corvalis {

QIcon ProgramIcon() {
  // The ":/" paths below resolve only once the resources are registered.
  InitProgramResources();
  QIcon icon;
  for (int size : {16, 32, 48, 256})
    icon.addFile(QStringLiteral(":/icons/corvalis_%1.png").arg(size), QSize(size, size));
  return icon;
}

void SetApplicationIcon(QWidget* window, const QIcon& icon) {
  if (window == nullptr) return;
  QWidget* top = window->window();
  top->setWindowIcon(icon);
  if (QWidget* owner = top->parentWidget()) owner->window()->setWindowIcon(icon);
}

void SetApplicationIcon(QWidget* window, const QString& iconFile) {
  QIcon icon;
  if (QImageReader(iconFile).canRead()) icon = QIcon(iconFile);
  SetApplicationIcon(window, icon);
}

}  // namespace corvalis
