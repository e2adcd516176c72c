/*
 * Maps a song location to the kind code the player and its panels exchange: a stream check first,
 * then the format the common module reports.
 */
#include "player/binding/song_kind.h"

#include "common/song_kind.h"

namespace velmora::binding {

SongKind song_kind_of(std::string_view location)
{
    // The stream test comes before the format, so a stream location whose name ends in an audio
    // extension still counts as a stream.
    if (common::names_stream(location))
        return SongKindStream;
    switch (common::format_of(location)) {
    case common::SongFormat::Ogg:
        return SongKindOgg;
    case common::SongFormat::Wav:
    case common::SongFormat::Aiff:
        return SongKindWav;
    case common::SongFormat::Wma:
        return SongKindWma;
    case common::SongFormat::CdTrack:
        return SongKindCda;
    case common::SongFormat::Flac:
        return SongKindFlac;
    case common::SongFormat::Opus:
        return SongKindOpus;
    case common::SongFormat::Mp4:
    case common::SongFormat::Aac:
        return SongKindM4a;
    case common::SongFormat::Mp3:
    case common::SongFormat::Mp2:
    case common::SongFormat::Mp1:
    // MP1, MP2 and unknown formats leave the switch and get the MP3 code below.
    case common::SongFormat::Unknown:
        break;
    }
    return SongKindMp3;
}

} // namespace velmora::binding
