#pragma once
// Contributions through lyricsd's upload endpoint:
//
//   POST /lyrics/upload?artist=A&title=T&length=SECONDS[&signature=HEX32]
//   Content-Type: text/plain; charset=utf-8
//   <the lyric: word-timed, line-timed or LRC text>
//
// Everything an upload brings is checked here before it reaches the catalogue, where it is
// only ever a bound value: artist and title are UTF-8 without control characters, of at most
// 259 bytes (as the player keeps them); the length is 1 to 86,400 seconds; a signature is 32
// hexadecimal digits; the lyric is UTF-8 text with at least one time tag, stored in the form
// and with the line breaks an import gives it. A refusal says why with its status:
//
//   201 accepted at once (a trusted service): "accepted SONG_ID"
//   202 kept for a maintainer to accept: "pending ID"
//   400 a missing or malformed field, or a lyric that is no lyric text
//   409 this address already has a contribution for the song waiting
//   415 a body that is not "text/plain" in UTF-8
//   429 this address has as many contributions waiting as it may
//   503 the queue of contributions is full, or the catalogue cannot be reached
// (a body larger than max_upload_bytes is refused with 413 by the front before it is read).

#include "tools/lyricsd/catalogue.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::lyricsd {

inline constexpr std::size_t max_upload_bytes = 256 * 1024;

// An upload as it arrived: the query's values (decoded) and the body.
struct UploadRequest {
    std::optional<std::string> artist;
    std::optional<std::string> title;
    std::optional<std::string> length;
    std::optional<std::string> signature;
    std::string content_type;
    std::string_view body;
};

struct UploadReply {
    int status { 0 };
    std::string text;
};

// The song an upload offers, or the reply that refuses it.
std::expected<NewSong, UploadReply> read_upload(UploadRequest const&);

struct UploadPolicy {
    bool trusted { false }; // accepted at once, for a private service
    ContributionLimits limits;
};

// Checks an upload and offers it to the catalogue (or adds it, when trusted).
UploadReply take_upload(
    Catalogue&, UploadRequest const&, std::string const& uploader, std::int64_t now, UploadPolicy const&);

// The address an upload counts against: the peer's, or, when the peer is one of the trusted
// proxies, the last address of its X-Forwarded-For (the one the proxy saw), when that is an
// address at all.
std::string uploader_address(
    std::string const& peer, std::string_view forwarded_for, std::span<std::string const> trusted_proxies);

} // namespace velmora::lyricsd
