#pragma once
// Velmora on the user's desktop: its desktop entry "velmora.desktop" (with the MIME types of
// every format the engine plays) and its icons in the hicolor theme, written under the user's
// data folder ($XDG_DATA_HOME/applications, $XDG_DATA_HOME/icons/hicolor) unless the system's
// data folders already hold this installation's entry (a package installed it). The user's
// default applications ($XDG_CONFIG_HOME/mimeapps.list) change only when the user asked: the
// "velmora --associate" switch, or the preference "DefaultAudioPlayer" = 1 in the player's
// registry store. Nothing here ever takes a type over silently.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::appbinder {

inline constexpr std::string_view desktop_file_name = "velmora.desktop";
inline constexpr std::string_view icon_name = "velmora";
// The registry store's value that asks for Velmora as the default player of its types.
inline constexpr std::string_view default_player_value = "DefaultAudioPlayer";

// The MIME types of a file extension ("mp3", ".OGG"); none for one the engine does not play.
std::vector<std::string_view> mime_types_of_extension(std::string_view extension);
// The MIME types of every format the engine plays, in a fixed order, each once.
std::vector<std::string_view> playable_mime_types();

// "/opt/velmora/velmora" as an Exec word of a desktop entry: bare when it is plain, else quoted
// with its specials escaped.
std::string exec_word(std::string_view program);

class DesktopIntegration {
public:
    // program: the player's executable. Its folder holds icons/hicolor/<size>/apps/velmora.png.
    explicit DesktopIntegration(std::filesystem::path program);

    void add_type(std::string_view extension, bool enabled);
    void request_defaults(bool requested) { m_defaults_requested = requested; }

    // The entry's text for this installation.
    std::string desktop_entry() const;
    // The desktop entry and icons in the user's data folder, where missing or different. True
    // when they are in place (or the system's entry of this installation makes them unneeded).
    bool install_entry();
    // The enabled types' default application becomes velmora.desktop, when asked. True when
    // nothing was asked or everything asked is in place.
    bool change_defaults();
    // Whether this run wrote anything (the desktop's caches then need refreshing).
    bool wrote_something() const { return m_wrote; }
    bool defaults_requested() const;

    // Where things go (for tests and the player's refresh).
    static std::filesystem::path applications_folder();
    static std::filesystem::path mimeapps_file();
    // The system's entry of this installation, or empty.
    std::filesystem::path system_entry() const;

private:
    bool write_if_different(std::filesystem::path const&, std::string_view content);
    bool copy_if_different(std::filesystem::path const& from, std::filesystem::path const& to);

    std::filesystem::path m_program;
    std::vector<std::string> m_default_types; // MIME types of the enabled items, in order
    bool m_defaults_requested { false };
    bool m_wrote { false };
};

} // namespace velmora::appbinder
