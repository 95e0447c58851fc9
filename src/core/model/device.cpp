/*
 * Holds the naming step that Device's one-argument constructor runs.
 */
#include "core/model/device.h"

namespace corvalis {

void Device::Constructor(const std::string& name) {
  Name = name;
}

}  // namespace corvalis
