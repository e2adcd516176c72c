/*
 * Builds the set of service addresses the player uses. Each is read from a profile file's "Hosts"
 * section and normalised, and any key left empty takes the "service" address or the built-in
 * default. The statistics host follows its own rule, so that pings can be switched off. The
 * overload without arguments then lets a lyrics host chosen by the user in a separate file replace
 * the three lyric-related addresses.
 */
#include "player/service/service_hosts.h"

#include "common/codepage.h"
#include "common/profile.h"
#include "common/program_directory.h"

namespace velmora::service {

ServiceHosts ServiceHosts::all_at(std::string_view address)
{
    // Every one of the seven addresses gets the same normalised host.
    std::string const host = normalise_host_address(address);
    return { host, host, host, host, host, host, host };
}

std::string normalise_host_address(std::string_view address)
{
    while (!address.empty() && (address.back() == '/' || address.back() == ' '))
        address.remove_suffix(1);
    while (!address.empty() && address.front() == ' ')
        address.remove_prefix(1);
    if (address.empty())
        return {};
    if (address.starts_with("http://") || address.starts_with("https://"))
        return std::string(address);
    return "http://" + std::string(address);
}

ServiceHosts load_service_hosts(std::filesystem::path const& service_file)
{
    auto const profile = common::ProfileFile::load(service_file);
    std::string fallback = normalise_host_address(profile.read_string("Hosts", "service", {}, 1024));
    if (fallback.empty())
        fallback = default_service_address;
    auto host = [&](char const* key) {
        std::string address = normalise_host_address(profile.read_string("Hosts", key, {}, 1024));
        return address.empty() ? fallback : address;
    };
    // Statistics may be switched off: "statistics=" with nothing, or "off", sends no pings.
    std::string statistics;
    // find tells an absent key from an empty one. Absent means pings go to the fallback host,
    // while present but empty or "off" leaves the statistics host empty.
    if (auto const value = profile.find("Hosts", "statistics")) {
        std::string const given(common::trim(*value));
        if (!given.empty() && !common::equals_ignoring_case(given, statistics_off))
            statistics = normalise_host_address(given);
    } else {
        statistics = fallback;
    }
    // The order must match the fields of ServiceHosts, with statistics in fourth place.
    return { host("lyrics"), host("newlyrics"), host("signature"), std::move(statistics), host("portal"), host("guide"),
        host("update") };
}

ServiceHosts load_service_hosts()
{
    auto hosts = load_service_hosts(common::program_directory() / service_file_name);
    auto const info = common::ProfileFile::load(common::config_directory() / user_choice_file_name);
    return with_user_lyrics_host(hosts, info.read_string(user_choice_section, user_choice_key, {}, 1024));
}

ServiceHosts with_user_lyrics_host(ServiceHosts hosts, std::string_view chosen)
{
    // An empty or blank choice keeps the file's addresses. Otherwise only the lyrics, new lyrics
    // and signature hosts change.
    if (auto const address = normalise_host_address(chosen); !address.empty())
        hosts.lyrics = hosts.new_lyrics = hosts.signature = address;
    return hosts;
}

} // namespace velmora::service
