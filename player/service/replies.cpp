/*
 * Parses lyrics service replies with byte searches for "@#" and "\r\n" over string views, so
 * nothing reads past the given text. FieldReader walks fields one at a time, parse_int supplies
 * the numbers, and bounded() cuts each list field to field_limit. parse_list, the single-reply
 * readers and the length helpers feed choose_by_length(), which picks a record by song length.
 */
#include "player/service/replies.h"

#include "common/codepage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace velmora::service {
namespace {

constexpr std::string_view field_end = "@#";
constexpr std::string_view line_break = "\r\n";
// A body capacity above this reads as absent (a body of 655,360 bytes or more).
constexpr std::uintptr_t largest_capacity = 1'000'000;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}
bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// C atoi: leading white space, an optional sign, digits; saturated instead of overflowing.
int parse_int(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && is_space(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && is_digit(text[at]); ++at)
        value = std::min<long long>(value * 10 + (text[at] - '0'), static_cast<long long>(INT_MAX) + 1);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// A field's text as the player keeps it: cut to field_limit bytes on a character boundary.
std::string bounded(std::string_view field)
{
    return std::string(field.substr(0, common::cut_length(field, field_limit)));
}

// Splits text at "@#" into fields, one call at a time.
class FieldReader {
public:
    explicit FieldReader(std::string_view text)
        : m_rest(text)
    { }

    // The next field, or nothing when no "@#" ends it.
    std::optional<std::string_view> next()
    {
        std::size_t const end = m_rest.find(field_end);
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string_view const field = m_rest.substr(0, end);
        m_rest.remove_prefix(end + field_end.size());
        return field;
    }
    // Fields after the first of a record: a missing "@#" gives the rest of the text.
    std::string_view next_or_rest()
    {
        if (auto field = next())
            return *field;
        // Hands over whatever is left and empties the reader, so later calls return empty fields.
        return std::exchange(m_rest, std::string_view());
    }

private:
    std::string_view m_rest;
};

} // namespace

std::optional<std::string_view> accepted_body(std::uintptr_t capacity, char const* body)
{
    // Accepts capacities 11 through 1,000,000 with a non-null body.
    if (capacity <= 10 || capacity > largest_capacity || body == nullptr)
        return std::nullopt;
    return std::string_view(body);
}

int reply_count(std::string_view text)
{
    std::size_t const end = text.find(field_end);
    return end == std::string_view::npos ? 0 : parse_int(text.substr(0, end));
}

CountClass classify_count(int count)
{
    return count <= 0 ? CountClass::Nothing : count == 1 ? CountClass::One : CountClass::List;
}

std::string_view single_reply_lyric(std::string_view text)
{
    std::size_t const at = text.find(line_break);
    return at == std::string_view::npos ? std::string_view() : text.substr(at + line_break.size());
}

// The first field (the count) is skipped; "1@#359@#..." gives the three-character length 359, read
// as 3 * 60 + 59 = 239 seconds.
int single_reply_length(std::string_view text)
{
    FieldReader fields(text);
    if (!fields.next())
        return 0;
    auto const length = fields.next();
    if (!length || (length->size() != 4 && length->size() != 3))
        return 0;
    return length_text_seconds(*length);
}

int length_text_seconds(std::string_view text)
{
    // parse_int stops at the first non-digit, so "0359" gives 239, while a stray character yields
    // only the digits before it.
    auto number = [&](std::size_t at, std::size_t count) { return parse_int(text.substr(at, count)); };
    switch (text.size()) {
    case 4:
        return number(0, 2) * 60 + number(2, 2);
    case 3:
        return number(0, 1) * 60 + number(1, 2);
    case 2:
        return number(0, 2);
    default:
        return 0;
    }
}

std::string length_from_title(std::string_view title)
{
    std::string text(title);
    std::erase(text, ' ');
    // "(" d d ":" d d ")"
    for (std::size_t at = 0; at + 7 <= text.size(); ++at) {
        std::string_view const candidate = std::string_view(text).substr(at, 7);
        if (candidate[0] == '(' && is_digit(candidate[1]) && is_digit(candidate[2]) && candidate[3] == ':'
            && is_digit(candidate[4]) && is_digit(candidate[5]) && candidate[6] == ')')
            return std::string { candidate[1], candidate[2], candidate[4], candidate[5] };
    }
    return {};
}

std::vector<LyricSearchResult> parse_list(std::string_view text, ListShape shape)
{
    int const count = reply_count(text);
    std::vector<LyricSearchResult> records;
    FieldReader fields(text);
    // The first fields.next() skips the count field; a reply without any "@#" gives no records.
    if (count <= 0 || !fields.next())
        return records;
    for (int n = 0; n < count; ++n) {
        // A record's id must end with "@#" or the list stops, while later fields may run to the
        // end of the text; "2@#11@#A@#12@#B@#" as Artists gives {11, A} and {12, B}.
        auto const id = fields.next();
        if (!id)
            break;
        LyricSearchResult record;
        record.song_id = parse_int(*id);
        switch (shape) {
        case ListShape::WordTimedSongs:
            record.artist = bounded(fields.next_or_rest());
            record.title = bounded(fields.next_or_rest());
            record.length = bounded(fields.next_or_rest());
            break;
        case ListShape::LineTimedSongs:
            record.artist = bounded(fields.next_or_rest());
            record.title = bounded(fields.next_or_rest());
            // Line-timed song lists carry no length field, so it is taken from the bounded title.
            record.length = length_from_title(record.title);
            break;
        case ListShape::Artists:
            record.artist = bounded(fields.next_or_rest());
            break;
        case ListShape::WordTimedTitles:
            record.title = bounded(fields.next_or_rest());
            record.artist = bounded(fields.next_or_rest());
            record.length = bounded(fields.next_or_rest());
            break;
        case ListShape::LineTimedTitles:
            record.title = bounded(fields.next_or_rest());
            break;
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::optional<std::size_t> choose_by_length(
    std::span<LyricSearchResult const> records, int length_seconds, LengthRule rule)
{
    if (records.empty())
        return std::nullopt;
    std::optional<std::size_t> chosen;
    // Starting at 1000 means a record 1000 s or more away is never chosen, and Nearest then falls
    // back to index 0. The strict comparison keeps the first of equal differences, and an exact
    // match stops the loop: lengths 239 and 241 against 240 choose index 0.
    long long smallest = 1000;
    for (std::size_t n = 0; n < records.size(); ++n) {
        long long const difference
            = std::llabs(static_cast<long long>(length_text_seconds(records[n].length)) - length_seconds);
        if (difference < smallest) {
            smallest = difference;
            chosen = n;
            if (difference == 0)
                break;
        }
    }
    if (rule == LengthRule::WithinTwoSeconds)
        return smallest <= 2 ? chosen : std::nullopt;
    return chosen.value_or(0);
}

std::optional<std::int32_t> signature_reply_id(std::uintptr_t capacity, std::string_view text)
{
    // A failure marker anywhere rules the reply out before the id is read; "1234@#HS" with
    // capacity 9 gives 1234.
    if (text.find("@#HF") != std::string_view::npos)
        return std::nullopt;
    std::size_t const marker = text.find("@#HS");
    if (marker == std::string_view::npos || marker >= 40)
        return std::nullopt;
    int const id = parse_int(text.substr(0, marker));
    if (id <= 0 || capacity < 1 || capacity > 39)
        return std::nullopt;
    return id;
}

} // namespace velmora::service
