// The program's icon and the setter that puts it on a window.
#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace corvalis {

// The program icon from the resources, at 16, 32, 48 and 256 pixels.
QIcon ProgramIcon();

// Installs icon as the icon of window's top-level window and of that window's owner (its parent
// window), when it has one.
void SetApplicationIcon(QWidget* window, const QIcon& icon);
// The same with an icon file (a path or a ":/" resource). A file that is missing or cannot be read
// as an image leaves the windows without an icon of their own; nothing is reported.
void SetApplicationIcon(QWidget* window, const QString& iconFile);

}  // namespace corvalis
