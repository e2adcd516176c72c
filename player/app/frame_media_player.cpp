/*
 * Adapts PlayerFrame to the desktop's MediaPlayerPort: state is read from the frame's play_state,
 * controller, settings and lyrics, and every command becomes a message to the main window or a
 * call on the controller. Track numbers count song changes, and the track is rebuilt only when the
 * text built from its sources changes, so repeated queries reuse the cached track. The cover is
 * looked for once per track number.
 */
#include "player/app/frame_media_player.h"

#include "common/codepage.h"
#include "common/engine_codes.h"
#include "common/messages.h"
#include "common/trace.h"
#include "player/app/player_frame.h"
#include "player/mpris/cover_art.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

namespace velmora::app {

namespace {

using namespace messages;

bool is_stream(binding::SongRecord const& song)
{
    return song.kind == binding::SongKindStream;
}

} // namespace

FrameMediaPlayer::FrameMediaPlayer(PlayerFrame& frame)
    : m_frame(frame)
{ }

mpris::PlaybackStatus FrameMediaPlayer::status()
{
    // Every state other than playing or paused, StateOther included, counts as stopped.
    switch (m_frame.play_state()) {
    case engine_codes::StatePlaying:
        return mpris::PlaybackStatus::Playing;
    case engine_codes::StatePaused:
        return mpris::PlaybackStatus::Paused;
    default:
        return mpris::PlaybackStatus::Stopped;
    }
}

std::uint64_t FrameMediaPlayer::track_number()
{
    auto const& song = m_frame.controller().current_song();
    // No path means no song: number 0, and track() then returns nothing.
    if (!song.path[0])
        return 0;
    // Path and play-list place together: the same file at another place counts as a new song. The
    // number rises on each change, so songs A, B, then A again get 1, 2, 3.
    std::string key = std::string(song.path) + '\n' + std::to_string(song.play_list_index);
    if (key != m_song_key) {
        m_song_key = std::move(key);
        ++m_number;
    }
    return m_number;
}

std::optional<mpris::Track> FrameMediaPlayer::track()
{
    std::uint64_t const number = track_number();
    if (!number)
        return std::nullopt;
    auto const& song = m_frame.controller().current_song();
    std::string const path = song.path;
    // The engine is asked for the length only when it exists; otherwise 0.
    int const total_ms = m_frame.play_state() != engine_codes::StateOther
        ? m_frame.controller().ensure_engine().get_total_play_time()
        : 0;
    auto& lyrics = m_frame.lyrics();
    bool const song_lyrics = lyrics.is_song(path);
    // Number, tags, stream title, length and lyric line count (-1 when the lyrics are not this
    // song's) in one text; an unchanged text returns the cached track.
    std::string source = std::to_string(number) + '\n' + song.title + '\n' + song.artist + '\n' + song.album + '\n'
        + m_frame.controller().stream_title() + '\n' + std::to_string(total_ms) + '\n'
        + std::to_string(song_lyrics ? lyrics.line_count() : -1);
    if (m_track && source == m_track_source)
        return m_track;
    m_track_source = std::move(source);

    mpris::Track track;
    // A stream keeps its address as the URL and prefers the stream title to the song's title.
    if (is_stream(song)) {
        track.url = common::to_utf8(path);
        auto const& stream_title = m_frame.controller().stream_title();
        track.title = common::to_utf8(stream_title.empty() ? std::string(song.title) : stream_title);
    } else {
        // A local file becomes a fully encoded file URL.
        track.url = QUrl::fromLocalFile(QString::fromStdString(common::to_utf8(path)))
                        .toString(QUrl::FullyEncoded)
                        .toStdString();
        track.title = common::to_utf8(song.title);
    }
    track.artist = common::to_utf8(song.artist);
    track.album = common::to_utf8(song.album);
    // The engine's length in milliseconds wins when above 0: 2500 ms gives 2,500,000 µs. Otherwise
    // the tag's seconds, negatives as 0: 180 s gives 180,000,000 µs.
    track.length_us
        = total_ms > 0 ? std::int64_t(total_ms) * 1000 : std::int64_t(std::max(song.length_seconds, 0)) * 1'000'000;

    // A new number clears the cover; streams never get one.
    if (m_cover_number != number) {
        m_cover_number = number;
        m_cover_url.clear();
        if (!is_stream(song))
            if (auto const cover = mpris::cached_cover_art(path, mpris::cover_cache_folder()))
                m_cover_url = QUrl::fromLocalFile(QString::fromStdString(cover->string())).toString().toStdString();
    }
    track.art_url = m_cover_url;

    // Lines without text are skipped; the rest are joined by single newlines.
    if (song_lyrics)
        for (auto const& line : lyrics.document().lines()) {
            if (!line.text)
                continue;
            if (!track.lyrics.empty())
                track.lyrics += '\n';
            track.lyrics += common::to_utf8(*line.text);
        }
    m_track = std::move(track);
    return m_track;
}

std::int64_t FrameMediaPlayer::position_us()
{
    int const state = m_frame.play_state();
    // Outside playing or paused the position is 0; a negative play time also reads as 0.
    if (state != engine_codes::StatePlaying && state != engine_codes::StatePaused)
        return 0;
    return std::int64_t(std::max(m_frame.controller().ensure_engine().get_current_play_time(), 0)) * 1000;
}

double FrameMediaPlayer::volume()
{
    auto const& settings = m_frame.settings();
    // Muted reads as 0; otherwise the fraction of max_volume, so half of it gives 0.5.
    return settings.mute ? 0.0 : double(settings.volume) / settings::Settings::max_volume;
}

bool FrameMediaPlayer::shuffle()
{
    return m_frame.settings().shuffle;
}

mpris::LoopStatus FrameMediaPlayer::loop_status()
{
    // All repeats the playlist, One the track, and Off falls through to None.
    switch (m_frame.settings().repeat) {
    case messages::RepeatMode::All:
        return mpris::LoopStatus::Playlist;
    case messages::RepeatMode::One:
        return mpris::LoopStatus::Track;
    case messages::RepeatMode::Off:
        break;
    }
    return mpris::LoopStatus::None;
}

void FrameMediaPlayer::command(unsigned id)
{
    platform::send_message(m_frame.main_window(), Command, id);
}

void FrameMediaPlayer::seek_to(std::int64_t position_us)
{
    int const state = m_frame.play_state();
    if (state != engine_codes::StatePlaying && state != engine_codes::StatePaused)
        return;
    // Ignored unless playing or paused; microseconds become milliseconds, capped at INT32_MAX:
    // 5,000,000 µs seeks to 5000 ms.
    m_frame.controller().seek_to(static_cast<int>(std::min<std::int64_t>(position_us / 1000, INT32_MAX)));
}

// The desktop's volume makes the player audible: a muted player is unmuted by it.
void FrameMediaPlayer::set_volume(double level)
{
    // Clamped to 0..1 then scaled and rounded, so 2.0 is max_volume and -1 is 0.
    int const volume = static_cast<int>(std::lround(std::clamp(level, 0.0, 1.0) * settings::Settings::max_volume));
    m_frame.controller().set_volume(volume);
    // Shows the setting as it stands after the controller's change.
    m_frame.window().show_volume(m_frame.settings().volume);
    // CommandMute is sent only while muted and only for a volume above 0, so a 0 keeps the mute.
    if (m_frame.settings().mute && volume > 0)
        command(CommandMute);
}

void FrameMediaPlayer::open(std::string const& path_or_address)
{
    std::string const path = common::from_utf8(path_or_address);
    // The UTF-8 text is converted first and passed as a pointer to this local string.
    platform::send_message(m_frame.main_window(), InstanceOpenFile, reinterpret_cast<platform::WParam>(path.c_str()));
}

void FrameMediaPlayer::raise()
{
    platform::send_message(m_frame.main_window(), InstanceRaise);
}

// The desktop finds the player on the session bus. Without a bus (none set and none at its
// usual place) nothing is asked for: an automatic start of one is never wanted.
void PlayerFrame::publish_media_player()
{
    // A bus counts when its address is set or a "bus" entry exists under XDG_RUNTIME_DIR; a
    // failing existence check counts as absent.
    bool const bus_named = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    std::error_code error;
    bool const bus_in_place = !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
        && std::filesystem::exists(std::filesystem::path(qgetenv("XDG_RUNTIME_DIR").toStdString()) / "bus", error);
    if (!bus_named && !bus_in_place) {
        common::trace("media player: no session bus, the desktop cannot drive the player\r\n");
        return;
    }
    m_media_port = std::make_unique<FrameMediaPlayer>(*this);
    auto published = mpris::MprisService::publish(QDBusConnection::sessionBus(), *m_media_port);
    // On failure m_media_port stays made but m_mpris stays empty.
    if (!published) {
        common::trace("media player: %s\r\n", published.error().c_str());
        return;
    }
    m_mpris = std::move(*published);
    common::trace("media player: %s on the session bus\r\n", m_mpris->bus_name_taken().toStdString().c_str());
}

} // namespace velmora::app
