/*
 * Keeps the string values of the player's registry key as quoted entries of one section in a
 * profile file. Each read, write and remove loads the file anew through ProfileFile, and each
 * change saves it whole. import_reg_file decodes a .reg file to text and walks its lines. It
 * tracks whether the current key header is the player's key, in either spelling and any case,
 * writes each "name"="value" line beneath it, and saves once at the end.
 */
#include "common/registry.h"

#include "common/codepage.h"
#include "common/file_io.h"
#include "common/profile.h"
#include "common/program_directory.h"

#include <cstring>

namespace velmora::common {

namespace {

constexpr std::string_view store_file_name = "registry.ini";
constexpr std::string_view store_section = "Velmora";
constexpr std::string_view player_key = "HKEY_CURRENT_USER\\SoftWare\\Lumenfold\\Velmora";
constexpr std::string_view player_key_short = "HKCU\\SoftWare\\Lumenfold\\Velmora";
constexpr std::size_t max_reg_file_size = 16u << 20;

// Values are stored between double quotes: the profile reader strips exactly one enclosing
// pair, so spaces at either end and quotes inside survive the round trip.
std::string enclosed_in_quotes(std::string_view value)
{
    std::string result;
    result.reserve(value.size() + 2);
    result += '"';
    result += value;
    result += '"';
    return result;
}

// A ".reg" file is UTF-16 with a byte order mark (version 5) or text in the code page (REGEDIT4).
std::string reg_text(std::string_view bytes)
{
    // UTF-16 is read only as little endian after its mark, text with the other mark goes through
    // from_utf8, and anything else is kept as bytes.
    if (bytes.starts_with("\xFF\xFE"))
        return from_utf16_bytes(bytes.substr(2), std::endian::little);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return from_utf8(bytes.substr(3));
    return std::string(bytes);
}

// Reads a quoted string with the escapes \\ and \" starting at text[at] == '"'; at ends past
// the closing quote. Nothing when the closing quote is missing.
std::optional<std::string> quoted_string(std::string_view text, std::size_t& at)
{
    std::string result;
    for (++at; at < text.size();) {
        std::size_t const length = character_length(text, at);
        // Quotes and backslashes are only matched where character_length reports a single byte.
        if (length == 1 && text[at] == '"') {
            ++at;
            return result;
        }
        if (length == 1 && text[at] == '\\' && at + 1 < text.size()) {
            ++at;
            std::size_t const escaped = character_length(text, at);
            result.append(text.substr(at, escaped));
            at += escaped;
            continue;
        }
        result.append(text.substr(at, length));
        at += length;
    }
    return std::nullopt;
}

struct RegValue {
    std::string name;
    std::string value;
};

// "name"="value"; other value kinds (dword:, hex:, the default value @) give nothing.
std::optional<RegValue> string_value(std::string_view line)
{
    std::size_t at = 0;
    if (!line.starts_with('"'))
        return std::nullopt;
    auto name = quoted_string(line, at);
    if (!name)
        return std::nullopt;
    // Spaces around "=" are allowed, and anything after the value's closing quote is ignored.
    std::string_view rest = trim(line.substr(at));
    if (!rest.starts_with('='))
        return std::nullopt;
    rest = trim(rest.substr(1));
    if (!rest.starts_with('"'))
        return std::nullopt;
    at = 0;
    auto value = quoted_string(rest, at);
    if (!value)
        return std::nullopt;
    return RegValue { std::move(*name), std::move(*value) };
}

} // namespace

RegistryStore::RegistryStore()
    : m_file(config_directory() / store_file_name)
{ }

RegistryStore::RegistryStore(std::filesystem::path file)
    : m_file(std::move(file))
{ }

std::optional<std::string> RegistryStore::read(std::string_view value_name) const
{
    return ProfileFile::load(m_file).find(store_section, value_name);
}

std::string RegistryStore::read(std::string_view value_name, std::string_view fallback) const
{
    return read(value_name).value_or(std::string(fallback));
}

bool RegistryStore::write(std::string_view value_name, std::string_view value)
{
    auto profile = ProfileFile::load(m_file);
    profile.write_string(store_section, value_name, enclosed_in_quotes(value));
    // Success also needs the value to read back, since write_string ignores an invalid name
    // without reporting it.
    return profile.find(store_section, value_name) && profile.save();
}

bool RegistryStore::remove(std::string_view value_name)
{
    auto profile = ProfileFile::load(m_file);
    // remove_key fails for an absent value, and nothing is saved then.
    return profile.remove_key(store_section, value_name) && profile.save();
}

int RegistryStore::import_reg_file(std::filesystem::path const& reg_file)
{
    auto bytes = read_whole_file(reg_file, max_reg_file_size);
    // Zero bytes are allowed only in UTF-16 input; in other text they mark binary data and nothing
    // is imported.
    if (!bytes || (std::memchr(bytes->data(), 0, bytes->size()) != nullptr && !bytes->starts_with("\xFF\xFE")))
        return 0;
    std::string const text = reg_text(*bytes);

    auto profile = ProfileFile::load(m_file);
    bool in_player_key = false;
    int written = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        // When find gives npos, min keeps end at rest.size(), so a last line without "\n" runs to
        // the end.
        std::size_t const end = std::min(rest.size(), rest.find('\n'));
        std::string_view const line = trim(rest.substr(0, end));
        rest.remove_prefix(std::min(rest.size(), end + 1));
        if (line.starts_with('[')) {
            std::string_view key = line.substr(1);
            key = key.substr(0, std::min(key.size(), find_character(key, ']')));
            // Each header decides whether the lines up to the next header are imported; a subkey
            // of the player's key does not match.
            in_player_key = equals_ignoring_case(key, player_key) || equals_ignoring_case(key, player_key_short);
            continue;
        }
        if (!in_player_key)
            continue;
        if (auto value = string_value(line)) {
            profile.write_string(store_section, value->name, enclosed_in_quotes(value->value));
            // A value is counted only when it reads back equal, so names that write_string refuses
            // are not counted.
            if (profile.find(store_section, value->name) == value->value)
                ++written;
        }
    }
    // The file is saved only when something was written; a failed save reports 0.
    return written > 0 && !profile.save() ? 0 : written;
}

} // namespace velmora::common
