#pragma once
// What a song's path or stream address names, judged by its text alone: the one reading the
// engine, the player and the play list share. Texts are in the active code page. The name only
// decides whether a file is taken for a song; the engine and the lyric-tag modules then go by
// what the file holds (an ".ogg" holding Opus plays as Opus).

#include <string_view>

namespace velmora::common {

enum class SongFormat {
    Unknown, // no extension, or one that names no song format
    Mp3,
    Mp2,
    Mp1,
    Ogg,
    Wav,
    Aiff, // ".aif" and ".aiff"
    Wma,
    CdTrack, // ".cda": the shortcut to a track of an audio CD
    Flac,
    Opus, // Opus in Ogg
    Mp4, // ".m4a", ".m4b", ".mp4": AAC (or another coding) in an ISO media file
    Aac, // ".aac": raw AAC in ADTS frames
};

struct SongExtension {
    std::string_view extension; // lower case, with its dot
    SongFormat format;
};

// Every extension a song file may have.
inline constexpr SongExtension song_extensions[] = {
    { ".mp3", SongFormat::Mp3 },
    { ".mp2", SongFormat::Mp2 },
    { ".mp1", SongFormat::Mp1 },
    { ".ogg", SongFormat::Ogg },
    { ".oga", SongFormat::Ogg },
    { ".wav", SongFormat::Wav },
    { ".aif", SongFormat::Aiff },
    { ".aiff", SongFormat::Aiff },
    { ".wma", SongFormat::Wma },
    { ".cda", SongFormat::CdTrack },
    { ".flac", SongFormat::Flac },
    { ".opus", SongFormat::Opus },
    { ".m4a", SongFormat::Mp4 },
    { ".m4b", SongFormat::Mp4 },
    { ".mp4", SongFormat::Mp4 },
    { ".aac", SongFormat::Aac },
};

enum class StreamProtocol {
    None,
    Http, // an HTTP stream (a station, with ICY titles)
    WindowsMedia, // a Windows Media network stream
};

struct StreamScheme {
    std::string_view prefix; // lower case
    StreamProtocol protocol;
};

inline constexpr StreamScheme stream_schemes[] = {
    { "http://", StreamProtocol::Http },
    { "https://", StreamProtocol::Http },
    { "mms://", StreamProtocol::WindowsMedia },
    { "mmst://", StreamProtocol::WindowsMedia },
    { "rtsp://", StreamProtocol::WindowsMedia },
};

// The file name: the text after the last "/" or "\" (never a trail byte of a double-byte
// character).
std::string_view file_name_of(std::string_view location);

// The extension as written, from the last "." of the file name: ".MP3" for "/m/Song.MP3".
// Empty when the name has no dot or only begins with one (".hidden").
std::string_view extension_of(std::string_view location);

// The format its extension names, compared without regard to case.
SongFormat format_of(std::string_view location);

// The stream scheme the text begins with, compared without regard to case; null for none.
StreamScheme const* scheme_at_start(std::string_view location);

// True when a stream scheme stands anywhere in the text, in any case. The player plays such a
// song as a stream; the engine then takes it only when the text begins with the scheme.
bool names_stream(std::string_view location);

} // namespace velmora::common
