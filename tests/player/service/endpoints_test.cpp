/*
 * Checks the service URL builders against fixed hosts. Every request kind's URL is compared with
 * its full expected text, and a value that overflows its reserved space must be refused with an
 * error that names the field. The test also covers how song lengths are written, how statistics
 * pings map to counter URLs, and how the hosts are read from a deployment INI file with fallbacks.
 * The UTF-8 code page is set first because value escaping depends on it.
 */
#include "common/codepage.h"
#include "player/service/endpoints.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velmora::service {
namespace {

// Each host has its own short name, so an expected URL shows which host a builder chose. Signature
// lookups go to "sign", word- and line-timed requests to "new", the window artist search and
// window lyrics to "lyrics", and the event notice to "portal".
ServiceHosts hosts()
{
    return { "http://lyrics", "http://new", "http://sign", "http://stats", "http://portal", "http://guide",
        "http://update" };
}

TEST(Endpoints, AutomaticLookupRequests)
{
    common::set_active_code_page(common::CodePage::Utf8);
    // The artist "A B" is searched as %41%42 with its space dropped, but sent as read in oname as
    // %41%20%42. The empty title becomes "*****" in title but stays empty in otitle. The length
    // 239 s is written as stime=0359, that is 3 min 59 s.
    WordTimedSearch search { "A B", "", 239, std::string("0123456789ABCDEF0123456789ABCDEF"), "A B", "" };
    struct Case {
        UrlResult url;
        char const* expected;
    };
    // An absent signature is still sent, as vHash=*****. By contrast, an absent hashing value for
    // a by-id request leaves out the str_hashing_value pair entirely. Escapes use lowercase hex,
    // as in %7a.
    Case const cases[] = {
        { signature_lookup_url(hosts(), "0123456789ABCDEF0123456789ABCDEF"),
            "http://sign/corvasse_unicode/tavio_new/"
            "hash_auto_search_tqs2_step1.asp?vHash=0123456789ABCDEF0123456789ABCDEF" },
        { signature_lookup_url(hosts(), std::nullopt),
            "http://sign/corvasse_unicode/tavio_new/hash_auto_search_tqs2_step1.asp?vHash=*****" },
        { word_timed_search_url(hosts(), search),
            "http://new/corvasse_unicode/tavio_new/"
            "tavio_Find_sdk_lyrics_TQS2_hid2.asp?name=%41%42&title=*****&stime=0359"
            "&hid=0123456789ABCDEF0123456789ABCDEF&oname=%41%20%42&otitle=" },
        { word_timed_by_id_url(hosts(), 987, std::nullopt),
            "http://new/corvasse_unicode/tavio_new/tavio_lyrics_TQS2_hid.asp?int_idx_title=987" },
        { word_timed_by_id_url(hosts(), 987, "ABC"),
            "http://new/corvasse_unicode/tavio_new/tavio_lyrics_TQS2_hid.asp?int_idx_title=987&str_hashing_value=ABC" },
        { line_timed_search_url(hosts(), "x", "y"),
            "http://new/corvasse_unicode/tavio_new/tavio_find_sdk_lyrics_tqs1_new.asp?name=%78&title=%79" },
        { line_timed_by_id_url(hosts(), 5),
            "http://new/corvasse_unicode/tavio_new/tavio_lyrics_tqs1_new.asp?int_idx_title=5" },
        { window_artist_search_url(hosts(), SearchMode::WordTimed, "z"),
            "http://lyrics/corvasse_unicode/tavio/tavio_find_singer_tqs2_h.asp?str_Singer=%7a" },
        { window_title_search_url(hosts(), SearchMode::LineTimed, 12, ""),
            "http://new/corvasse_unicode/tavio_new/tavio_find_title_tqs1_h_new.asp?str_idx_singer=12&str_title=*****" },
        { window_lyrics_url(hosts(), SearchMode::WordTimed, 3),
            "http://lyrics/corvasse_unicode/tavio/tavio_lyrics_tqs2.asp?int_idx_title=3" },
        { event_notice_url(hosts()), "http://portal/velmora_mini_home_bbs/popup_ver1.asp?" },
    };
    for (auto const& c : cases) {
        // Asserting first keeps the loop from dereferencing a failed result, and the builder's
        // error text is printed.
        ASSERT_TRUE(c.url) << c.url.error();
        EXPECT_EQ(*c.url, c.expected);
    }
    // Without a signature the word-timed search has no "hid".
    search.signature.reset();
    // With no signature, the whole hid pair is left out rather than filled with "*****".
    EXPECT_EQ(word_timed_search_url(hosts(), search)->find("hid="), std::string::npos);
}

TEST(Endpoints, ValuesThatDoNotFitAreRefused)
{
    // The search window reserves 520 bytes: 200 bytes escape to 600.
    auto const url = window_artist_search_url(hosts(), SearchMode::LineTimed, std::string(200, 'a'));
    ASSERT_FALSE(url);
    // The refusal names the parameter that did not fit, here str_Singer.
    EXPECT_NE(url.error().find("str_Singer"), std::string::npos);
}

TEST(Endpoints, LengthsAndPings)
{
    // Minutes and seconds each take two digits, so 239 gives 03 and 59. Zero and negative lengths
    // give "0000". Minutes are not capped: 6000 s is 100 min 0 s, which gives five characters.
    EXPECT_EQ(length_text(239), "0359");
    EXPECT_EQ(length_text(0), "0000");
    EXPECT_EQ(length_text(-5), "0000");
    EXPECT_EQ(length_text(6000), "10000");
    EXPECT_EQ(
        *statistics_url(hosts(), StatisticsPing::SignatureFoundId), "http://stats/count/velmora/VelmoraSt302hs.asp");
    EXPECT_EQ(*statistics_url(hosts(), StatisticsPing::StartUp), "http://stats/count/velmora/vcount.asp");
    // A value outside the enumeration yields no URL rather than a guessed counter.
    EXPECT_FALSE(statistics_url(hosts(), static_cast<StatisticsPing>(9)));
    EXPECT_EQ(all_statistics_pings().size(), 10u);
}

TEST(Endpoints, ServiceHostsFromTheDeploymentFile)
{
    // The process id in the file name keeps parallel test runs from sharing one file.
    auto const file
        = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / ("Service-test-" + std::to_string(::getpid()) + ".ini");
    {
        std::ofstream out(file);
        out << "[Hosts]\nservice=lyrics.example:8080/\nsignature = http://sig.example\nupdate=\n";
    }
    ServiceHosts const loaded = load_service_hosts(file);
    EXPECT_EQ(loaded.lyrics, "http://lyrics.example:8080");
    EXPECT_EQ(loaded.signature, "http://sig.example");
    EXPECT_EQ(loaded.update, "http://lyrics.example:8080");
    EXPECT_EQ(loaded.statistics, "http://lyrics.example:8080") << "a missing statistics key falls back too";

    // Statistics switched off: an empty or "off" value sends no ping at all.
    for (char const* off : { "statistics=\n", "statistics = OFF\n", "statistics=off\n" }) {
        // The file is rewritten for each spelling, so only one statistics line is ever present.
        std::ofstream(file) << "[Hosts]\nservice=lyrics.example\n" << off;
        ServiceHosts const quiet = load_service_hosts(file);
        // Empty, "OFF" and "off" all switch statistics off. After that, statistics_url yields
        // nothing, so no ping can be sent.
        EXPECT_EQ(quiet.statistics, "") << off;
        EXPECT_EQ(quiet.lyrics, "http://lyrics.example");
        EXPECT_FALSE(statistics_url(quiet, StatisticsPing::StartUp)) << off;
    }
    std::filesystem::remove(file);
    // With the file gone, every host comes from default_service_address.
    EXPECT_EQ(load_service_hosts(file).portal, default_service_address);
}

} // namespace
} // namespace velmora::service
