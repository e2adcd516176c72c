/*
 * Builds the desktop entry and its MIME type list from the song formats the player knows. When no
 * system entry already starts the same program, it installs a user entry and icons.
 * change_defaults makes the entry the default handler in mimeapps.list for the types given to
 * add_type. Writes go through write_if_different, which leaves unchanged files alone and sets
 * m_wrote only on a real write.
 */
#include "modules/AppBinder/desktop_integration.h"

#include "common/codepage.h"
#include "common/file_io.h"
#include "common/profile.h"
#include "common/program_directory.h"
#include "common/registry.h"
#include "common/song_kind.h"
#include "common/trace.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace velmora::appbinder {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view default_section = "Default Applications";
// Files longer than 1 MiB are not read in whole.
constexpr std::size_t max_file = 1 << 20;

std::vector<std::string_view> mime_types_of(common::SongFormat format)
{
    switch (format) {
    case common::SongFormat::Mp3:
    case common::SongFormat::Mp2:
    case common::SongFormat::Mp1:
        // All three MPEG layers share one set of types.
        return { "audio/mpeg", "audio/x-mpeg", "audio/mp3", "audio/x-mp3" };
    case common::SongFormat::Ogg:
        return { "audio/ogg", "audio/x-vorbis+ogg", "audio/vorbis", "audio/x-vorbis" };
    case common::SongFormat::Wav:
        return { "audio/x-wav", "audio/wav", "audio/vnd.wave" };
    case common::SongFormat::Aiff:
        return { "audio/x-aiff", "audio/aiff" };
    case common::SongFormat::Wma:
        return { "audio/x-ms-wma" };
    case common::SongFormat::Flac:
        return { "audio/flac", "audio/x-flac" };
    case common::SongFormat::Opus:
        return { "audio/x-opus+ogg", "audio/opus" };
    case common::SongFormat::Mp4:
        return { "audio/mp4", "audio/x-m4a", "audio/m4a" };
    case common::SongFormat::Aac:
        return { "audio/aac", "audio/x-aac" };
    case common::SongFormat::CdTrack: // a disc's track shortcut: no file type of its own here
    case common::SongFormat::Unknown:
        break;
    }
    // CdTrack and Unknown give no types, so they add nothing to any list.
    return {};
}

std::optional<std::string> read_text(fs::path const& path)
{
    auto text = common::read_whole_file(path, max_file);
    if (!text)
        return std::nullopt;
    return std::move(*text);
}

// The folders of the system's data: $XDG_DATA_DIRS, or /usr/local/share and /usr/share.
std::vector<fs::path> system_data_folders()
{
    std::vector<fs::path> folders;
    char const* listed = std::getenv("XDG_DATA_DIRS");
    // An empty variable counts as unset.
    std::string_view text = listed && *listed ? listed : "/usr/local/share:/usr/share";
    while (!text.empty()) {
        auto const colon = text.find(':');
        std::string_view const folder = text.substr(0, colon);
        // Relative entries are skipped: "share:/opt/share" yields only /opt/share.
        if (!folder.empty() && folder.front() == '/')
            folders.emplace_back(std::string(folder));
        // The last entry has no colon; npos ends the loop.
        text = colon == std::string_view::npos ? std::string_view {} : text.substr(colon + 1);
    }
    return folders;
}

// The program an Exec line starts: its first word, unquoted, looked up on PATH when bare.
fs::path exec_program(std::string_view exec)
{
    std::string word;
    // A quoted word ends at the next unescaped quote, and a backslash keeps the character after
    // it: "\"/opt/my app/velmora\" %f" gives /opt/my app/velmora.
    if (!exec.empty() && exec.front() == '"') {
        for (std::size_t at = 1; at < exec.size() && exec[at] != '"'; ++at)
            word += exec[at] == '\\' && at + 1 < exec.size() ? exec[++at] : exec[at];
    } else {
        word = std::string(exec.substr(0, exec.find(' ')));
    }
    if (word.empty() || word.front() == '/')
        return word;
    char const* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::error_code error;
        // The first PATH folder holding the name wins, as in a shell lookup; only existence is
        // checked.
        if (!folder.empty() && fs::exists(fs::path(folder) / word, error))
            return fs::path(folder) / word;
    }
    // Not found gives an empty path, which same_file never matches.
    return {};
}

bool same_file(fs::path const& a, fs::path const& b)
{
    std::error_code error;
    // equivalent compares the files themselves, so a symlink or another spelling of the same path
    // matches. An error or a missing file gives false.
    return !a.empty() && !b.empty() && fs::equivalent(a, b, error);
}

} // namespace

std::vector<std::string_view> mime_types_of_extension(std::string_view extension)
{
    // A name of that type: an extension alone would read as a hidden file's name.
    std::string const name = "song" + std::string(extension.starts_with('.') ? "" : ".") + std::string(extension);
    return mime_types_of(common::format_of(name));
}

std::vector<std::string_view> playable_mime_types()
{
    std::vector<std::string_view> types;
    // Duplicates are dropped, keeping the order in which types are first seen.
    for (auto const& known : common::song_extensions)
        for (auto type : mime_types_of(known.format))
            if (std::ranges::find(types, type) == types.end())
                types.push_back(type);
    return types;
}

std::string exec_word(std::string_view program)
{
    // Characters that can stand unquoted in an Exec key.
    bool const plain = std::ranges::all_of(program, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.'
            || c == '_' || c == '-' || c == '+';
    });
    if (plain)
        return std::string(program);
    // Inside quotes '"', '`', '$' and '\' take a backslash; the entry's own escaping then
    // doubles every backslash.
    std::string quoted = "\"";
    for (char c : program) {
        // For example, /opt/a$b becomes "/opt/a\\$b" in the entry text.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += "\\\\";
        quoted += c;
    }
    return quoted + "\"";
}

DesktopIntegration::DesktopIntegration(fs::path program)
    : m_program(std::move(program))
{ }

fs::path DesktopIntegration::applications_folder()
{
    return common::user_data_home() / "applications";
}

fs::path DesktopIntegration::mimeapps_file()
{
    return common::user_config_home() / "mimeapps.list";
}

void DesktopIntegration::add_type(std::string_view extension, bool enabled)
{
    // A disabled extension adds nothing and removes nothing already added.
    if (!enabled)
        return;
    for (auto type : mime_types_of_extension(extension))
        if (std::ranges::find(m_default_types, type) == m_default_types.end())
            m_default_types.emplace_back(type);
}

bool DesktopIntegration::defaults_requested() const
{
    // Also true when the stored value reads "1"; an absent value reads as "0".
    return m_defaults_requested || common::RegistryStore().read(default_player_value, "0") == "1";
}

std::string DesktopIntegration::desktop_entry() const
{
    std::string types;
    // Each type is followed by ';', the list's terminator included.
    for (auto type : playable_mime_types())
        types += std::string(type) + ";";
    std::string const program = common::from_fs_path(m_program);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Velmora\n"
           "GenericName=Music Player\n"
           "Comment=Plays music and shows its lyrics line by line\n"
           "Exec="
        + exec_word(program)
        + " %f\n"
          "TryExec="
        + exec_word(program)
        + "\n"
          "Icon="
        + std::string(icon_name)
        + "\n"
          "Terminal=false\n"
          "Categories=AudioVideo;Audio;Player;\n"
          "Keywords=music;player;lyrics;mp3;ogg;\n"
          "MimeType="
        + types + "\n";
}

fs::path DesktopIntegration::system_entry() const
{
    for (auto const& folder : system_data_folders()) {
        fs::path const entry = folder / "applications" / std::string(desktop_file_name);
        auto const text = read_text(entry);
        if (!text)
            continue;
        std::istringstream lines(*text);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("Exec=") && same_file(exec_program(std::string_view(line).substr(5)), m_program))
                return entry;
    }
    return {};
}

bool DesktopIntegration::write_if_different(fs::path const& path, std::string_view content)
{
    // Identical content counts as success without a write, and m_wrote is left unchanged.
    if (auto const present = read_text(path); present && *present == content)
        return true;
    std::error_code error;
    // A failure here shows up as the write's failure below.
    fs::create_directories(path.parent_path(), error);
    if (!common::write_file_atomically(path, content)) {
        common::trace("AppBinder: %s could not be written\r\n", path.c_str());
        return false;
    }
    m_wrote = true;
    return true;
}

bool DesktopIntegration::copy_if_different(fs::path const& from, fs::path const& to)
{
    auto const source = read_text(from);
    if (!source)
        return false;
    return write_if_different(to, *source);
}

bool DesktopIntegration::install_entry()
{
    // An installed system entry already starts this program, so neither the user entry nor any
    // icon is written.
    if (!system_entry().empty())
        return true;
    bool placed = write_if_different(applications_folder() / std::string(desktop_file_name), desktop_entry());
    // Every size the installation carries goes to the user's hicolor theme.
    std::error_code error;
    fs::path const icons = m_program.parent_path() / "icons" / "hicolor";
    fs::path const target = common::user_data_home() / "icons" / "hicolor";
    std::string const file = std::string(icon_name) + ".png";
    // For each size folder, for example icons/hicolor/48x48/apps/<icon>.png is copied to the
    // user's hicolor/48x48/apps. An error ends the loop.
    for (fs::directory_iterator size(icons, error), end; !error && size != end; size.increment(error)) {
        fs::path const icon = size->path() / "apps" / file;
        if (fs::is_regular_file(icon, error))
            placed = copy_if_different(icon, target / size->path().filename() / "apps" / file) && placed;
    }
    return placed;
}

bool DesktopIntegration::change_defaults()
{
    // Nothing to change counts as success.
    if (!defaults_requested() || m_default_types.empty())
        return true;
    fs::path const path = mimeapps_file();
    auto list = common::ProfileFile::load(path);
    bool changed = false;
    for (auto const& type : m_default_types) {
        std::string const current = list.read_string(default_section, type, {}, 4096);
        // A type whose default already begins with this entry is left as it is. Any other value is
        // replaced by this entry alone.
        if (current.starts_with(desktop_file_name))
            continue;
        list.write_string(default_section, type, std::string(desktop_file_name) + ";");
        changed = true;
    }
    // An unchanged list is not saved, so the file keeps its timestamp.
    if (!changed)
        return true;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (!list.save()) {
        common::trace("AppBinder: %s could not be written\r\n", path.c_str());
        return false;
    }
    m_wrote = true;
    return true;
}

} // namespace velmora::appbinder
