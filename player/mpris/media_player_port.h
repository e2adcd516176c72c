#pragma once
// What the desktop's media-player interface needs of the player: its state to show and the
// commands to drive it. Texts are UTF-8. The player implements it over its controller and
// settings; tests give a fake. Every call runs on the GUI thread.

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::mpris {

enum class PlaybackStatus {
    Stopped,
    Playing,
    Paused,
};

// Repeat modes as the settings record keeps them.
enum class LoopStatus {
    None = 0,
    Playlist = 1,
    Track = 2,
};

struct Track {
    std::string url; // file:// for a file, the address of a stream
    std::string title;
    std::string artist;
    std::string album;
    std::int64_t length_us { 0 }; // 0: unknown (a stream)
    std::string art_url; // file:// of the picture the file carries, or empty
    std::string lyrics; // the lyric lines, one per line, or empty
    bool operator==(Track const&) const = default;
};

class MediaPlayerPort {
public:
    virtual ~MediaPlayerPort() = default;

    virtual PlaybackStatus status() = 0;
    // A number that changes when another song starts (0: no song).
    virtual std::uint64_t track_number() = 0;
    virtual std::optional<Track> track() = 0;
    virtual std::int64_t position_us() = 0;
    virtual double volume() = 0; // 0 to 1; 0 while muted
    virtual bool shuffle() = 0;
    virtual LoopStatus loop_status() = 0;

    // A player command (common/messages.h CommandId).
    virtual void command(unsigned) = 0;
    virtual void seek_to(std::int64_t position_us) = 0;
    virtual void set_volume(double) = 0;
    // A local path or a stream address, played as a file handed over from outside.
    virtual void open(std::string const& path_or_address) = 0;
    virtual void raise() = 0;
};

} // namespace velmora::mpris
