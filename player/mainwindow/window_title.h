#pragma once
// The main window's title on the desktop (task bar, window list): "Title - Artist" when both
// are known, the title alone otherwise, the program's name when nothing plays. During radio the
// title is the station's current song.

#include <string>
#include <string_view>

namespace velmora::mainwindow {

std::string window_title(std::string_view title, std::string_view artist);

} // namespace velmora::mainwindow
