#include "player/service/service_hosts.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velmora::service {
namespace {

TEST(ServiceHostChoice, TheUsersLyricsServiceTakesThePlaceOfTheThreeLyricHosts)
{
    auto const installed = ServiceHosts::all_at("http://shipped.example");
    auto const chosen = with_user_lyrics_host(installed, " lyrics.example.net:8080/ ");
    EXPECT_EQ(chosen.lyrics, "http://lyrics.example.net:8080");
    EXPECT_EQ(chosen.new_lyrics, "http://lyrics.example.net:8080");
    EXPECT_EQ(chosen.signature, "http://lyrics.example.net:8080");
    for (auto const* other : { &chosen.statistics, &chosen.portal, &chosen.guide, &chosen.update })
        EXPECT_EQ(*other, "http://shipped.example");
    auto const unchanged = with_user_lyrics_host(installed, "  ");
    EXPECT_EQ(unchanged.lyrics, "http://shipped.example");

    // The choice is read from the user's Info.ini.
    auto const directory = std::filesystem::path(::testing::TempDir()) / ("host-choice-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory / "config");
    std::ofstream(directory / "Service.ini") << "[Hosts]\nservice=http://shipped.example\n";
    std::ofstream(directory / "config" / "Info.ini") << "[SERVICE]\nhost=https://mine.example\n";
    // The third argument 1 overwrites any value already set, so the loader sees this directory and
    // not one from the environment.
    setenv("VELMORA_PROGRAM_DIR", directory.c_str(), 1);
    setenv("VELMORA_CONFIG_DIR", (directory / "config").c_str(), 1);
    auto const loaded = load_service_hosts();
    // The variables and files are removed before the checks, so later tests in this process see
    // neither.
    unsetenv("VELMORA_PROGRAM_DIR");
    unsetenv("VELMORA_CONFIG_DIR");
    std::filesystem::remove_all(directory);
    EXPECT_EQ(loaded.lyrics, "https://mine.example");
    // Only the lyric hosts take the user's choice; update keeps Service.ini's value.
    EXPECT_EQ(loaded.update, "http://shipped.example");
}

} // namespace
} // namespace velmora::service
