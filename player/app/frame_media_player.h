#pragma once
// The player as the desktop's media-player interface sees it (player/mpris): its play state,
// the song with its tags, lyrics and cover, the settings it shows, and the commands it takes,
// which go to the main window as the player's own commands.

#include "player/mpris/media_player_port.h"

#include <optional>
#include <string>

namespace velmora::app {

class PlayerFrame;

class FrameMediaPlayer final : public mpris::MediaPlayerPort {
public:
    explicit FrameMediaPlayer(PlayerFrame&);

    mpris::PlaybackStatus status() override;
    std::uint64_t track_number() override;
    std::optional<mpris::Track> track() override;
    std::int64_t position_us() override;
    double volume() override;
    bool shuffle() override;
    mpris::LoopStatus loop_status() override;
    void command(unsigned) override;
    void seek_to(std::int64_t position_us) override;
    void set_volume(double) override;
    void open(std::string const& path_or_address) override;
    void raise() override;

private:
    PlayerFrame& m_frame;
    // The song the number was given to: its path and its place in the play list.
    std::string m_song_key;
    std::uint64_t m_number { 0 };
    // The cover is looked for once per song.
    std::uint64_t m_cover_number { 0 };
    std::string m_cover_url;
    // The track as last built, and what it was built from: it is built again only when that
    // changes (tags read, a stream title, lyrics loaded, the length known).
    std::string m_track_source;
    std::optional<mpris::Track> m_track;
};

} // namespace velmora::app
