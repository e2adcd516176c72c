// lyricsd's check of uploads on arbitrary bytes: artist, title and length on the first three
// lines, the lyric after them. Whatever it takes must be storable as it is.

#include "tests/fuzz/require.h"
#include "tools/lyricsd/catalogue.h"
#include "tools/lyricsd/upload.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace velmora::lyricsd;
    std::string_view rest(reinterpret_cast<char const*>(data), size);
    auto line = [&]() -> std::optional<std::string> {
        auto const end = rest.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string text(rest.substr(0, end));
        rest.remove_prefix(end + 1);
        return text;
    };
    UploadRequest request;
    request.artist = line();
    request.title = line();
    request.length = line();
    request.content_type = "text/plain; charset=utf-8";
    request.body = rest;
    auto const song = read_upload(request);
    if (!song) {
        velmora::fuzz::require(song.error().status >= 400 && song.error().text.starts_with("refused: "));
        return 0;
    }
    velmora::fuzz::require(!unstorable_song(*song));
    velmora::fuzz::require(!song->artist.empty() && song->artist.size() <= 259 && song->title.size() <= 259);
    velmora::fuzz::require(song->length_seconds >= 1 && song->length_seconds <= 86'400);
    velmora::fuzz::require(!song->lyric.empty());
    return 0;
}
