// lyricsd over each of its stores: the same import, the same answers from every endpoint, the
// same contributions and the same refusals, from a SQLite file and from a PostgreSQL database
// of a server the test starts (skipped when PostgreSQL is not installed).

#include "player/service/endpoints.h"
#include "player/service/lyrics_upload.h"
#include "player/service/scramble.h"
#include "tests/lyricsd/raw_client.h"
#include "tests/lyricsd/store_kind.h"
#include "tools/lyricsd/catalogue.h"
#include "tools/lyricsd/importer.h"
#include "tools/lyricsd/lyric_files.h"
#include "tools/lyricsd/server.h"
#include "tools/lyricsd/sqlite_connection.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>
#include <unistd.h>

namespace velmora::lyricsd {
namespace {

namespace paths = service::paths;
using service::ScrambleKind;

using test::StoreKind;

test::PostgresServer& postgres()
{
    return test::shared_postgres_server();
}

// The catalogue stores this 32-character hexadecimal value as the signature of word-timed songs.
// The lookups below also send it in lower case, and both cases find song 8.
std::string const signature = "0123456789ABCDEF0123456789ABCDEF";

// Every byte of UTF-8 text %-escaped; without its spaces, as the player sends names to search.
std::string escaped(std::string_view utf8, bool keep_spaces = false)
{
    // Each byte becomes "%" plus two lower-case hex digits. For example, "A B" gives "%41%42", and
    // with keep_spaces it gives "%41%20%42".
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    // The bytes are read as unsigned char, so byte >> 4 stays within 0 to 15 for bytes of 0x80 and
    // above. This keeps the index into digits in range for UTF-8 lead and continuation bytes.
    for (unsigned char byte : utf8)
        if (byte != ' ' || keep_spaces)
            text += { '%', digits[byte >> 4], digits[byte & 0x0F] };
    return text;
}

std::string query(std::string_view endpoint, std::string const& values)
{
    return std::string(endpoint) + "?" + values;
}

class Store : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override
    {
        // Leftovers from an earlier run in the same folder are removed first, so an import only
        // ever sees the files this test writes.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        if (GetParam() == StoreKind::Sqlite) {
            m_location = (m_folder / "catalogue.db").string();
            return;
        }
        if (!postgres().running())
            GTEST_SKIP() << postgres().problem();
        // The PostgreSQL server is shared by the whole process. The counter gives each test its
        // own database (catalogue_1, catalogue_2, …), so no test sees another's rows.
        static int databases = 0;
        auto const made = postgres().create_database("catalogue_" + std::to_string(++databases));
        ASSERT_TRUE(made) << made.error();
        m_location = *made;
    }

    void TearDown() override
    {
        // The serving thread must be joined before the fixture is destroyed, because destroying a
        // joinable std::thread calls std::terminate. It must also be joined before the folder
        // holding the SQLite file is removed.
        stop();
        std::filesystem::remove_all(m_folder);
    }

    Catalogue open_catalogue()
    {
        auto catalogue = Catalogue::open(m_location);
        EXPECT_TRUE(catalogue) << catalogue.error();
        // A gtest fatal assertion cannot be used in a function that returns a value. Aborting is
        // what keeps a failed open from reaching the dereference below.
        if (!catalogue)
            std::abort();
        return std::move(*catalogue);
    }

    void serve(Catalogue catalogue, ServerOptions options = {})
    {
        // Stopping first means that a second serve in one test never assigns over a still-joinable
        // m_serving, which would terminate the process.
        stop();
        options.host = "127.0.0.1";
        // Port 0 lets the system pick a free port. bind reports the one it chose, and get and the
        // tests' clients use that port.
        options.port = 0;
        m_server = std::make_unique<Server>(std::move(catalogue), std::move(options));
        auto const bound = m_server->bind();
        ASSERT_TRUE(bound) << bound.error();
        m_port = *bound;
        // bind runs before the thread starts, so the port is known and listening before any
        // request is sent.
        m_serving = std::thread([this] { m_server->run(); });
    }

    void stop()
    {
        if (!m_server)
            return;
        // The order is stop, then join, then reset. The server is released only after run has
        // returned on its thread.
        m_server->stop();
        m_serving.join();
        m_server.reset();
    }

    // The body of a GET; anything but 200 is reported.
    std::string get(std::string const& path_and_query)
    {
        httplib::Client client("127.0.0.1", m_port);
        auto const result = client.Get(path_and_query.c_str());
        // Failures are turned into marker bodies, so that an EXPECT_EQ against an expected reply
        // prints which status came back instead of an empty string.
        if (!result)
            return "<no reply>";
        if (result->status != 200)
            return "<status " + std::to_string(result->status) + ">";
        return result->body;
    }

    httplib::Result upload(httplib::Client& client, std::string const& values, std::string const& lyric,
        char const* type = "text/plain; charset=utf-8", httplib::Headers const& headers = {})
    {
        // The upload fields travel in the query string, and the lyric is the raw request body with
        // the given content type.
        return client.Post(query(paths::lyrics_upload, values).c_str(), headers, lyric, type);
    }

    std::filesystem::path write(std::filesystem::path const& name, std::string const& text)
    {
        auto const path = m_folder / "music" / name;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode writes the bytes unchanged, so the "\r\n" of the TQS texts is not altered on
        // any platform.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path m_folder
        = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / ("lyricsd-store-" + std::to_string(::getpid()));
    std::string m_location;
    std::unique_ptr<Server> m_server;
    std::thread m_serving;
    int m_port { 0 };
};

std::string stored_text(std::string const& bytes)
{
    auto const parsed = parse_lyric_text(bytes);
    // The expected replies scramble the text the parser keeps, not the uploaded bytes. A text the
    // parser refuses yields a marker that cannot match a real reply.
    return parsed ? parsed->text : "<not a lyric>";
}

TEST_P(Store, ImportAndEveryEndpointAnswerAlike)
{
    // The second time tag of each twin differs: 01:40 for the short one and 03:20 for the long
    // one. The search reply below shows them as lengths 0140 and 0320, which keeps the two twins
    // apart.
    std::string const short_twin = "TQS_SYNC 1.0.0.0\r\n[00:01:000][01:40:000]Short twin\r\n";
    std::string const long_twin = "TQS_SYNC 1.0.0.0\r\n[00:01:000][03:20:000]Long twin\r\n";
    std::string const fourth = "[length: 01:05]\n[00:01.00]Fourth line\n";
    std::string const short_pair = "[length:00:30]\n[00:01.00]Short pair\n";
    std::string const long_pair = "[length:01:30]\n[00:01.00]Long pair\n";
    std::string const robert = "[ar:'; DROP TABLE songs; --]\n[ti:Robert]\n[length:00:10]\n[00:01.00]Little Bobby\n";
    std::string const korean = "[length:02:00]\n[00:01.00]\xEB\x85\xB8\xEB\x9E\x98\n";
    std::string const first = "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:01:500]Signed\r\n";
    // Imported in the order of their paths: ids 1 to 7.
    write("1/Alpha Band - Twin.tqs", short_twin);
    // Both twins share the same artist and title and live in different folders, so they become two
    // songs, ids 1 and 2.
    write("2/Alpha Band - Twin.tqs", long_twin);
    // The tests write two .tqs files and five .lrc files. That is why the report below expects 2
    // word-timed songs and 5 line-timed songs.
    write("Delta - Fourth.lrc", fourth);
    write("Delta - Pair.lrc", short_pair);
    write("more/Delta - Pair.lrc", long_pair);
    write("robert.lrc", robert);
    write("\xED\x95\x9C\xEA\xB5\xAD \xEA\xB0\x80\xEC\x88\x98 - \xEB\x85\xB8\xEB\x9E\x98.lrc", korean);

    auto catalogue = open_catalogue();
    auto const report = import_folder(catalogue, m_folder / "music");
    // gtest evaluates the streamed message only when the check fails, so front() is reached only
    // when problems is not empty.
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    EXPECT_EQ(report.word_timed, 2);
    EXPECT_EQ(report.line_timed, 5);
    auto const signed_song
        = catalogue.add_song({ "Alpha Band", "First Song", 239, Form::WordTimed, signature, first, "signed" }); // id 8
    ASSERT_TRUE(signed_song) << signed_song.error();
    EXPECT_EQ(*signed_song, 8);
    EXPECT_EQ(catalogue.song_count(), 8);
    serve(std::move(catalogue));

    // Both helpers build the scrambled body a reply must carry. The line-timed helper first
    // reduces a file to the text the store keeps.
    auto const word = [](std::string const& text) { return service::scramble(ScrambleKind::WordTimed, text); };
    auto const line
        = [](std::string const& text) { return service::scramble(ScrambleKind::LineTimed, stored_text(text)); };
    struct Case {
        std::string request;
        std::string reply;
    };
    // Each case pairs a request with the exact body expected from both stores. An unknown
    // signature gives "@#HF". A value that is not 32 hex digits gives "@#HF" or an empty body.
    // Searches that find nothing give "0@#". Songs of the same artist and title are told apart by
    // id, and line-timed ones also by the length in brackets.
    Case const cases[] = {
        { query(paths::signature_lookup, "vHash=" + signature), "8@#HS" },
        { query(paths::signature_lookup, "vHash=0123456789abcdef0123456789abcdef"), "8@#HS" },
        { query(paths::signature_lookup, "vHash=FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"), "@#HF" },
        { query(paths::signature_lookup, "vHash=*****"), "@#HF" },
        { query(paths::signature_lookup, "vHash=abc"), "" },
        { query(paths::word_timed_search, "name=" + escaped("Alpha Band") + "&title=" + escaped("First Song")),
            "1@#0359@#8@#Alpha Band@#First Song@#\r\n" + word(first) },
        { query(paths::word_timed_search, "name=*****&title=twin"),
            "2@#1@#Alpha Band@#Twin@#0140@#2@#Alpha Band@#Twin@#0320@#" },
        { query(paths::word_timed_search, "name=Nobody&title=Nothing"), "0@#" },
        { query(paths::word_timed_by_id, "int_idx_title=2"), word(long_twin) },
        { query(paths::word_timed_by_id, "int_idx_title=3"), "" },
        { query(paths::window_lyrics_word_timed, "int_idx_title=1"), word(short_twin) },
        { query(paths::line_timed_search, "name=delta&title=FOURTH"), "1@#3@#Delta@#Fourth@#\r\n" + line(fourth) },
        { query(paths::line_timed_search, "name=Delta&title=Pair"),
            "2@#4@#Delta@#Pair (00:30)@#5@#Delta@#Pair (01:30)@#" },
        { query(paths::line_timed_by_id, "int_idx_title=5"), line(long_pair) },
        { query(paths::legacy_lyrics, "name=Delta&title=Fourth"),
            service::scramble(ScrambleKind::Legacy, stored_text(fourth)) },
        { query(paths::window_artists_word_timed, "str_Singer=alpha"), "1@#1@#Alpha Band@#" },
        { query(paths::window_artists_line_timed, "str_Singer=alpha"), "0@#" },
        { query(paths::window_artists_line_timed, "str_Singer=ELT"), "1@#2@#Delta@#" },
        { query(paths::window_titles_word_timed, "str_idx_singer=1&str_title=*****"),
            "3@#8@#First Song@#Alpha Band@#0359@#1@#Twin@#Alpha Band@#0140@#2@#Twin@#Alpha Band@#0320@#" },
        { query(paths::window_titles_line_timed, "str_idx_singer=2&str_title=pa"), "2@#4@#Pair@#5@#Pair@#" },
        // Names beyond ASCII, and names that look like SQL, are only data.
        { query(paths::line_timed_search,
              "name=" + escaped("\xED\x95\x9C\xEA\xB5\xAD \xEA\xB0\x80\xEC\x88\x98")
                  + "&title=" + escaped("\xEB\x85\xB8\xEB\x9E\x98")),
            "1@#7@#\xED\x95\x9C\xEA\xB5\xAD \xEA\xB0\x80\xEC\x88\x98@#\xEB\x85\xB8\xEB\x9E\x98@#\r\n" + line(korean) },
        { query(paths::line_timed_search, "name=" + escaped("'; DROP TABLE songs; --") + "&title=Robert"),
            "1@#6@#'; DROP TABLE songs; --@#Robert@#\r\n" + line(robert) },
        // Texts that are no UTF-8, or hold a NUL byte, find nothing in either store.
        { query(paths::line_timed_search, "name=%ff%fe&title=Pair"), "0@#" },
        { query(paths::word_timed_search, "name=*****&title=tw%00in"), "0@#" },
        { query(paths::window_artists_word_timed, "str_Singer=%c3"), "0@#" },
        { query(paths::word_timed_by_id, "int_idx_title=99999999999999999999999"), "" },
    };
    // Every case is checked even after a mismatch, and the request is printed to identify it.
    for (auto const& c : cases)
        EXPECT_EQ(get(c.request), c.reply) << c.request;

    // statistics_path gives the path that counts each ping, so requesting it is what records the
    // ping.
    auto const ping = std::string(*service::statistics_path(service::StatisticsPing::NothingFound));
    auto const start_up = std::string(*service::statistics_path(service::StatisticsPing::StartUp));
    get(ping);
    get(start_up);
    get(ping);
    // The report has one line per path, with a tab and its count. The ping was requested twice and
    // start-up once.
    EXPECT_EQ(get("/admin/statistics"), ping + "\t2\r\n" + start_up + "\t1\r\n");
}

// Songs added in one transaction get the ids, and leave the rows, that adding them one by one
// would; a batch that cannot be stored whole is not stored at all.
TEST_P(Store, BulkAddsAgreeWithSingleAdds)
{
    auto catalogue = open_catalogue();
    // The first and third songs share source and form. In the batch, the third therefore replaces
    // the first in place, keeping id 1, and the batch leaves only 2 songs.
    std::vector<NewSong> const batch {
        { "Beta", "Old Name", 100, Form::LineTimed, std::nullopt, "[00:01:00]a", "same-source" },
        { "Alpha", "Other", 90, Form::WordTimed, signature, "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:02:000]b", "other" },
        { "Beta", "New Name", 120, Form::LineTimed, std::nullopt, "[00:01:00]c", "same-source" },
    };
    ASSERT_TRUE(catalogue.add_songs(batch));
    EXPECT_EQ(catalogue.song_count(), 2);
    auto const replaced = catalogue.song(1, Form::LineTimed);
    ASSERT_TRUE(replaced && *replaced);
    EXPECT_EQ((*replaced)->title, "New Name");
    // Beta is the first artist the batch creates, so it holds artist id 1 and Alpha holds id 2.
    EXPECT_EQ((*replaced)->artist_id, 1);
    // The word-timed Alpha song is the second row stored, so its signature finds id 2.
    EXPECT_EQ(catalogue.song_by_signature(signature).value(), std::optional<std::int64_t>(2));

    auto const third
        = catalogue.add_song({ "Alpha", "Third", 60, Form::LineTimed, std::nullopt, "[00:01:00]d", "third" });
    // The replaced row did not spend an id, so the next single add gets 3.
    EXPECT_EQ(third, 3);
    // Adding them again replaces them in place: no id is spent.
    ASSERT_TRUE(catalogue.add_songs(batch));
    // If the repeated batch had spent ids, Gamma would get a number above 4.
    EXPECT_EQ(catalogue.add_song({ "Gamma", "Fourth", 60, Form::LineTimed, std::nullopt, "[00:01:00]e", "fourth" }), 4);
    EXPECT_EQ(catalogue.song_count(), 4);
    // Alpha's only line-timed song is "Third", and it is still filed under artist 2 from the first
    // batch.
    auto const alpha = catalogue.find_artists("alpha", Form::LineTimed, 10);
    ASSERT_TRUE(alpha);
    ASSERT_EQ(alpha->size(), 1u);
    EXPECT_EQ(alpha->front().id, 2);

    // The length 8 keeps the NUL inside the title, which the string literal alone would cut short.
    // The store must refuse the whole batch, including "Fine".
    std::vector<NewSong> const broken {
        { "Delta", "Fine", 10, Form::LineTimed, std::nullopt, "[00:01:00]f", "fine" },
        { "Delta", std::string("Nul\0here", 8), 10, Form::LineTimed, std::nullopt, "[00:01:00]g", "nul" },
    };
    EXPECT_FALSE(catalogue.add_songs(broken));
    EXPECT_FALSE(catalogue.add_song({ "Delta", "Bad \xFF", 10, Form::LineTimed, std::nullopt, "[00:01:00]h", "bad" }));
    EXPECT_EQ(catalogue.song_count(), 4);
    // No artist named Delta was left behind by the refused batch or by the refused single add.
    EXPECT_EQ(catalogue.find_artists("delta", Form::LineTimed, 10)->size(), 0u);
}

TEST_P(Store, ContributionsWaitUntilAccepted)
{
    ServerOptions options;
    // Up to 3 entries may wait per address and 100 in all. The statuses below rest on the
    // one-entry-per-song-and-address rule, not on these numbers.
    options.upload_policy.limits = { .per_uploader = 3, .total = 100 };
    serve(open_catalogue(), options);
    httplib::Client client("127.0.0.1", m_port);
    std::string const lyric = "[00:01.00]Offered line\n[00:02.00]Second line\n";
    std::string const song = "artist=Echo%20Band&title=New%20Song&length=181&signature=" + signature;
    // The search sends the names without spaces, as the player does, and still finds "Echo Band" /
    // "New Song" once they are accepted.
    std::string const search = query(paths::line_timed_search, "name=EchoBand&title=NewSong");

    auto offered = upload(client, song, lyric);
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->status, 202);
    EXPECT_EQ(offered->body, "pending 1\n");
    EXPECT_EQ(get(search), "0@#") << "nothing is served before it is accepted";
    // One pending entry per song and address, whatever else changed.
    auto again = upload(client, "artist=echoband&title=NEWSONG&length=100", lyric);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 409);
    // A client's own X-Forwarded-For is not believed: the peer is not a trusted proxy.
    auto forwarded = upload(client, song, lyric, "text/plain", { { "X-Forwarded-For", "192.0.2.7" } });
    ASSERT_TRUE(forwarded);
    EXPECT_EQ(forwarded->status, 409);

    // A second Catalogue is opened on the same location while the server holds its own. What one
    // writes, the other must see.
    auto maintainer = open_catalogue(); // as `lyricsd pending` and `accept` open it
    auto const pending = maintainer.pending(10);
    ASSERT_TRUE(pending);
    ASSERT_EQ(pending->size(), 1u);
    Contribution const& waiting = pending->front().contribution;
    EXPECT_EQ(waiting.uploader, "127.0.0.1");
    EXPECT_EQ(waiting.song.artist, "Echo Band");
    EXPECT_EQ(waiting.song.length_seconds, 181);
    // The upload carries a signature, but its LRC body makes it line-timed. This is why the
    // signature lookup below finds nothing.
    EXPECT_EQ(waiting.song.form, Form::LineTimed);
    EXPECT_EQ(waiting.song.lyric, stored_text(lyric));

    auto const accepted = maintainer.accept(1);
    ASSERT_TRUE(accepted);
    // Accepting entry 1 reports the id of the song it became. A second accept reports no id,
    // because the entry is gone.
    EXPECT_EQ(*accepted, std::optional<std::int64_t>(1));
    EXPECT_EQ(maintainer.accept(1).value(), std::optional<std::int64_t>()) << "accepted twice";
    EXPECT_EQ(get(search),
        "1@#1@#Echo Band@#New Song@#\r\n" + service::scramble(ScrambleKind::LineTimed, stored_text(lyric)));
    // Line-timed lyrics are not found by the signature, which names word-timed ones.
    EXPECT_EQ(get(query(paths::signature_lookup, "vHash=" + signature)), "@#HF");

    // A correction of an accepted song replaces it once accepted, and a rejected one is gone.
    auto corrected = upload(client, song, "[00:01.00]Corrected line\n");
    ASSERT_TRUE(corrected);
    // The refused uploads spent no queue number, so the next entry is 2. Accepting it returns the
    // existing song id 1, and the count stays 1.
    EXPECT_EQ(corrected->body, "pending 2\n");
    EXPECT_EQ(maintainer.accept(2).value(), std::optional<std::int64_t>(1));
    EXPECT_EQ(maintainer.song_count(), 1);
    auto rejected = upload(client, "artist=Foxtrot&title=Unwanted&length=60", lyric);
    ASSERT_TRUE(rejected);
    EXPECT_EQ(rejected->body, "pending 3\n");
    // reject is true only the first time. After that, neither accept nor reject finds entry 3.
    EXPECT_EQ(maintainer.reject(3), true);
    EXPECT_EQ(maintainer.reject(3), false);
    EXPECT_EQ(maintainer.accept(3).value(), std::optional<std::int64_t>());
    EXPECT_EQ(maintainer.song_count(), 1);
    EXPECT_TRUE(maintainer.pending(10)->empty());
}

TEST_P(Store, TrustedUploadsAreServedAtOnce)
{
    ServerOptions options;
    // A trusted policy stores uploads directly, answering 201 instead of 202, and queues nothing.
    options.upload_policy.trusted = true;
    serve(open_catalogue(), options);
    httplib::Client client("127.0.0.1", m_port);
    std::string const lyric = "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:01:500]Trusted\r\n";
    auto const accepted = upload(client, "artist=Golf&title=Hotel&length=95&signature=" + signature, lyric);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 201);
    EXPECT_EQ(accepted->body, "accepted 1\n");
    // The TQS body makes the song word-timed, so the signature sent with it finds id 1 at once.
    EXPECT_EQ(get(query(paths::signature_lookup, "vHash=" + signature)), "1@#HS");
    EXPECT_EQ(
        get(query(paths::word_timed_by_id, "int_idx_title=1")), service::scramble(ScrambleKind::WordTimed, lyric));
    EXPECT_TRUE(open_catalogue().pending(10)->empty());
}

// Hostile uploads are refused with a status that says why and change nothing that is served.
TEST_P(Store, HostileUploadsLeaveTheCatalogueAsItWas)
{
    auto catalogue = open_catalogue();
    ASSERT_TRUE(catalogue.add_song({ "India", "Juliet", 100, Form::LineTimed, std::nullopt, "[00:01:00]x", "kept" }));
    ServerOptions options;
    // One address may have 10 waiting entries, and the queue may hold 12 in all. The loops below
    // are counted from these two numbers.
    options.upload_policy.limits = { .per_uploader = 10, .total = 12 };
    serve(std::move(catalogue), options);
    std::string const search = query(paths::line_timed_search, "name=India&title=Juliet");
    std::string const before = get(search);
    ASSERT_TRUE(before.starts_with("1@#1@#India@#Juliet@#\r\n")) << before;

    httplib::Client client("127.0.0.1", m_port);
    std::string const lyric = "[00:01.00]line\n";
    std::string const fields = "artist=Kilo&title=Lima&length=100";
    struct Case {
        char const* name;
        std::string values;
        std::string body;
        char const* type;
        int status;
    };
    Case const cases[] = {
        { "binary bytes", fields, std::string("[00:01.00]\0\x01\x02\xFF", 14), "text/plain", 400 },
        { "text that is no UTF-8", fields, "[00:01.00]\xC0\xAF\n", "text/plain", 400 },
        { "text without a time tag", fields, "just words\n", "text/plain", 400 },
        { "another charset", fields, lyric, "text/plain; charset=euc-kr", 415 },
        { "a form instead of text", fields, "lyric=x", "application/x-www-form-urlencoded", 415 },
        { "no title", "artist=Kilo&length=100", lyric, "text/plain", 400 },
        { "an empty artist", "artist=%20&title=Lima&length=100", lyric, "text/plain", 400 },
        { "a title of 300 bytes", "artist=Kilo&title=" + std::string(300, 'x') + "&length=100", lyric, "text/plain",
            400 },
        { "a line break in a name", "artist=Ki%0D%0Alo&title=Lima&length=100", lyric, "text/plain", 400 },
        { "a name that is no UTF-8", "artist=%FF&title=Lima&length=100", lyric, "text/plain", 400 },
        { "a length of 0", "artist=Kilo&title=Lima&length=0", lyric, "text/plain", 400 },
        { "a length that is no number", "artist=Kilo&title=Lima&length=1e3", lyric, "text/plain", 400 },
        { "a signature that is no signature", fields + "&signature=1'%20OR%20'1'='1", lyric, "text/plain", 400 },
    };
    // Each refusal is checked by status, 400 for bad content and 415 for a media type other than
    // UTF-8 plain text. Any of these uploads that got through would show up in the pending count
    // checked at the end.
    for (auto const& c : cases) {
        auto const reply = upload(client, c.values, c.body, c.type);
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->status, c.status) << c.name << ": " << reply->body;
    }

    // A body of 10 MB is refused from its head, before the client is through sending it.
    RawClient large(m_port);
    ASSERT_TRUE(large.connected());
    // The header claims 10485760 bytes, that is 10 × 1024 × 1024, but only 64 KiB follow. A 413
    // within three seconds means the server answered from the header alone.
    large.send("POST " + query(paths::lyrics_upload, fields)
        + " HTTP/1.1\r\nHost: h\r\nContent-Type: text/plain\r\nContent-Length: 10485760\r\n\r\n"
        + std::string(64 * 1024, '['));
    EXPECT_TRUE(large.read_until_closed(std::chrono::seconds(3)).starts_with("HTTP/1.1 413 Payload Too Large\r\n"));

    // Names that look like SQL are kept as they are, as data.
    std::string const drop = "Robert'); DROP TABLE songs; --";
    // keep_spaces keeps the spaces of the name as %20. The title decodes to "x';--", as the
    // pending entry shows below.
    auto const sql = upload(client, "artist=" + escaped(drop, true) + "&title=x%27%3B--&length=100", lyric);
    ASSERT_TRUE(sql);
    EXPECT_EQ(sql->status, 202) << sql->body;

    // Thousands from one address: the first few wait, the rest are refused.
    int waiting = 1;
    int too_many = 0;
    for (int n = 0; n < 1000; ++n) {
        auto const reply = upload(client, "artist=Mike&title=Song" + std::to_string(n) + "&length=100", lyric);
        ASSERT_TRUE(reply);
        waiting += reply->status == 202;
        too_many += reply->status == 429;
    }
    EXPECT_EQ(waiting, 10);
    EXPECT_EQ(too_many, 991);

    // The queue as a whole is bounded too: another address gets 503 once it is full.
    auto maintainer = open_catalogue();
    // A second address is offered directly to the store. The queue already holds 10 entries, so n
    // = 0 and 1 bring it to the total of 12, and n = 2 finds it full.
    for (int n = 0; n < 3; ++n) {
        Contribution contribution { { "November", "Song " + std::to_string(n), 100, Form::LineTimed, std::nullopt,
                                        "[00:01:00]x", {} },
            "192.0.2.1", 0 };
        auto const offered = maintainer.offer(contribution, options.upload_policy.limits);
        ASSERT_TRUE(offered);
        EXPECT_EQ(offered->outcome, n < 2 ? OfferOutcome::Pending : OfferOutcome::QueueFull) << n;
    }

    auto const pending = maintainer.pending(100);
    ASSERT_TRUE(pending);
    ASSERT_EQ(pending->size(), 12u);
    // The oldest entry comes first, and its names are stored exactly as sent.
    EXPECT_EQ(pending->front().contribution.song.artist, drop);
    EXPECT_EQ(pending->front().contribution.song.title, "x';--");
    EXPECT_EQ(maintainer.song_count(), 1);
    EXPECT_EQ(get(search), before);
}

TEST_P(Store, SchemaVersionsAreKeptAndNewerOnesRefused)
{
    {
        // The block closes this catalogue before the store is opened again.
        auto catalogue = open_catalogue();
        ASSERT_TRUE(catalogue.add_song({ "Oscar", "Papa", 70, Form::LineTimed, std::nullopt, "[00:01:00]x", "one" }));
    }
    // Opening again neither loses nor doubles anything.
    EXPECT_EQ(open_catalogue().song_count(), 1);

    // A raw connection of the same store kind bypasses Catalogue, so that it can set a version the
    // code does not know.
    auto raw
        = GetParam() == StoreKind::Sqlite ? SqliteConnection::open(m_location) : PostgresConnection::open(m_location);
    ASSERT_TRUE(raw) << raw.error();
    ASSERT_TRUE((*raw)->execute("UPDATE schema_version SET version = 99"));
    auto const newer = Catalogue::open(m_location);
    ASSERT_FALSE(newer);
    // The refusal must name the cause, not merely fail.
    EXPECT_NE(newer.error().find("newer lyricsd"), std::string::npos) << newer.error();
}

// The empty prefix and store_name give the instances the names Sqlite and Postgres.
INSTANTIATE_TEST_SUITE_P(, Store, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), test::store_name);

// A database server that goes away gets 503 with an empty body (no reply, to the player) rather
// than "nothing found"; once it is back, the pool's lost connections are replaced.
TEST(PostgresStore, ALostServerIsAnswered503AndReconnected)
{
    // The test uses its own server rather than the shared one, because it stops it partway through
    // and other tests still need theirs.
    test::PostgresServer server;
    if (!server.running())
        GTEST_SKIP() << server.problem();
    auto const location = server.create_database("lost");
    ASSERT_TRUE(location) << location.error();
    auto catalogue = Catalogue::open(*location, { .connections = 4 });
    ASSERT_TRUE(catalogue) << catalogue.error();
    ASSERT_TRUE(catalogue->add_song({ "Tango", "Uniform", 60, Form::LineTimed, std::nullopt, "[00:01:00]x", "one" }));
    Server lyricsd(std::move(*catalogue), {});
    auto const port = lyricsd.bind();
    ASSERT_TRUE(port) << port.error();
    std::thread serving([&] { lyricsd.run(); });
    httplib::Client client("127.0.0.1", *port);
    std::string const search = query(paths::line_timed_search, "name=Tango&title=Uniform");
    // Several requests at once, so that the pool holds several connections.
    std::vector<std::thread> clients;
    // Four requests at once make the pool open more than one connection. Every one of them is then
    // lost when the server stops, and each must be replaced.
    for (int n = 0; n < 4; ++n)
        clients.emplace_back([&] { httplib::Client("127.0.0.1", *port).Get(search.c_str()); });
    for (auto& one : clients)
        one.join();
    auto const before = client.Get(search.c_str());
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->body.starts_with("1@#1@#Tango@#Uniform@#\r\n")) << before->body;

    server.stop();
    auto const lost = client.Get(search.c_str());
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->status, 503);
    // The expected body after the server stops is empty with 503, not "0@#", so an outage is not
    // reported as "nothing found".
    EXPECT_EQ(lost->body, "");

    ASSERT_TRUE(server.start()) << server.problem();
    auto const after = client.Get(search.c_str());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
    // The same body as before the outage shows that the row is still there and that a working
    // connection was obtained after the restart.
    EXPECT_EQ(after->body, before->body);
    lyricsd.stop();
    serving.join();
}

// A catalogue written before its tables had versions is taken up as it is.
TEST(StoreUpgrade, ACatalogueWithoutVersionIsUpgraded)
{
    auto const folder
        = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / ("lyricsd-upgrade-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto const file = (folder / "old.db").string();
    {
        auto old = SqliteConnection::open(file);
        ASSERT_TRUE(old) << old.error();
        // These tables have no schema_version and no contributions table. Opening must adopt the
        // rows as they are.
        ASSERT_TRUE((*old)->execute(R"sql(
CREATE TABLE artists (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE);
CREATE TABLE songs (id INTEGER PRIMARY KEY, artist_id INTEGER NOT NULL REFERENCES artists(id), title TEXT NOT NULL,
    title_key TEXT NOT NULL, length_seconds INTEGER NOT NULL, form INTEGER NOT NULL, signature TEXT,
    lyric TEXT NOT NULL, source TEXT NOT NULL, UNIQUE (source, form));
CREATE TABLE pings (path TEXT PRIMARY KEY, count INTEGER NOT NULL);
INSERT INTO artists VALUES (1, 'Quebec', 'quebec');
INSERT INTO songs VALUES (1, 1, 'Romeo', 'romeo', 80, 1, NULL, '[00:01:00]x', 'old.lrc');
INSERT INTO pings VALUES ('/count/velmora/vcount.asp', 5);
)sql"));
    }
    auto catalogue = Catalogue::open(file);
    ASSERT_TRUE(catalogue) << catalogue.error();
    auto const found = catalogue->find_songs("Quebec", "Romeo", Form::LineTimed, 10);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().length_seconds, 80);
    // The ping count of 5 written by the old schema survives the upgrade.
    EXPECT_EQ(catalogue->ping_counts()->front().second, 5);
    // An offer with default limits works, so opening must have added what contributions need.
    auto const offered = catalogue->offer(
        { { "Quebec", "Sierra", 60, Form::LineTimed, std::nullopt, "[00:01:00]y", {} }, "192.0.2.2", 0 }, {});
    ASSERT_TRUE(offered) << offered.error();
    EXPECT_EQ(offered->outcome, OfferOutcome::Pending);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace velmora::lyricsd
