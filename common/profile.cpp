/*
 * Parses INI profile text into sections that keep every raw line with its own line break, so
 * text() rebuilds the file byte for byte except for edited lines. parse() splits the text into a
 * leading headerless section and one Section per header. index_keys() then maps each folded key to
 * the first line holding it, and m_section_index maps each folded section name to the first
 * section carrying it. Reads look up those indexes and decode the value from the raw line; writes
 * edit or insert raw lines and keep both indexes in step. load() wraps parse() with file reading
 * and marks unusable files so save() refuses to overwrite them, and each free function loads the
 * file anew on every call.
 */
#include "common/profile.h"

#include "common/codepage.h"
#include "common/file_io.h"
#include "common/trace.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace velmora::common {

namespace {

// Stripped from the front by parse() and put back by text(), so a file that had it keeps it.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Lines end with "\n" or "\r\n". A file without any "\n" but with a "\r" is old Mac text,
// whose lines end with a lone "\r"; elsewhere a lone "\r" ends no line.
enum class LineBreaks {
    LineFeed,
    CarriageReturn,
};

LineBreaks line_breaks_of(std::string_view text)
{
    // A single "\n" anywhere makes the whole text LineFeed, even when other lines end with a lone
    // "\r"; e.g. "a\rb\r" is CarriageReturn, but "a\rb\n" is LineFeed and one line.
    return text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos
        ? LineBreaks::CarriageReturn
        : LineBreaks::LineFeed;
}

// The length of the line that starts text, its break included.
std::size_t line_length(std::string_view text, LineBreaks breaks)
{
    std::size_t const end = text.find(breaks == LineBreaks::CarriageReturn ? '\r' : '\n');
    // Example: "ab\r\ncd" in LineFeed mode gives 4, the "\r\n" included; a last line without a
    // break gives the rest of the text.
    return end == std::string_view::npos ? text.size() : end + 1;
}

LineBreaks breaks_of_file(std::string_view line_break)
{
    // Turns the stored break back into a mode, so "\r\n" and "\n" both split at "\n".
    return line_break == "\r" ? LineBreaks::CarriageReturn : LineBreaks::LineFeed;
}

// A raw line without its line break; the last line of a file may have none.
std::string_view content_of(std::string_view line, LineBreaks breaks)
{
    // In CarriageReturn mode one trailing "\r" is dropped; in LineFeed mode a "\r" is dropped only
    // when it stands before the "\n", so "a\r" without "\n" keeps its "\r".
    if (breaks == LineBreaks::CarriageReturn) {
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        return line;
    }
    if (!line.ends_with('\n'))
        return line;
    line.remove_suffix(1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

std::string_view line_break_of(std::string_view line, LineBreaks breaks)
{
    // The break is whatever content_of dropped: "\r\n", "\n", "\r", or empty for an unterminated
    // last line.
    return line.substr(content_of(line, breaks).size());
}

std::string fold(std::string_view name)
{
    // The lookup form of section and key names, trimmed and passed through to_lower, so lookups
    // ignore case and the spacing around a name.
    return to_lower(trim(name));
}

// The name of a section header line, or nothing for any other line. A header without its
// closing bracket names the rest of the line.
std::optional<std::string_view> section_name_of(std::string_view content)
{
    std::string_view const text = trim(content);
    if (!text.starts_with('['))
        return std::nullopt;
    std::string_view name = text.substr(1);
    // When no "]" is found, find_character gives npos and min keeps the whole rest; e.g. "[ Audio
    // " names "Audio", and in "[a]b" the text after the bracket is ignored.
    name = name.substr(0, std::min(name.size(), find_character(name, ']')));
    return trim(name);
}

// A key line's trimmed key and where its "=" sits, which value_of and write_string use to reach
// the value.
struct KeyLine {
    std::string_view key;
    std::size_t equals; // offset of "=" in the line
};

// Key lines are "key=value"; comments (";"), headers and lines without "=" hold no key.
std::optional<KeyLine> key_line_of(std::string_view content)
{
    std::string_view const text = trim(content);
    if (text.empty() || text.starts_with(';') || text.starts_with('['))
        return std::nullopt;
    // The "=" is searched in the untrimmed content so its offset indexes the raw line; the first
    // "=" splits, so "a=b=c" has key "a" and value "b=c".
    std::size_t const equals = find_character(content, '=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return KeyLine { trim(content.substr(0, equals)), equals };
}

// The value of a key line: trimmed, and without one pair of enclosing quotes.
std::string_view value_of(std::string_view content, std::size_t equals)
{
    std::string_view value = trim(content.substr(equals + 1));
    // Quotes are stripped only when both ends carry the same kind: "\"x\"" gives x, but "\"x'"
    // stays as it is. Trimming comes first, so spaces inside the quotes survive.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

bool has_line_break(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool is_valid_section_name(std::string_view name)
{
    // A "]" would end the header early when the file is read back, and a line break would split
    // the header over two lines.
    return !has_line_break(name) && find_character(name, ']') == std::string_view::npos;
}

bool is_valid_key_name(std::string_view key)
{
    std::string_view const name = trim(key);
    // The trimmed name must be non-empty and must not read back as a header or a comment; no "="
    // may appear, since key_line_of splits at the first one.
    return !name.empty() && !has_line_break(key) && !name.starts_with('[') && !name.starts_with(';')
        && find_character(key, '=') == std::string_view::npos;
}

std::string single_line(std::string_view value)
{
    std::string result(value);
    // Each "\r" and "\n" becomes one space, so "a\r\nb" becomes "a  b" with its length unchanged.
    std::replace_if(
        result.begin(), result.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return result;
}

bool is_blank(std::string_view line)
{
    // write_string uses this to place a new key ahead of a section's trailing blank lines.
    return trim(line).empty();
}

} // namespace

std::string_view ProfileFile::content(std::string_view line) const
{
    // Lines are split with the break kind of the whole file, so a lone "\r" inside a LineFeed file
    // stays part of the content.
    return content_of(line, breaks_of_file(m_line_break));
}

std::string_view ProfileFile::line_break(std::string_view line) const
{
    return line_break_of(line, breaks_of_file(m_line_break));
}

ProfileFile ProfileFile::load(std::filesystem::path path)
{
    ProfileFile file;
    file.m_path = std::move(path);
    auto contents = read_whole_file(file.m_path, max_file_size);
    if (!contents) {
        // Only ReadFailure::Unusable sets m_keep_original. Any other failure, such as a missing
        // file, loads empty and can still be saved, which creates the file.
        if (contents.error() == ReadFailure::Unusable) {
            trace("profile: %s cannot be read; its values read as defaults\r\n", file.m_path.c_str());
            file.m_keep_original = true;
        }
        file.parse({});
        return file;
    }
    // A zero byte marks binary data. The file then reads as empty and is kept, since saving the
    // empty parse would replace its contents.
    if (std::memchr(contents->data(), '\0', contents->size()) != nullptr) {
        trace("profile: %s is not a text file; its values read as defaults\r\n", file.m_path.c_str());
        file.m_keep_original = true;
        file.parse({});
        return file;
    }
    file.parse(*contents);
    return file;
}

ProfileFile ProfileFile::from_text(std::string_view text, std::filesystem::path path)
{
    ProfileFile file;
    file.m_path = std::move(path);
    file.parse(text);
    return file;
}

void ProfileFile::parse(std::string_view text)
{
    // Section 0 always exists for the lines before any header, so m_sections.back() is valid in
    // the loop below even when the text starts with a header.
    m_sections.assign(1, Section {});
    m_section_index.clear();
    if (text.starts_with(byte_order_mark)) {
        m_byte_order_mark = byte_order_mark;
        text.remove_prefix(byte_order_mark.size());
    }
    // The break of the first line sets m_line_break, which is used both for splitting and for
    // every line a write adds; a text with no break keeps "\n".
    if (line_breaks_of(text) == LineBreaks::CarriageReturn)
        m_line_break = "\r";
    else if (std::size_t const first_break = text.find('\n'); first_break != std::string_view::npos)
        m_line_break = first_break > 0 && text[first_break - 1] == '\r' ? "\r\n" : "\n";

    while (!text.empty()) {
        // The line keeps its break, so text() can join the lines back unchanged.
        std::string_view const line = text.substr(0, line_length(text, breaks_of_file(m_line_break)));
        text.remove_prefix(line.size());
        if (auto name = section_name_of(content(line))) {
            Section section;
            section.header = line;
            section.name = *name;
            // try_emplace keeps the index of the first section with a given folded name; a later
            // duplicate is still stored and written back, but lookups never reach it.
            m_section_index.try_emplace(fold(*name), m_sections.size());
            m_sections.push_back(std::move(section));
        } else {
            // Any other line, comments and blank lines included, belongs to the section above it.
            m_sections.back().lines.emplace_back(line);
        }
    }
    for (auto& section : m_sections)
        index_keys(section);
}

void ProfileFile::index_keys(Section& section) const
{
    // The map is rebuilt from scratch so that indexes stay right after a line is erased;
    // try_emplace makes the first of duplicate keys win.
    section.keys.clear();
    for (std::size_t index = 0; index < section.lines.size(); ++index)
        if (auto key_line = key_line_of(content(section.lines[index])))
            section.keys.try_emplace(fold(key_line->key), index);
}

ProfileFile::Section const* ProfileFile::find_section(std::string_view name) const
{
    auto found = m_section_index.find(fold(name));
    // The pointer points into m_sections, so ensure_section adding a section invalidates it.
    return found == m_section_index.end() ? nullptr : &m_sections[found->second];
}

std::string const* ProfileFile::find_line(std::string_view section_name, std::string_view key) const
{
    Section const* section = find_section(section_name);
    if (section == nullptr)
        return nullptr;
    auto found = section->keys.find(fold(key));
    return found == section->keys.end() ? nullptr : &section->lines[found->second];
}

std::optional<std::string> ProfileFile::find(std::string_view section, std::string_view key) const
{
    std::string const* line = find_line(section, key);
    if (line == nullptr)
        return std::nullopt;
    std::string_view const text = content(*line);
    // find_line only returns lines that index_keys or write_string entered as key lines, so
    // key_line_of yields a value here.
    return std::string(value_of(text, key_line_of(text)->equals));
}

std::string ProfileFile::read_string(
    std::string_view section, std::string_view key, std::string_view fallback, std::size_t buffer_size) const
{
    // A zero-size buffer holds nothing, and buffer_size - 1 below needs a size of at least 1.
    if (buffer_size == 0)
        return {};
    auto value = find(section, key);
    std::string_view const text = value ? std::string_view(*value) : fallback;
    // cut_length keeps at most buffer_size - 1 bytes without splitting a character; with the
    // default 260 that is at most 259 bytes, which leaves room for a terminator.
    return std::string(text.substr(0, cut_length(text, buffer_size - 1)));
}

int ProfileFile::read_int(std::string_view section, std::string_view key, int fallback) const
{
    auto value = find(section, key);
    if (!value || value->empty())
        return fallback;
    std::string_view text = *value;
    bool const negative = text.starts_with('-');
    if (text.starts_with('-') || text.starts_with('+'))
        text.remove_prefix(1);
    long long magnitude = 0;
    // Digits are read up to the first non-digit, so "12abc" gives 12 and a lone "-" gives 0.
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // The magnitude is capped at 2^32, above any int, so a long run of digits cannot overflow
        // long long and the clamp below still saturates; e.g. "99999999999" becomes 4294967296 and
        // then INT_MAX, and with "-" INT_MIN.
        magnitude = std::min<long long>(magnitude * 10 + (c - '0'), 1LL << 32);
    }
    long long const signed_value = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<long long>(signed_value, INT_MIN, INT_MAX));
}

std::vector<std::string> ProfileFile::sections() const
{
    std::vector<std::string> names;
    // Starts at 1 to skip the headerless section. A name is listed only at the section
    // m_section_index points to, so each duplicate appears once, in file order, spelled as its
    // first header.
    for (std::size_t index = 1; index < m_sections.size(); ++index)
        if (auto first = m_section_index.find(fold(m_sections[index].name));
            first != m_section_index.end() && first->second == index)
            names.push_back(m_sections[index].name);
    return names;
}

std::vector<std::string> ProfileFile::keys(std::string_view section_name) const
{
    std::vector<std::string> names;
    Section const* section = find_section(section_name);
    if (section == nullptr)
        return names;
    // Keys are listed in line order, each once and as written (trimmed) at its first occurrence,
    // because later duplicates do not match the index.
    for (std::size_t index = 0; index < section->lines.size(); ++index)
        if (auto key_line = key_line_of(content(section->lines[index]))) {
            auto first = section->keys.find(fold(key_line->key));
            if (first != section->keys.end() && first->second == index)
                names.emplace_back(key_line->key);
        }
    return names;
}

void ProfileFile::terminate_last_line_of(Section& section)
{
    // A section's last line is its last body line, or its header when it has none; an empty
    // string, as in a section 0 without lines, is left alone.
    std::string& last = section.lines.empty() ? section.header : section.lines.back();
    if (!last.empty() && line_break(last).empty())
        last += m_line_break;
}

ProfileFile::Section& ProfileFile::ensure_section(std::string_view name)
{
    if (auto found = m_section_index.find(fold(name)); found != m_section_index.end())
        return m_sections[found->second];
    // The line that ended the file may lack its line break; the new section starts below it.
    for (auto last = m_sections.rbegin(); last != m_sections.rend(); ++last) {
        if (!last->header.empty() || !last->lines.empty()) {
            terminate_last_line_of(*last);
            break;
        }
    }
    Section section;
    section.name = trim(name);
    // The stored name is trimmed and the index uses the folded name, as parse does. The header
    // carries the file's own break.
    section.header = "[" + section.name + "]" + m_line_break;
    // emplace cannot collide, because the lookup above found no entry for this folded name.
    m_section_index.emplace(fold(name), m_sections.size());
    m_sections.push_back(std::move(section));
    // The reference points into m_sections and stays valid only until another section is added.
    return m_sections.back();
}

void ProfileFile::write_string(std::string_view section_name, std::string_view key, std::string_view value)
{
    if (!is_valid_section_name(section_name) || !is_valid_key_name(key)) {
        trace("profile: refused to write key \"%.*s\" of section \"%.*s\"\r\n", static_cast<int>(key.size()),
            key.data(), static_cast<int>(section_name.size()), section_name.data());
        return;
    }
    std::string const text = single_line(value);
    Section& section = ensure_section(section_name);
    if (auto found = section.keys.find(fold(key)); found != section.keys.end()) {
        // In place: the key as written in the file, its spacing, then the new value.
        std::string& line = section.lines[found->second];
        std::string_view const old = content(line);
        std::size_t value_start = key_line_of(old)->equals + 1;
        // Spaces and tabs after "=" are kept, so "Key = old" becomes "Key = new" with its spacing
        // and the key's original case.
        while (value_start < old.size() && (old[value_start] == ' ' || old[value_start] == '\t'))
            ++value_start;
        // The old break is reattached, so an unterminated last line stays unterminated.
        line = std::string(old.substr(0, value_start)) + text + std::string(line_break(line));
        return;
    }
    // A new key goes after the section's last non-blank line, ahead of the blank lines that
    // separate it from the next section.
    std::size_t at = section.lines.size();
    // Example: lines [a=1, b=2, blank, blank] give at = 2, so the new key lands right after b=2.
    while (at > 0 && is_blank(section.lines[at - 1]))
        --at;
    std::string line = std::string(trim(key)) + "=" + text + m_line_break;
    // When the section ends with a non-blank line, the new line is appended. That last line first
    // gets a break if it had none, else the two lines would merge.
    if (at == section.lines.size()) {
        terminate_last_line_of(section);
        section.lines.push_back(std::move(line));
    } else {
        section.lines.insert(section.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
        // Inserting shifts every later line down by one, so indexes at or after at move up to keep
        // pointing at their lines.
        for (auto& [_, index] : section.keys)
            if (index >= at)
                ++index;
    }
    // The key was not found above, so try_emplace always adds it here.
    section.keys.try_emplace(fold(key), at);
}

void ProfileFile::write_int(std::string_view section, std::string_view key, int value)
{
    write_string(section, key, std::to_string(value));
}

bool ProfileFile::remove_key(std::string_view section_name, std::string_view key)
{
    auto found = m_section_index.find(fold(section_name));
    if (found == m_section_index.end())
        return false;
    Section& section = m_sections[found->second];
    auto line = section.keys.find(fold(key));
    if (line == section.keys.end())
        return false;
    // Only the first line with the key is erased; if a duplicate follows, index_keys rebuilds the
    // map and that duplicate becomes the key's line.
    section.lines.erase(section.lines.begin() + static_cast<std::ptrdiff_t>(line->second));
    index_keys(section);
    return true;
}

std::string ProfileFile::text() const
{
    // Joins the byte order mark with each section's header and lines in order; section 0's header
    // is empty.
    std::string contents = m_byte_order_mark;
    for (auto const& section : m_sections) {
        contents += section.header;
        for (auto const& line : section.lines)
            contents += line;
    }
    return contents;
}

bool ProfileFile::save() const
{
    // A file marked at load is never replaced, so an unreadable or binary file is not lost to an
    // empty rewrite.
    if (m_keep_original) {
        trace("profile: %s is left untouched: it could not be read as a profile\r\n", m_path.c_str());
        return false;
    }
    return write_file_atomically(m_path, text());
}

std::size_t get_profile_string(std::string_view section, std::string_view key, std::string_view fallback, char* buffer,
    std::size_t buffer_size, std::filesystem::path const& file)
{
    if (buffer == nullptr || buffer_size == 0)
        return 0;
    // read_string already cut the value to buffer_size - 1 bytes; copy_cut places it in the
    // caller's buffer and its result is returned.
    return copy_cut(buffer, buffer_size, ProfileFile::load(file).read_string(section, key, fallback, buffer_size));
}

std::string get_profile_string(std::string_view section, std::string_view key, std::string_view fallback,
    std::filesystem::path const& file, std::size_t buffer_size)
{
    return ProfileFile::load(file).read_string(section, key, fallback, buffer_size);
}

int get_profile_int(std::string_view section, std::string_view key, int fallback, std::filesystem::path const& file)
{
    return ProfileFile::load(file).read_int(section, key, fallback);
}

bool write_profile_string(
    std::string_view section, std::string_view key, std::string_view value, std::filesystem::path const& file)
{
    // Checked before loading so that an invalid name does not rewrite the file; without this,
    // write_string would ignore the write and save() would still rewrite the file and report
    // success.
    if (!is_valid_section_name(section) || !is_valid_key_name(key))
        return false;
    auto profile = ProfileFile::load(file);
    profile.write_string(section, key, value);
    // Each call loads, edits and saves the whole file.
    return profile.save();
}

} // namespace velmora::common
