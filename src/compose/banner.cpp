#include "compose/banner.h"

namespace jubilot {

std::optional<BannerPrefix> bannerPrefixOf(std::string_view /*line*/) { return std::nullopt; }

Text renderBanner(std::string_view /*text*/, BannerStyle /*style*/, TextList& /*body*/) {
  return Text();
}

}  // namespace jubilot
