/*
 * Works out which file a second start names and passes it to the running player over the
 * single-instance channel. command_line_file supplies the file, and run_second_instance connects
 * and asks the running player whether it is hidden. A non-zero answer counts as hidden: the file
 * is handed over, or the tray is toggled when there is no file. Otherwise the file, if any, is
 * handed over and the window is raised.
 */
#include "player/app/second_instance.h"

#include "common/messages.h"
#include "common/song_kind.h"
#include "common/trace.h"
#include "platform/core/instance_channel.h"
#include "player/app/player_frame.h"
#include "player/update/update_hand_off.h"

#include <filesystem>

namespace velmora::app {

namespace {

constexpr std::string_view update_complete = "Update Complete";

} // namespace

std::optional<std::string> command_line_file(std::vector<std::string> const& arguments)
{
    // The arguments are joined with single spaces so that a hand-off given as two words still
    // matches; {"Update", "Complete"} gives "Update Complete" and no file.
    std::string joined;
    for (auto const& argument : arguments)
        joined += (joined.empty() ? "" : " ") + argument;
    if (joined == update_complete)
        return std::nullopt;
    // Only the first argument that is neither empty nor an option counts, because the loop returns
    // on it and ignores the rest.
    for (auto const& argument : arguments) {
        if (argument.empty() || argument.starts_with("-"))
            continue;
        // Addresses that common::names_stream accepts are passed as given, not turned into paths.
        if (common::names_stream(argument))
            return argument;
        std::error_code error;
        // When the path cannot be made absolute, the argument goes as written; otherwise
        // "music/../a.mp3" started in /home/x becomes "/home/x/a.mp3".
        auto absolute = std::filesystem::absolute(argument, error);
        return error ? argument : absolute.lexically_normal().string();
    }
    return std::nullopt;
}

int run_second_instance(std::vector<std::string> const& arguments)
{
    common::trace("----------- appMutex ----------\r\n");
    // With no channel within first_instance_patience, the second start gives up with 1.
    auto channel = platform::InstanceChannel::connect(instance_channel_name, first_instance_patience);
    if (!channel) {
        common::trace("----------- NO MAINCLS ----------\r\n");
        return 1;
    }
    auto const file = command_line_file(arguments);
    auto const hidden = channel->query();
    if (!hidden) {
        common::trace("the running player did not answer: %s\r\n", hidden.error().c_str());
        return 1;
    }
    // With a file, only the file goes over and the window stays as it is; without one, the
    // tray-toggle command brings the player back.
    if (*hidden != 0) {
        common::trace("----------- WS_MINIMIZE ----------%d \r\n", static_cast<int>(*hidden));
        if (file) {
            channel->open_file(*file);
        } else {
            common::trace("MINIMIZE----------- NEW START ----------\r\n");
            common::trace(" TRAY RESTORE\r\n");
            channel->command(messages::CommandTrayToggle);
        }
        return 0;
    }
    common::trace("----------- WS_NORMAL ----------\r\n");
    // The file goes over first, then raise brings the window to the front in either case.
    if (file)
        channel->open_file(*file);
    common::trace("NORMAL----------- NEW START ----------\r\n");
    channel->raise();
    return 0;
}

} // namespace velmora::app
