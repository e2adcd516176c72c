#pragma once
// A window section drawn at rest, off screen: what a stopped player shows of the window, with
// everything outside the window's shape transparent. Used by "velmora-tool skin render", the
// documentation's screenshot and the tests that compare the default skin with its reference.

#include "platform/gui/region.h"
#include "player/skin/skin_description.h"
#include "player/skin/theme.h"

#include <QImage>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace velmora::skin {

struct RenderOptions {
    int theme { theme_none };
    ThemeValues values;
    qreal pixel_ratio { 1.0 };
    std::optional<int> width; // stretchable windows: the width to draw (default: the minimum)
};

struct Rendering {
    QImage image; // ARGB, transparent outside the shape; device pixel ratio as asked
    platform::Region region;
    std::vector<std::string> problems;
};

std::expected<Rendering, std::string> render_at_rest(SkinDescription const&, std::string_view window,
    RenderOptions const& = {});

} // namespace velmora::skin
