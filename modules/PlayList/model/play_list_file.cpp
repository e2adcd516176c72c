#include "modules/PlayList/model/play_list_file.h"

#include "common/codepage.h"
#include "common/file_io.h"
#include "common/text_lines.h"
#include "modules/PlayList/model/list_text.h"
#include "modules/PlayList/model/song_location.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace velmora::playlist {

namespace {

constexpr std::string_view current_directive = "#VELMORA-CURRENT:";
// No path is this long; a longer line is not one.
constexpr std::size_t max_line_length = 32 * 1024;

std::string_view trimmed(std::string_view text)
{
    return common::trim(text, common::CodePage::Utf8);
}

// Leading digits with an optional sign; 0 when none or when they overflow.
int leading_int(std::string_view text)
{
    text = trimmed(text);
    int value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return error == std::errc {} ? value : 0;
}

std::string to_active(std::string_view utf8)
{
    return common::active_code_page() == common::CodePage::Utf8 ? std::string(utf8) : common::from_utf8(utf8);
}

// A path without control characters (an escaped line break could split the entry when the
// list is written again) and without blanks at its ends; none when nothing is left.
std::optional<std::string> checked(std::string path)
{
    if (std::ranges::any_of(path, [](char byte) { return static_cast<unsigned char>(byte) < 0x20; }))
        return std::nullopt;
    std::string_view const kept = trimmed(path);
    if (kept.empty())
        return std::nullopt;
    return std::string(kept);
}

// A location as a list names it (UTF-8) -> an absolute path or a stream address, or none for
// what cannot be played (another scheme).
std::optional<std::string> resolve(std::string_view written, std::filesystem::path const& base_folder)
{
    std::string_view text = trimmed(written);
    if (text.empty())
        return std::nullopt;
    if (is_address(text))
        return std::string(text);
    if (common::to_lower(text.substr(0, 7), common::CodePage::Utf8) == "file://") {
        std::string_view rest = text.substr(7);
        // "file:///music/a.mp3" or "file://localhost/music/a.mp3".
        if (!rest.starts_with('/')) {
            std::size_t const slash = rest.find('/');
            if (slash == std::string_view::npos)
                return std::nullopt;
            rest = rest.substr(slash);
        }
        // The decoded bytes stand as they are (they need not be UTF-8): a backslash in them is
        // part of a file name.
        return checked(std::filesystem::path(percent_decoded(rest)).lexically_normal().string());
    }
    // Another scheme ("ftp://", "spotify:track:...") names nothing we can open; a drive letter
    // ("C:\...") is a path.
    std::size_t const colon = text.find(':');
    if (colon != std::string_view::npos && colon > 1
        && text.substr(0, colon).find_first_of("/\\") == std::string_view::npos)
        return std::nullopt;
    std::string path(text);
    std::ranges::replace(path, '\\', '/'); // UTF-8 has no "\" inside a character
    // A path of another system's drive ("C:/Music/a.mp3") is kept as written: it names no file
    // here, and the list shows it as missing.
    if (path.size() > 1 && path[1] == ':')
        return checked(std::move(path));
    std::filesystem::path fs_path(path);
    if (fs_path.is_relative())
        fs_path = base_folder / fs_path;
    return checked(fs_path.lexically_normal().string());
}

// The first line that is not blank is "[playlist]".
bool starts_as_pls(std::string_view text)
{
    for (auto line : common::text_lines(text)) {
        line = trimmed(line);
        if (!line.empty())
            return common::equals_ignoring_case(line, "[playlist]");
    }
    return false;
}

void add_item(ListContents& contents, std::optional<std::string> location, std::string title, int length)
{
    if (!location) {
        ++contents.skipped;
        return;
    }
    if (contents.items.size() >= max_list_items) {
        ++contents.skipped;
        return;
    }
    contents.items.push_back({ to_active(*location), to_active(title), std::max(0, length) });
}

ListContents parse_m3u(std::string_view text, std::filesystem::path const& base_folder)
{
    ListContents contents;
    std::string pending_title;
    int pending_length = 0;
    for (auto line : common::text_lines(text)) {
        if (line.size() > max_line_length) {
            ++contents.skipped;
            continue;
        }
        line = trimmed(line);
        if (line.empty())
            continue;
        if (line.starts_with('#')) {
            if (line.starts_with("#EXTINF:")) {
                std::string_view const info = line.substr(8);
                std::size_t const comma = info.find(',');
                pending_length = leading_int(info.substr(0, comma));
                pending_title
                    = comma == std::string_view::npos ? std::string {} : std::string(trimmed(info.substr(comma + 1)));
            } else if (line.starts_with(current_directive)) {
                int const index = leading_int(line.substr(current_directive.size()));
                if (index >= 0)
                    contents.current = static_cast<std::size_t>(index);
            }
            continue;
        }
        add_item(contents, resolve(line, base_folder), std::move(pending_title), pending_length);
        pending_title.clear();
        pending_length = 0;
    }
    if (contents.current && *contents.current >= contents.items.size())
        contents.current.reset();
    return contents;
}

ListContents parse_pls(std::string_view text, std::filesystem::path const& base_folder)
{
    struct Fields {
        std::optional<std::string> file;
        std::string title;
        int length { 0 };
    };
    std::map<int, Fields> numbered; // in number order, whatever order the file used
    std::size_t malformed = 0;
    for (auto line : common::text_lines(text)) {
        if (line.size() > max_line_length)
            continue;
        line = trimmed(line);
        std::size_t const equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string const key = common::to_lower(trimmed(line.substr(0, equals)), common::CodePage::Utf8);
        std::string_view const value = trimmed(line.substr(equals + 1));
        std::string_view name;
        for (std::string_view candidate : { "file", "title", "length" })
            if (key.starts_with(candidate))
                name = candidate;
        if (name.empty())
            continue;
        std::string_view const digits = std::string_view(key).substr(name.size());
        int number = 0;
        auto const [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error != std::errc {} || end != digits.data() + digits.size() || number < 0) {
            ++malformed;
            continue;
        }
        if (!numbered.contains(number) && numbered.size() >= max_list_items)
            continue;
        Fields& fields = numbered[number];
        if (name == "file")
            fields.file = std::string(value);
        else if (name == "title")
            fields.title = std::string(value);
        else
            fields.length = leading_int(value);
    }
    ListContents contents;
    contents.skipped = malformed;
    for (auto& [number, fields] : numbered) {
        if (!fields.file) {
            ++contents.skipped;
            continue;
        }
        add_item(contents, resolve(*fields.file, base_folder), std::move(fields.title), fields.length);
    }
    return contents;
}

std::string one_line(std::string_view text)
{
    std::string line(text);
    std::ranges::replace(line, '\r', ' ');
    std::ranges::replace(line, '\n', ' ');
    return line;
}

} // namespace

std::optional<ListFormat> format_of(std::filesystem::path const& path)
{
    std::string const extension = common::to_lower(path.extension().string(), common::CodePage::Utf8);
    if (extension == ".m3u")
        return ListFormat::M3u;
    if (extension == ".m3u8")
        return ListFormat::M3u8;
    if (extension == ".pls")
        return ListFormat::Pls;
    return std::nullopt;
}

std::expected<ListContents, std::string> parse_list(std::string_view bytes, std::filesystem::path const& base_folder)
{
    auto text = decode_list_text(bytes);
    if (!text)
        return std::unexpected(text.error());
    // What the text holds decides, not the name: a ".pls" that is really an M3U list is read.
    return starts_as_pls(*text) ? parse_pls(*text, base_folder) : parse_m3u(*text, base_folder);
}

std::expected<ListContents, std::string> read_list(std::filesystem::path const& path)
{
    auto const bytes = common::read_whole_file(path, max_list_file_size);
    if (!bytes) {
        if (bytes.error() == common::ReadFailure::Missing)
            return std::unexpected(path.string() + " does not exist");
        std::error_code error;
        auto const size = std::filesystem::file_size(path, error);
        if (!error && size > max_list_file_size)
            return std::unexpected(
                path.string() + " is " + std::to_string(size >> 20) + " MiB, larger than a play list may be (16 MiB)");
        return std::unexpected(path.string() + " cannot be read");
    }
    auto contents = parse_list(*bytes, path.parent_path());
    if (!contents)
        return std::unexpected(path.string() + " " + contents.error());
    return contents;
}

std::string format_list(std::span<ListItem const> items, ListFormat format, std::optional<std::size_t> current)
{
    // Lists are written in UTF-8, except ".m3u", which holds the active code page.
    bool const utf8_system = common::active_code_page() == common::CodePage::Utf8;
    auto encoded = [&](std::string_view text) {
        std::string line = one_line(text);
        if (utf8_system && !is_valid_utf8(line))
            return common::to_utf8(line, common::CodePage::Cp949); // a title in the old code page
        return format == ListFormat::M3u || utf8_system ? line : common::to_utf8(line);
    };
    // A path whose bytes are no UTF-8 (a file named in the old code page on a UTF-8 system) or
    // that holds a backslash (which readers take for a folder separator) is written as a file
    // address: it comes back byte for byte, and the list stays one encoding, so reading it back
    // never takes the other entries' names for CP949.
    auto location_text = [&](std::string const& location) {
        std::string const utf8 = utf8_system ? location : common::to_utf8(location);
        bool const as_written = utf8.find('\\') == std::string::npos && is_valid_utf8(utf8);
        if (as_written || !utf8.starts_with('/'))
            return encoded(location);
        return file_url(utf8);
    };
    std::string text;
    if (format == ListFormat::Pls) {
        text += "[playlist]\n";
        for (std::size_t index = 0; index < items.size(); ++index) {
            std::string const number = std::to_string(index + 1);
            text += "File" + number + "=" + location_text(items[index].location) + "\n";
            if (!items[index].title.empty())
                text += "Title" + number + "=" + encoded(items[index].title) + "\n";
            text += "Length" + number + "="
                + std::to_string(items[index].length_seconds > 0 ? items[index].length_seconds : -1) + "\n";
        }
        text += "NumberOfEntries=" + std::to_string(items.size()) + "\nVersion=2\n";
        return text;
    }
    text += "#EXTM3U\n";
    if (current && *current < items.size())
        text += std::string(current_directive) + std::to_string(*current) + "\n";
    for (auto const& item : items) {
        int const length = item.length_seconds > 0 ? item.length_seconds : -1;
        text += "#EXTINF:" + std::to_string(length) + "," + encoded(item.title) + "\n";
        text += location_text(item.location) + "\n";
    }
    return text;
}

std::expected<void, std::string> write_list(std::filesystem::path const& path, std::span<ListItem const> items,
    ListFormat format, std::optional<std::size_t> current)
{
    std::error_code error;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    if (!common::write_file_atomically(path, format_list(items, format, current)))
        return std::unexpected("cannot write " + path.string());
    return {};
}

} // namespace velmora::playlist
