// Every parser of service replies on arbitrary bytes: list shapes, counts, single replies,
// the signature reply and the descramblers must neither crash nor read past the input.

#include "player/service/lyric_retrieval.h"
#include "player/service/replies.h"
#include "player/service/scramble.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace velmora::service;
    // The library always delivers NUL-terminated text; replies never hold a NUL of their own.
    std::string const body(reinterpret_cast<char const*>(data), size);
    std::string_view const text(body.c_str());
    std::uintptr_t const capacity = size > 0 ? data[0] : 0;

    (void)reply_count(text);
    (void)single_reply_length(text);
    (void)single_reply_lyric(text);
    for (auto shape : { ListShape::WordTimedSongs, ListShape::LineTimedSongs, ListShape::Artists,
             ListShape::WordTimedTitles, ListShape::LineTimedTitles }) {
        auto const records = parse_list(text, shape);
        (void)choose_by_length(records, static_cast<int>(size), LengthRule::WithinTwoSeconds);
        (void)choose_by_length(records, -static_cast<int>(size), LengthRule::Nearest);
    }
    (void)signature_reply_id(capacity, text);
    for (auto kind : { ScrambleKind::WordTimed, ScrambleKind::LineTimed, ScrambleKind::Legacy })
        (void)descramble(kind, text);

    SongQuery song;
    song.path = "/song.mp3";
    song.length_seconds = 200;
    LyricRetrieval retrieval(ServiceHosts::all_at("http://127.0.0.1:1"), song);
    for (auto kind : { RequestKind::SignatureLookup, RequestKind::WordTimedSearch, RequestKind::WordTimedById,
             RequestKind::LineTimedSearch, RequestKind::LineTimedById })
        (void)retrieval.on_reply(kind, body.size() + 11, body.c_str(), "/song.mp3");
    return 0;
}
