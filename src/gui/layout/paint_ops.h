// Replays a core paint list (core/libraries/paint_op.h) onto a painter, step by step in order.
#pragma once

#include <QFont>
#include <QPainter>

#include "core/libraries/paint_op.h"

namespace corvalis {

// Paints `ops` in their order. Texts are drawn in `font`, bolded where a step asks; the caller
// sets the painter's render hints. Fills and outlines of an empty rectangle draw nothing; an
// outline's pen lies inside its rectangle; a horizontal or vertical line covers the pen's
// rectangle swept from one end to the other, rightward and downward.
void ReplayPaintOps(QPainter& painter, const PaintList& ops, const QFont& font);

}  // namespace corvalis
