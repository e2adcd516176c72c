#include "tools/lyricsd/lyric_files.h"

#include "common/codepage.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace velmora::lyricsd {
namespace {

constexpr std::string_view word_timed_header = "TQS_SYNC 1.0.0.0";
constexpr std::size_t largest_lyric_file = 4 * 1024 * 1024;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int digits(std::string_view text) // all digits: the value; else -1
{
    if (text.empty())
        return -1;
    int value = 0;
    for (char c : text) {
        if (!is_digit(c) || value > 100'000'000)
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool is_valid_utf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        auto const lead = static_cast<unsigned char>(text[at]);
        std::size_t const length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || at + length > text.size())
            return false;
        for (std::size_t n = 1; n < length; ++n)
            if ((static_cast<unsigned char>(text[at + n]) & 0xC0) != 0x80)
                return false;
        at += length;
    }
    return true;
}

std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t const end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        std::size_t const next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
        text.remove_prefix(next);
    }
    return lines;
}

std::string join_lines(std::vector<std::string> const& lines, bool break_after_last)
{
    std::string text;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        text += lines[n];
        if (n + 1 < lines.size() || break_after_last)
            text += "\r\n";
    }
    return text;
}

// "[mm:ss:hh]" at the start of a line: hundredths of a second, or -1.
int line_timed_tag(std::string_view line)
{
    if (line.size() < 10 || line[0] != '[' || line[3] != ':' || line[6] != ':' || line[9] != ']')
        return -1;
    int const minutes = digits(line.substr(1, 2)), seconds = digits(line.substr(4, 2)), hundredths = digits(line.substr(7, 2));
    if (minutes < 0 || seconds < 0 || hundredths < 0)
        return -1;
    return minutes * 6000 + seconds * 100 + hundredths;
}

// "[mm:ss:mmm]" as word-timed text writes it: milliseconds, or -1.
int word_timed_tag(std::string_view tag)
{
    if (tag.size() < 11 || tag[0] != '[' || tag[3] != ':' || tag[6] != ':' || tag[10] != ']')
        return -1;
    int const minutes = digits(tag.substr(1, 2)), seconds = digits(tag.substr(4, 2)), milliseconds = digits(tag.substr(7, 3));
    if (minutes < 0 || seconds < 0 || milliseconds < 0)
        return -1;
    return minutes * 60000 + seconds * 1000 + milliseconds;
}

int seconds_rounded_up(long long milliseconds)
{
    return static_cast<int>((milliseconds + 999) / 1000);
}

std::expected<LyricFile, std::string> parse_word_timed(std::vector<std::string_view> const& lines)
{
    LyricFile file { Form::WordTimed };
    std::vector<std::string> kept;
    int timed = 0;
    long long last_end = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string_view const line = lines[n];
        kept.emplace_back(line);
        if (n == 0)
            continue;
        if (timed == 0 && line.starts_with("Title="))
            file.title = std::string(line.substr(6));
        else if (timed == 0 && line.starts_with("Singer="))
            file.artist = std::string(line.substr(7));
        if (word_timed_tag(line) < 0 || word_timed_tag(line.substr(std::min<std::size_t>(11, line.size()))) < 0)
            continue;
        ++timed;
        // The line's last end time: the second tag of each segment.
        for (std::size_t at = line.find('['); at != std::string_view::npos; at = line.find('[', at + 22)) {
            int const end = word_timed_tag(line.substr(std::min(at + 11, line.size())));
            if (word_timed_tag(line.substr(at)) < 0 || end < 0)
                break;
            last_end = std::max<long long>(last_end, end);
        }
    }
    if (timed == 0)
        return std::unexpected("word-timed text without a timed line");
    file.text = join_lines(kept, true);
    file.length_seconds = seconds_rounded_up(last_end);
    return file;
}

std::expected<LyricFile, std::string> parse_line_timed(std::vector<std::string_view> const& lines)
{
    LyricFile file { Form::LineTimed };
    std::vector<std::string> kept;
    int last = -1;
    for (std::string_view line : lines) {
        int const time = line_timed_tag(line);
        if (time < 0)
            continue;
        kept.emplace_back(line);
        last = std::max(last, time);
    }
    if (kept.empty())
        return std::unexpected("line-timed text without a timed line");
    file.text = join_lines(kept, false);
    file.length_seconds = seconds_rounded_up(static_cast<long long>(last) * 10);
    return file;
}

// "[mm:ss]", "[mm:ss.xx]", "[mm:ss.xxx]" at the start of text: the tag's length and its time
// in milliseconds, or nothing.
std::optional<std::pair<std::size_t, long long>> lrc_tag(std::string_view text)
{
    std::size_t const close = text.find(']');
    if (text.empty() || text[0] != '[' || close == std::string_view::npos)
        return std::nullopt;
    std::string_view const inside = text.substr(1, close - 1);
    std::size_t const colon = inside.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view const seconds_text = inside.substr(colon + 1);
    std::size_t const dot = seconds_text.find_first_of(".:");
    int const minutes = digits(inside.substr(0, colon));
    int const seconds = digits(seconds_text.substr(0, dot));
    int fraction = 0;
    std::size_t fraction_digits = 0;
    if (dot != std::string_view::npos) {
        fraction_digits = seconds_text.size() - dot - 1;
        fraction = digits(seconds_text.substr(dot + 1));
    }
    if (minutes < 0 || seconds < 0 || fraction < 0 || seconds > 59 || fraction_digits > 3)
        return std::nullopt;
    long long milliseconds = (static_cast<long long>(minutes) * 60 + seconds) * 1000;
    milliseconds += fraction_digits == 1 ? fraction * 100 : fraction_digits == 2 ? fraction * 10 : fraction;
    return std::pair { close + 1, milliseconds };
}

std::string metadata(std::string_view line, std::string_view name)
{
    if (line.size() < name.size() + 3 || line[0] != '[' || line.back() != ']'
        || !common::equals_ignoring_case(line.substr(1, name.size()), name) || line[name.size() + 1] != ':')
        return {};
    return std::string(common::trim(line.substr(name.size() + 2, line.size() - name.size() - 3)));
}

// Strips the word times of enhanced LRC ("<mm:ss.xx>").
std::string without_word_times(std::string_view text)
{
    std::string plain;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '<') {
            std::size_t const close = text.find('>', at);
            if (close != std::string_view::npos && lrc_tag("[" + std::string(text.substr(at + 1, close - at - 1)) + "]")) {
                at = close + 1;
                continue;
            }
        }
        plain += text[at++];
    }
    return plain;
}

std::expected<LyricFile, std::string> parse_lrc(std::vector<std::string_view> const& lines)
{
    LyricFile file { Form::LineTimed };
    long long offset = 0;
    std::multimap<long long, std::string> timed;
    for (std::string_view line : lines) {
        if (auto value = metadata(line, "ar"); !value.empty())
            file.artist = value;
        else if (auto value = metadata(line, "ti"); !value.empty())
            file.title = value;
        else if (auto value = metadata(line, "length"); !value.empty()) {
            if (auto tag = lrc_tag("[" + value + "]"))
                file.length_seconds = seconds_rounded_up(tag->second);
        } else if (auto value = metadata(line, "offset"); !value.empty())
            offset = std::strtoll(value.c_str(), nullptr, 10);
        // One line may carry several tags: the text is repeated at each time.
        std::vector<long long> times;
        std::string_view rest = line;
        while (auto tag = lrc_tag(rest)) {
            times.push_back(tag->second);
            rest.remove_prefix(tag->first);
        }
        for (long long time : times)
            timed.emplace(time, without_word_times(rest));
    }
    if (timed.empty())
        return std::unexpected("LRC text without a timed line");
    std::vector<std::string> converted;
    long long last = 0;
    for (auto const& [time, text] : timed) {
        // LRC's offset moves the lyric earlier when positive.
        long long const hundredths = std::max<long long>(0, (time - offset) / 10);
        if (hundredths >= 100 * 6000)
            continue; // beyond 99:59.99, which line-timed text cannot say
        char tag[16];
        std::snprintf(tag, sizeof tag, "[%.2d:%.2d:%.2d]", static_cast<int>(hundredths / 6000),
            static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100));
        converted.push_back(tag + text);
        last = std::max(last, hundredths);
    }
    if (converted.empty())
        return std::unexpected("LRC text without a timed line");
    file.text = join_lines(converted, false);
    if (file.length_seconds == 0)
        file.length_seconds = seconds_rounded_up(last * 10);
    return file;
}

} // namespace

std::expected<LyricFile, std::string> parse_lyric_text(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    std::string const text = is_valid_utf8(bytes) ? std::string(bytes) : common::to_utf8(bytes, common::CodePage::Cp949);
    auto const lines = split_lines(text);
    if (lines.empty())
        return std::unexpected("empty lyric text");
    std::string_view first = lines.front();
    if (first.starts_with('?'))
        first.remove_prefix(1);
    if (first == word_timed_header)
        return parse_word_timed(lines);
    bool const lrc = std::ranges::any_of(lines, [](std::string_view line) {
        auto const tag = lrc_tag(line);
        return (tag && line_timed_tag(line) < 0) || !metadata(line, "ar").empty() || !metadata(line, "ti").empty();
    });
    return lrc ? parse_lrc(lines) : parse_line_timed(lines);
}

std::expected<LyricFile, std::string> read_lyric_file(std::filesystem::path const& path)
{
    std::error_code error;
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
    if (!parsed)
        return std::unexpected(path.string() + ": " + parsed.error());
    return parsed;
}

bool is_lyric_file_name(std::filesystem::path const& path)
{
    std::string const extension = path.extension().string();
    return common::equals_ignoring_case(extension, ".tqs") || common::equals_ignoring_case(extension, ".lrc")
        || common::equals_ignoring_case(extension, ".txt");
}

} // namespace velmora::lyricsd
