// Where the capture parser's popups open: within the available geometry of the screen they open
// on (the screen less its panels), never past an edge, and no taller or wider than that area; a
// popup cut to the area scrolls its content. Menus scroll instead of breaking into columns.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

namespace corvalis {

// The rectangle of a popup of size `wanted` asked for at `at` (its top left corner), within
// `available`, each axis on its own. It is cut to the area's size. It opens at `at` when it fits
// there; otherwise it ends at the point (opens left of it, or above it) when that fits, else it
// lies against the area's right (bottom) edge. It never starts left of (above) the area.
QRect PopupRect(const QRect& available, const QSize& wanted, const QPoint& at);

// The available geometry of the screen at `at` (the screen of `near` when no screen holds the
// point).
QRect AvailableGeometryAt(const QPoint& at, const QWidget* near);

// Gives `popup` the place of PopupRect on the screen at `at`.
void PlacePopup(QWidget& popup, const QSize& wanted, const QPoint& at);

// Lets `menu` scroll when it is taller than its screen's available geometry. The look stays the
// program's.
void MakeMenuScrollable(QMenu& menu);

}  // namespace corvalis
