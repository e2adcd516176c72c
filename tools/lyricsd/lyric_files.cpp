/*
 * Turns the bytes of a lyric file into a LyricFile. The bytes go to UTF-8 through
 * common::text_file_to_utf8, and every line break becomes "\r\n". The text is then matched against
 * three forms in a fixed order: word-timed text, text with a line tag, then LRC. Word-timed and
 * line-timed text go to the lyrics core's parsers, and their length is the last timed point,
 * rounded up. LRC is first converted into one of those two forms, then takes the LRC document's
 * artist and title and any "[length:]". read_lyric_file adds the size limit and the file reading,
 * and prefixes every error with the path.
 */
#include "tools/lyricsd/lyric_files.h"

#include "common/codepage.h"
#include "player/lyrics/line_timed_text.h"
#include "player/lyrics/lrc.h"
#include "player/lyrics/sync_document.h"
#include "player/lyrics/time_tag.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <vector>

namespace velmora::lyricsd {
namespace {

// 4 MiB, 4,194,304 bytes. read_lyric_file refuses larger files from their size, before reading
// them.
constexpr std::size_t largest_lyric_file = 4 * 1024 * 1024;

// Every line break as "\r\n".
std::string with_crlf(std::string_view text)
{
    std::string out;
    // Only a capacity hint: it allows one extra byte per 16 for LF-only text that grows to CRLF.
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A "\r\n" pair is written once, and a lone "\r" or "\n" becomes "\r\n". For example,
        // "a\rb\nc\r\n" gives "a\r\nb\r\nc\r\n".
        if (text[at] == '\r') {
            out += "\r\n";
            if (at + 1 < text.size() && text[at + 1] == '\n')
                ++at;
        } else if (text[at] == '\n') {
            out += "\r\n";
        } else {
            out += text[at];
        }
    }
    return out;
}

int seconds_rounded_up(std::int64_t milliseconds)
{
    // Rounds up to whole seconds: 61001 gives 62, 60000 gives 60, and 0 gives 0.
    return static_cast<int>((milliseconds + 999) / 1000);
}

std::string header_value(std::string_view header, std::string_view key)
{
    // Returns the rest of the first line that starts with the key, untrimmed and case-sensitive.
    // On the last line, find gives npos and the clamp gives the header's end, so at passes the
    // size and the loop stops.
    for (std::size_t at = 0; at < header.size();) {
        std::size_t const end = std::min(header.find("\r\n", at), header.size());
        std::string_view const line = header.substr(at, end - at);
        if (line.starts_with(key))
            return std::string(line.substr(key.size()));
        at = end + 2;
    }
    return {};
}

std::expected<LyricFile, std::string> word_timed(std::string text)
{
    lyrics::SyncDocument document;
    if (!document.parse(text))
        return std::unexpected("word-timed text without a timed line");
    LyricFile file { Form::WordTimed };
    file.title = header_value(document.header(), "Title=");
    file.artist = header_value(document.header(), "Singer=");
    // The greatest segment end over all lines, passed to seconds_rounded_up as milliseconds.
    std::uint32_t last = 0;
    for (auto const& line : document.lines())
        for (auto const& segment : line.segments)
            last = std::max(last, segment.end);
    file.length_seconds = seconds_rounded_up(last);
    file.text = std::move(text);
    return file;
}

std::expected<LyricFile, std::string> line_timed(std::string_view text)
{
    std::vector<lyrics::LyricLine> lines = lyrics::parse_line_timed_text(text);
    // Lines without text are dropped before the emptiness check. A file of only empty timed lines
    // is therefore refused, and the stored text is rewritten from the remaining lines only.
    std::erase_if(lines, [](lyrics::LyricLine const& line) { return !line.has_text(); });
    if (lines.empty())
        return std::unexpected("line-timed text without a timed line");
    LyricFile file { Form::LineTimed };
    std::int32_t last = 0;
    for (auto const& line : lines)
        last = std::max(last, line.time);
    // Line times are multiplied by 10 to get milliseconds, and widened to 64 bits first so this
    // cannot overflow. For example, 12345 gives 123450 ms, which is 124 s.
    file.length_seconds = seconds_rounded_up(std::int64_t { last } * 10);
    file.text = lyrics::write_line_timed_text(lines);
    return file;
}

// "[length: mm:ss]", which the LRC reader leaves aside; 0 when absent or not a song's length.
int lrc_length(std::string_view text)
{
    constexpr int longest_song_seconds = 24 * 60 * 60;
    // Only the first "[length:" counts; 8 is its length. Without a later ']' the count underflows,
    // and substr clamps it to the rest of the text.
    std::size_t const at = text.find("[length:");
    if (at == std::string_view::npos)
        return 0;
    std::string_view value = text.substr(at + 8, text.find(']', at) - at - 8);
    value = common::trim(value);
    // The value is split at the first colon, so "3:25" gives 205. A value without a colon gives 0.
    std::size_t const colon = value.find(':');
    if (colon == std::string_view::npos)
        return 0;
    // The leading digits of each part, as atoi reads them, without its overflow.
    auto number = [](std::string_view digits) {
        digits = common::trim(digits);
        long long parsed = 0;
        // from_chars takes the leading digits and ignores the rest, so "03x" gives 3. No digits,
        // an overflow or a negative number gives -1.
        auto const [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
        return error == std::errc() && parsed >= 0 ? parsed : -1;
    };
    long long const minutes = number(value.substr(0, colon));
    long long const seconds = number(value.substr(colon + 1));
    // Capping minutes at 1440 keeps the multiplication small. "1440:00" gives 86400 and is kept;
    // "1440:01" is over the limit and gives 0. Seconds above 59 are allowed on their own, so
    // "0:90" gives 90.
    if (minutes < 0 || seconds < 0 || minutes > longest_song_seconds / 60)
        return 0;
    long long const length = minutes * 60 + seconds;
    return length <= longest_song_seconds ? static_cast<int>(length) : 0;
}

std::expected<LyricFile, std::string> from_lrc(std::string_view text)
{
    lyrics::LrcDocument const document = lyrics::parse_lrc(text);
    if (document.lines.empty())
        return std::unexpected("LRC text without a timed line");
    // Enhanced LRC, with word times, becomes word-timed text; plain LRC line-timed text.
    auto converted = document.has_word_tags() ? word_timed(lyrics::lrc_to_lyric_text(document))
                                              : line_timed(lyrics::lrc_to_lyric_text(document));
    if (!converted)
        return converted;
    // The LRC tags replace whatever the converted text's header gave, even when the tags are
    // empty.
    converted->artist = document.artist;
    converted->title = document.title;
    // "[length:]" wins only when it is positive; otherwise the length from the last timed point
    // stays.
    if (int const length = lrc_length(text); length > 0)
        converted->length_seconds = length;
    return converted;
}

bool has_line_tag(std::string_view text)
{
    // Tries parse_line_tag at the start of each "\r\n"-separated line, on the text from there to
    // the end. The first line that parses decides.
    for (std::size_t at = 0; at < text.size();) {
        if (lyrics::parse_line_tag(text.substr(at)))
            return true;
        std::size_t const end = text.find("\r\n", at);
        if (end == std::string_view::npos)
            break;
        at = end + 2;
    }
    return false;
}

} // namespace

std::expected<LyricFile, std::string> parse_lyric_text(std::string_view bytes)
{
    // The conversion and normalisation come before the emptiness check. The first form that
    // matches decides, and text matching none is refused.
    std::string const text = with_crlf(common::text_file_to_utf8(bytes));
    if (text.empty())
        return std::unexpected("empty lyric text");
    if (lyrics::is_word_timed_text(text))
        return word_timed(text);
    if (has_line_tag(text))
        return line_timed(text);
    if (lyrics::looks_like_lrc(text))
        return from_lrc(text);
    return std::unexpected("no time tags of line-timed, word-timed or LRC text");
}

std::expected<LyricFile, std::string> read_lyric_file(std::filesystem::path const& path)
{
    std::error_code error;
    // The size is checked before reading, so an oversized file is never loaded into memory.
    auto const size = std::filesystem::file_size(path, error);
    if (error)
        return std::unexpected(path.string() + ": " + error.message());
    if (size > largest_lyric_file)
        return std::unexpected(path.string() + ": " + std::to_string(size) + " bytes is too large for a lyric file");
    std::ifstream file(path, std::ios::binary);
    std::string const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.eof() && file.fail())
        return std::unexpected(path.string() + ": cannot be read");
    auto parsed = parse_lyric_text(bytes);
    // Parse errors get the path prefixed, like the I/O errors above.
    if (!parsed)
        return std::unexpected(path.string() + ": " + parsed.error());
    return parsed;
}

bool is_lyric_file_name(std::filesystem::path const& path)
{
    // Only the last extension counts, in any case: "x.LRC" is a lyric file, "x.lrc.bak" is not.
    std::string const extension = path.extension().string();
    return common::equals_ignoring_case(extension, ".tqs") || common::equals_ignoring_case(extension, ".lrc")
        || common::equals_ignoring_case(extension, ".txt");
}

} // namespace velmora::lyricsd
