/*
 * Trims both strings, then returns "Title - Artist" when both are non-empty, whichever one is
 * non-empty alone, or an empty string when both are blank.
 */
#include "player/mainwindow/window_title.h"

#include "common/codepage.h"

namespace velmora::mainwindow {

std::string window_title(std::string_view title, std::string_view artist)
{
    title = common::trim(title);
    artist = common::trim(artist);
    if (title.empty())
        return std::string(artist);
    if (artist.empty())
        return std::string(title);
    return std::string(title) + " - " + std::string(artist);
}

} // namespace velmora::mainwindow
