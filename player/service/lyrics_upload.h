#pragma once
// Offering lyrics to the lyrics service: the upload request and what its reply says. The
// service keeps an offer for a maintainer to accept (or, when it trusts its users, adds it at
// once); which store it uses is none of the client's business.
//
//   POST host + "/lyrics/upload?artist=A&title=T&length=SECONDS[&signature=HEX32]"
//   Content-Type: text/plain; charset=utf-8, the lyric as the body
//
// The reply's status says what became of it: 201 accepted ("accepted SONG_ID"), 202 pending
// ("pending ID"), anything else refused ("refused: REASON").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::service {

namespace paths {
inline constexpr std::string_view lyrics_upload = "/lyrics/upload";
} // namespace paths

inline constexpr std::string_view lyrics_upload_type = "text/plain; charset=utf-8";

struct LyricsOffer {
    std::string artist; // UTF-8, with its spaces
    std::string title;
    int length_seconds { 0 };
    std::optional<std::string> signature; // the song signature, when it could be computed
    std::string lyric; // word-timed, line-timed or LRC text in UTF-8
};

// The upload's address; every value byte outside letters, digits and "-._~" is percent-escaped.
std::string lyrics_upload_url(std::string_view host, LyricsOffer const&);

enum class UploadOutcome {
    Accepted,
    Pending,
    Refused,
};

struct UploadAnswer {
    int status { 0 };
    std::string text; // the reply's text, its line break dropped

    UploadOutcome outcome() const;
    // The song id (accepted) or the contribution's id (pending); 0 when refused.
    std::int64_t id() const;
};

} // namespace velmora::service
