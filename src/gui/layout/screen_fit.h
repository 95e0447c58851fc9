// The size a window opens at: its designed size, made lower where the screen it opens on has not
// the room for it, so that the whole window, its bottom row included, is on the screen.
#pragma once

#include <QSize>

class QWidget;

namespace corvalis {

// Height kept free above a window for the window manager's title bar.
inline constexpr int kTitleBarAllowance = 32;

// `design` with its height cut to `room` height, but never below `minimumHeight`.
QSize OpeningSize(QSize design, int minimumHeight, QSize room);

// The room a window has on the screen it opens on: the screen's available area (its panels left
// out) less the title bar.
QSize ScreenRoom(const QWidget& window);

// Resizes the window to `design` (its frame left out) as it fits its screen: its height never
// below `minimumHeight`.
void ResizeToFitScreen(QWidget& window, QSize design, int minimumHeight);

}  // namespace corvalis
