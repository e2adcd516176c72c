// lyricsd's endpoints, served in-process from a small catalogue and read back with the
// player's own reply parsers.

#include "player/service/endpoints.h"
#include "player/service/query_builder.h"
#include "player/service/replies.h"
#include "player/service/scramble.h"
#include "tools/lyricsd/server.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>
#include <unistd.h>

namespace velmora::lyricsd {
namespace {

namespace paths = service::paths;

// 32 hex digits; only entry 1 carries it, and the lookup also matches it in lower case.
std::string const signature = "0123456789ABCDEF0123456789ABCDEF";
// Every word-timed entry stores this text and every line-timed entry the next one; replies are
// descrambled back to these exact bytes.
std::string const word_timed = "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:01:500]Hello\r\n";
std::string const line_timed = "[00:01:00]Hello";

// One server and catalogue serve the whole suite from static members, so the tests share their
// state, including the statistics counts.
class LyricsdServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::filesystem::remove_all(s_folder);
        std::filesystem::create_directories(s_folder / "static");
        std::ofstream(s_folder / "static" / "notice.html") << "<p>notice</p>";
        auto catalogue = Catalogue::open(s_folder / "catalogue.db");
        ASSERT_TRUE(catalogue) << catalogue.error();
        struct Entry {
            char const* artist;
            char const* title;
            int length;
            Form form;
            bool signed_song;
        };
        // Ids follow the order of insertion, and the tests ask for entries by these numbers. The
        // Twin and Pair entries differ only in length, so searches for them return lists instead
        // of a single reply.
        Entry const entries[] = {
            { "Alpha Band", "First Song", 239, Form::WordTimed, true }, // id 1
            { "Alpha Band", "Twin", 100, Form::WordTimed, false }, // id 2
            { "Alpha Band", "Twin", 200, Form::WordTimed, false }, // id 3
            { "Delta", "Fourth", 65, Form::LineTimed, false }, // id 4
            { "Delta", "Pair", 30, Form::LineTimed, false }, // id 5
            { "Delta", "Pair", 90, Form::LineTimed, false }, // id 6
            { "'; DROP TABLE songs; --", "Robert", 10, Form::LineTimed, false }, // id 7
        };
        int n = 0;
        for (auto const& entry : entries) {
            // Only entry 1 gets the signature; each entry gets its own source text.
            auto added = catalogue->add_song({ entry.artist, entry.title, entry.length, entry.form,
                entry.signed_song ? std::optional(signature) : std::nullopt,
                entry.form == Form::WordTimed ? word_timed : line_timed, "source-" + std::to_string(++n) });
            ASSERT_TRUE(added) << added.error();
        }
        // With port 0, bind() reports the port actually used. The last two values come back in the
        // event notice reply checked below.
        s_server = new Server(
            std::move(*catalogue), { "127.0.0.1", 0, s_folder / "static", "event-7", "http://portal/notice.html" });
        // Binding here, before the thread starts, gives s_port its value before any test runs.
        auto const port = s_server->bind();
        ASSERT_TRUE(port) << port.error();
        s_port = *port;
        // run() blocks in this thread until stop() is called.
        s_thread = new std::thread([] { s_server->run(); });
    }

    static void TearDownTestSuite()
    {
        // stop() comes first so that run() returns and join() does not wait forever. The server is
        // deleted only after the thread that uses it has ended.
        s_server->stop();
        s_thread->join();
        delete s_thread;
        delete s_server;
        std::filesystem::remove_all(s_folder);
    }

    // The reply body of a GET; the charset is checked on the way.
    static std::string get(std::string const& path_and_query)
    {
        httplib::Client client("127.0.0.1", s_port);
        // The server may still be starting its loop; its socket queues the connection.
        auto const result = client.Get(path_and_query.c_str());
        // EXPECT rather than ASSERT, since this helper returns a value; a missing reply comes back
        // as a text that no test expects.
        EXPECT_TRUE(result) << path_and_query;
        if (!result)
            return "<no reply>";
        EXPECT_EQ(result->status, 200) << path_and_query;
        // Every endpoint, even one with an empty reply, must answer 200 with this content type.
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8") << path_and_query;
        return result->body;
    }

    static std::string path(std::string_view endpoint, std::string const& query)
    {
        return std::string(endpoint) + "?" + query;
    }

    static inline std::filesystem::path s_folder
        = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / ("lyricsd-server-" + std::to_string(::getpid()));
    static inline Server* s_server = nullptr;
    static inline std::thread* s_thread = nullptr;
    static inline int s_port = 0;
};

TEST_F(LyricsdServer, SignatureLookup)
{
    // 1 is the id of the one signed entry; an unknown signature and a text that is not hex both
    // get the not-found reply.
    EXPECT_EQ(get(path(paths::signature_lookup, "vHash=" + signature)), "1@#HS");
    EXPECT_EQ(get(path(paths::signature_lookup, "vHash=0123456789abcdef0123456789abcdef")), "1@#HS");
    EXPECT_EQ(get(path(paths::signature_lookup, "vHash=FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF")), "@#HF");
    EXPECT_EQ(get(path(paths::signature_lookup, "vHash=*****")), "@#HF");
    EXPECT_EQ(service::signature_reply_id(10, get(path(paths::signature_lookup, "vHash=" + signature))), 1);
}

TEST_F(LyricsdServer, WordTimedSearchAndLyricsById)
{
    // Names arrive without their spaces and fully escaped, as the player sends them.
    std::string const single = get(path(paths::word_timed_search,
        "name=" + service::percent_escape_utf8("AlphaBand") + "&title=" + service::percent_escape_utf8("FirstSong")
            + "&stime=0359"));
    // One match gives the single-reply shape. Its length, 239 s, is the one the list replies write
    // as 0359, minutes then seconds.
    EXPECT_EQ(service::reply_count(single), 1);
    EXPECT_EQ(service::single_reply_length(single), 239);
    EXPECT_EQ(service::descramble(service::ScrambleKind::WordTimed, service::single_reply_lyric(single)), word_timed);

    // Both Twin entries, ids 2 and 3, match; the second is 200 s, written 0320.
    std::string const list = get(path(paths::word_timed_search, "name=*****&title=twin&stime=0320"));
    auto const records = service::parse_list(list, service::ListShape::WordTimedSongs);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].length, "0320");
    // With 199 s wanted, entry 2 at 100 s is too far and entry 3 at 200 s is within two seconds,
    // so index 1 is picked.
    EXPECT_EQ(service::choose_by_length(records, 199, service::LengthRule::WithinTwoSeconds), 1u);

    // No match gives a count of zero and no records.
    EXPECT_EQ(get(path(paths::word_timed_search, "name=Nobody&title=Nothing")), "0@#");
    EXPECT_EQ(
        service::descramble(service::ScrambleKind::WordTimed, get(path(paths::word_timed_by_id, "int_idx_title=3"))),
        word_timed);
    // The search window's lyric endpoint returns the same bytes as the plain by-id one.
    EXPECT_EQ(get(path(paths::window_lyrics_word_timed, "int_idx_title=1")),
        get(path(paths::word_timed_by_id, "int_idx_title=1")));
    // A line-timed song is not served as word-timed.
    EXPECT_EQ(get(path(paths::word_timed_by_id, "int_idx_title=4")), "");
}

TEST_F(LyricsdServer, LineTimedSearchAndLyricsById)
{
    // Names match regardless of case.
    std::string const single = get(path(paths::line_timed_search, "name=delta&title=FOURTH"));
    EXPECT_EQ(service::reply_count(single), 1);
    EXPECT_EQ(service::descramble(service::ScrambleKind::LineTimed, service::single_reply_lyric(single)), line_timed);

    auto const records = service::parse_list(
        get(path(paths::line_timed_search, "name=Delta&title=Pair")), service::ListShape::LineTimedSongs);
    ASSERT_EQ(records.size(), 2u);
    // Lengths of 30 and 90 s come back as 0030 and 0130.
    EXPECT_EQ(records[0].length, "0030");
    EXPECT_EQ(records[1].length, "0130");
    EXPECT_EQ(
        service::descramble(service::ScrambleKind::LineTimed, get(path(paths::line_timed_by_id, "int_idx_title=6"))),
        line_timed);
    // The older interface scrambles with its own marker.
    EXPECT_EQ(
        service::descramble(service::ScrambleKind::Legacy, get(path(paths::legacy_lyrics, "name=Delta&title=Fourth"))),
        line_timed);
}

TEST_F(LyricsdServer, SearchWindowLists)
{
    // A prefix of the artist finds Alpha Band once, though it has three songs. It has no
    // line-timed songs, so that list is empty.
    auto const artists = service::parse_list(
        get(path(paths::window_artists_word_timed, "str_Singer=alpha")), service::ListShape::Artists);
    ASSERT_EQ(artists.size(), 1u);
    EXPECT_EQ(artists[0].artist, "Alpha Band");
    EXPECT_EQ(get(path(paths::window_artists_line_timed, "str_Singer=alpha")), "0@#");

    // The artist record's song_id is used as the singer id of the titles query.
    std::string const id = std::to_string(artists[0].song_id);
    auto const titles
        = service::parse_list(get(path(paths::window_titles_word_timed, "str_idx_singer=" + id + "&str_title=*****")),
            service::ListShape::WordTimedTitles);
    // ***** lists all three of the artist's titles, First Song first; tw keeps only the two Twin
    // ones.
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0].title, "First Song");
    EXPECT_EQ(titles[0].artist, "Alpha Band");
    EXPECT_EQ(titles[0].length, "0359");
    EXPECT_EQ(service::parse_list(get(path(paths::window_titles_word_timed, "str_idx_singer=" + id + "&str_title=tw")),
                  service::ListShape::WordTimedTitles)
                  .size(),
        2u);
}

TEST_F(LyricsdServer, MalformedQueriesGetEmptyReplies)
{
    // A short or missing signature, ids that are not numbers, are negative or overflow, a missing
    // title and a non-numeric singer id all get a 200 reply with an empty body.
    for (std::string const& query : {
             path(paths::signature_lookup, "vHash=abc"),
             path(paths::signature_lookup, "other=1"),
             path(paths::word_timed_by_id, "int_idx_title=abc"),
             path(paths::word_timed_by_id, "int_idx_title=-4"),
             path(paths::word_timed_by_id, "int_idx_title=99999999999999999999999"),
             path(paths::line_timed_by_id, "int_idx_title=1%20OR%201=1"),
             path(paths::line_timed_search, "name=Delta"),
             path(paths::window_titles_line_timed, "str_idx_singer=x&str_title=a"),
         })
        EXPECT_EQ(get(query), "") << query;
    // Texts that look like SQL are only data.
    std::string const robert = get(path(
        paths::line_timed_search, "name=" + service::percent_escape_utf8("';DROPTABLEsongs;--") + "&title=Robert"));
    // The SQL-looking name, sent without spaces, finds entry 7 as plain text; the next search
    // shows the songs table still answers.
    EXPECT_EQ(service::reply_count(robert), 1);
    EXPECT_EQ(service::reply_count(get(path(paths::line_timed_search, "name=Delta&title=Fourth"))), 1);
}

TEST_F(LyricsdServer, StatisticsNoticeAndStaticFiles)
{
    // Each ping is a GET of its path. /admin/statistics then lists each path, a tab and its count,
    // with CRLF line ends.
    auto const first = *service::statistics_path(service::StatisticsPing::NothingFound);
    auto const second = *service::statistics_path(service::StatisticsPing::StartUp);
    get(std::string(first));
    get(std::string(first));
    get(std::string(second));
    std::string const counts = get("/admin/statistics");
    EXPECT_NE(counts.find(std::string(first) + "\t2\r\n"), std::string::npos) << counts;
    EXPECT_NE(counts.find(std::string(second) + "\t1\r\n"), std::string::npos) << counts;

    // The identifier and page set on the server, joined by $@#; a page given as a full address is
    // passed through unchanged.
    EXPECT_EQ(get(std::string(paths::event_notice) + "?"), "event-7$@#http://portal/notice.html");

    httplib::Client client("127.0.0.1", s_port);
    auto const page = client.Get("/notice.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, "<p>notice</p>");
    // A path climbing out of the static folder must not get a 200 reply.
    auto const escape = client.Get("/../catalogue.db");
    ASSERT_TRUE(escape);
    EXPECT_NE(escape->status, 200);
}

} // namespace
} // namespace velmora::lyricsd
