// The one conversion of the core's 24-bit 0xRRGGBB colours into Qt's.
#pragma once

#include <QColor>
#include <cstdint>

namespace corvalis {

inline QColor ColourOf(uint32_t rgb) {
  return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>(rgb & 0xFF));
}

}  // namespace corvalis
