#pragma once
// A window section drawn at rest (or, for screenshots, as if playing), off screen: what a stopped player shows of the
// window, with everything outside the window's shape transparent. Used by "velmora-tool skin render", the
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

// A stand-in for a playing player, for screenshots of the main window: the pause button, the
// seek thumb, the time, bit rate and sample rate, a line in the info strip, a spectrum frame.
struct PlayingState {
    int position_seconds { 83 };
    int length_seconds { 245 };
    int bitrate { 320 };
    int sample_rate_khz { 44 };
    std::string text;
};

struct RenderOptions {
    int theme { theme_none };
    ThemeValues values;
    qreal pixel_ratio { 1.0 };
    std::optional<int> width; // stretchable windows: the width to draw (default: the minimum)
    std::optional<PlayingState> playing; // the main window only; text needs a Qt application
};

struct Rendering {
    QImage image; // ARGB, transparent outside the shape; device pixel ratio as asked
    platform::Region region;
    std::vector<std::string> problems;
};

std::expected<Rendering, std::string> render_at_rest(
    SkinDescription const&, std::string_view window, RenderOptions const& = {});

} // namespace velmora::skin
