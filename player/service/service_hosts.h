#pragma once
// Where the service requests go. The addresses are deployment settings, read from
// Service.ini in the program directory:
//
//   [Hosts]
//   lyrics=http://lyrics.example.org          ; paths under /corvasse_unicode/tavio/
//   newlyrics=http://lyrics.example.org       ; paths under /corvasse_unicode/tavio_new/
//   signature=http://lyrics.example.org       ; the signature lookup
//   statistics=http://stats.example.org       ; /count/velmora/... pings
//   portal=http://www.example.org             ; the event notice query
//   guide=http://www.example.org              ; the user guide opened from the menus
//   update=http://update.example.org          ; the update manifest and files
//
// A value is "http://host[:port]" or just "host[:port]"; a trailing "/" is dropped. A key
// that is missing or empty falls back to "service" of the same section, and that to
// default_service_address, where a lyricsd of the same machine answers. Statistics are the
// exception: "statistics=" given empty, or "statistics=off", switches the pings off.
//
// The user may choose another lyrics service in the preferences: "host" in section "SERVICE"
// of the user's Info.ini then takes the place of the three lyric hosts (lyrics, newlyrics,
// signature).

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::service {

inline constexpr std::string_view default_service_address = "http://127.0.0.1:8765";
inline constexpr std::string_view service_file_name = "Service.ini";
inline constexpr std::string_view statistics_off = "off";
inline constexpr std::string_view user_choice_file_name = "Info.ini";
inline constexpr std::string_view user_choice_section = "SERVICE";
inline constexpr std::string_view user_choice_key = "host";

struct ServiceHosts {
    std::string lyrics;
    std::string new_lyrics;
    std::string signature;
    std::string statistics; // empty: no statistics pings
    std::string portal;
    std::string guide;
    std::string update;

    // Every host at one address (velmora-tool's --service, tests).
    static ServiceHosts all_at(std::string_view address);
};

// Reads the [Hosts] section of the file; a missing file gives the defaults.
ServiceHosts load_service_hosts(std::filesystem::path const& service_file);
// Service.ini of the program directory, with the user's choice of lyrics service.
ServiceHosts load_service_hosts();
// The lyric hosts at the chosen address; an empty choice changes nothing.
ServiceHosts with_user_lyrics_host(ServiceHosts, std::string_view chosen);

// "host:port/" -> "http://host:port"; empty stays empty.
std::string normalise_host_address(std::string_view);

} // namespace velmora::service
