#include "player/skin/control_commands.h"

#include "common/messages.h"

#include <unordered_map>

namespace velmora::skin {

namespace msg = velmora::messages;

// Maps a skin control's name to the command a click on it sends. Fixed names are looked up in a
// table built on the first call. REPEAT, MAIN_SYS_MINI and MINI_SYS_FULL are decided in code,
// because they depend on the current repeat mode or on which window asks.
std::optional<unsigned> control_command(std::string_view name, msg::RepeatMode repeat_mode, CommandWindow window)
{
    static std::unordered_map<std::string_view, unsigned> const commands {
        { "PLAY", msg::CommandPlay },
        { "PAUSE", msg::CommandPause },
        { "STOP", msg::CommandStop },
        { "NEXT", msg::CommandNext },
        { "PREV", msg::CommandPrevious },
        { "OPEN", msg::CommandAddFiles },
        { "PLAYLIST", msg::CommandTogglePlayList },
        { "EQUALIZER", msg::CommandToggleEqualizer },
        { "MLIBRARY", msg::CommandToggleLibrary },
        { "MAIN_SYS_EXIT", msg::CommandExit },
        { "MAIN_SYS_HIDE", msg::CommandMinimize },
        { "SHUFFLE", msg::CommandShuffle },
        { "VOL_MUTE", msg::CommandMute },
    };
    if (name == "REPEAT")
        return msg::repeat_command(msg::repeat_mode_from((static_cast<int>(repeat_mode) + 1) % 3));
    if (name == "MAIN_SYS_MINI")
        return window == CommandWindow::Main ? std::optional(msg::CommandMiniMode) : std::nullopt;
    if (name == "MINI_SYS_FULL")
        return window == CommandWindow::Mini ? std::optional(msg::CommandNormalMode) : std::nullopt;
    if (auto found = commands.find(name); found != commands.end())
        return found->second;
    // An unknown name, such as a background or a display, gives none.
    return std::nullopt;
}

} // namespace velmora::skin
