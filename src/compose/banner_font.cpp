/*
 * Defines the glyph table; including banner.h gives the const array external linkage.
 */
#include "compose/banner.h"

namespace jubilot {

const std::array<std::uint8_t, 2048> BANNER_FONT = {};

}  // namespace jubilot
