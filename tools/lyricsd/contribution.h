#pragma once
// What lyricsd stores: songs to add (from an import or an accepted contribution) and
// contributions, lyrics offered by players' users that wait until a maintainer accepts them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::lyricsd {

enum class Form {
    LineTimed = 1, // TQS 1.0 text
    WordTimed = 2, // TQS 2.0 text
};

struct NewSong {
    std::string artist;
    std::string title;
    int length_seconds { 0 };
    Form form { Form::LineTimed };
    std::optional<std::string> signature; // the song signature of the audio file, when there is one
    std::string lyric; // plain UTF-8 text with "\r\n" line breaks
    std::string source; // the imported file; importing it again replaces the entry
};

struct Contribution {
    NewSong song; // its source is set when it is accepted
    std::string uploader; // the address it came from
    std::int64_t received { 0 }; // seconds since 1970
};

// One pending entry per song and uploader: the song's form and the keys of its names.
std::string contribution_song_key(NewSong const&);
// The source an accepted contribution is stored under: a later one for the same song replaces
// it. Never a path: it names no file.
std::string contribution_source(std::string_view song_key);

struct PendingContribution {
    std::int64_t id { 0 };
    Contribution contribution;
};

struct ContributionLimits {
    int per_uploader { 10 }; // pending entries of one address
    int total { 1000 }; // pending entries in all
};

enum class OfferOutcome {
    Pending, // stored under id
    AlreadyPending, // this uploader's entry for the song waits already
    UploaderFull, // this uploader has per_uploader entries waiting
    QueueFull, // total entries wait
};

struct Offer {
    OfferOutcome outcome { OfferOutcome::Pending };
    std::int64_t id { 0 };
};

} // namespace velmora::lyricsd
