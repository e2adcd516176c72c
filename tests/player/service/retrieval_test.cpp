// The retrieval's decisions, reply by reply, without a network: each case feeds the reply a
// request would receive and checks the step that follows.

#include "common/codepage.h"
#include "player/service/lyric_retrieval.h"
#include "player/service/scramble.h"

#include <gtest/gtest.h>

namespace velmora::service {
namespace {

// Replies are tagged with this path, and the retrieval processes only replies whose tag matches
// it.
constexpr char song_path[] = "/music/Song.mp3";
// These plain texts are scrambled before they are fed in as replies, and a found lyric must come
// back equal to them.
std::string const word_timed_text = "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:01:500]Hello\r\n";
std::string const line_timed_text = "[00:01:00]Hello\r\n[00:02:00]World";

// Each test builds a retrieval for a 239-second song by "Artist" titled "Title", with every host
// at one address and the UTF-8 code page set.
class Retrieval : public ::testing::Test {
protected:
    void SetUp() override { common::set_active_code_page(common::CodePage::Utf8); }

    // A missing signature makes the lookup send vHash=*****. When the file already holds
    // line-timed lyrics, the end of the word-timed path becomes UseFileLyrics instead of the
    // line-timed search.
    LyricRetrieval retrieval(bool file_has_line_timed = false, std::optional<std::string> signature = "ABCDEF")
    {
        SongQuery song;
        song.path = song_path;
        song.artist = "Artist";
        song.title = "Title";
        song.length_seconds = 239;
        song.signature = std::move(signature);
        song.file_has_line_timed_lyrics = file_has_line_timed;
        return LyricRetrieval(ServiceHosts::all_at("http://svc"), song);
    }

    // A reply as the HTTP library delivers it: the body and its buffer's capacity.
    static RetrievalOutcome reply(
        LyricRetrieval& retrieval, RequestKind kind, std::string const& body, char const* path = song_path)
    {
        // The capacity doubles from 10 until the body and its NUL fit, so "0@#" arrives with
        // capacity 10. That is the buffer accepted_body refuses, which is what the "no reply"
        // cases rely on.
        std::uintptr_t capacity = 10;
        while (body.size() >= capacity)
            capacity *= 2;
        return retrieval.on_reply(kind, capacity, body.c_str(), path);
    }

    static ServiceRequest const& request(RetrievalOutcome const& outcome)
    {
        // A step that is not a request counts as a test failure. A static placeholder is returned
        // instead, so the caller can still read fields without a null dereference.
        auto const* next = std::get_if<ServiceRequest>(&outcome.step);
        EXPECT_NE(next, nullptr);
        static ServiceRequest const none { RequestKind::SignatureLookup, {} };
        return next ? *next : none;
    }
};

TEST_F(Retrieval, StartsWithTheSignatureLookup)
{
    // Starting sends the signature lookup tagged with the song's path and pings that a search has
    // begun.
    auto const first = retrieval().start();
    EXPECT_EQ(request(first).kind, RequestKind::SignatureLookup);
    EXPECT_NE(request(first).url.find("vHash=ABCDEF"), std::string::npos);
    EXPECT_EQ(request(first).path, song_path);
    EXPECT_EQ(first.pings, std::vector { StatisticsPing::SearchBegins });
    EXPECT_NE(request(retrieval(false, std::nullopt).start()).url.find("vHash=*****"), std::string::npos);
}

TEST_F(Retrieval, SignatureIdLeadsToWordTimedLyricsById)
{
    auto lookup = retrieval();
    // A found id leads straight to the word-timed lyric by id, with the signature attached. Its
    // ping travels with this request, not with the later lyric.
    auto const by_id = reply(lookup, RequestKind::SignatureLookup, "987@#HS");
    EXPECT_EQ(request(by_id).kind, RequestKind::WordTimedById);
    EXPECT_NE(request(by_id).url.find("int_idx_title=987&str_hashing_value=ABCDEF"), std::string::npos);
    EXPECT_EQ(by_id.pings, std::vector { StatisticsPing::SignatureFoundId });

    auto const found = reply(lookup, RequestKind::WordTimedById, scramble(ScrambleKind::WordTimed, word_timed_text));
    auto const* lyrics = std::get_if<FoundLyrics>(&found.step);
    ASSERT_NE(lyrics, nullptr);
    EXPECT_EQ(lyrics->form, LyricForm::WordTimed);
    EXPECT_EQ(lyrics->text, word_timed_text);
    // received is checked separately from text because it begins with a service header that text
    // does not carry.
    EXPECT_TRUE(lyrics->received.starts_with("[TQS_Premium_Service]"));

    // A failure marker, a zero id and an empty reply each fall back to the word-timed search by
    // artist and title.
    for (char const* miss : { "@#HF", "0@#HS", "" })
        EXPECT_EQ(request(reply(lookup, RequestKind::SignatureLookup, miss)).kind, RequestKind::WordTimedSearch)
            << miss;
}

TEST_F(Retrieval, WordTimedSearchReplies)
{
    auto lookup = retrieval();
    std::string const lyric = scramble(ScrambleKind::WordTimed, word_timed_text);
    struct Case {
        char const* what;
        std::string body;
        std::size_t step; // index of the expected alternative of RetrievalStep
        std::vector<StatisticsPing> pings;
    };
    // These are the indexes of the RetrievalStep alternatives that these cases expect.
    constexpr std::size_t send = 0, found = 1, nothing = 3;
    // 0401 is 241 s, two from 239, so it is found. 0402 is three seconds off and falls back to a
    // request. A lyric with the line-timed marker gives nothing. A padded zero count pings
    // NothingFound, while the bare "0@#" is no reply at all and moves on without a ping. Both
    // lists lead to a request and send no ping yet.
    Case const cases[] = {
        { "single within 2 s", "1@#0401@#\r\n" + lyric, found, { StatisticsPing::WordTimedFound } },
        { "single 3 s off", "1@#0402@#\r\n" + lyric, send, {} },
        { "single with a wrong marker", "1@#0359@#\r\n" + scramble(ScrambleKind::LineTimed, word_timed_text), nothing,
            {} },
        { "count 0", "0@#        ", nothing, { StatisticsPing::NothingFound } },
        { "no reply", "0@#", send, {} },
        { "list with a near song", "3@#1@#A@#T@#0401@#2@#A@#T@#0358@#3@#A@#T@#0359@#", send, {} },
        { "list without a near song", "2@#1@#A@#T@#0500@#2@#A@#T@#0100@#", send, {} },
    };
    for (auto const& c : cases) {
        auto const next = reply(lookup, RequestKind::WordTimedSearch, c.body);
        EXPECT_EQ(next.step.index(), c.step) << c.what;
        EXPECT_EQ(next.pings, c.pings) << c.what;
    }
    // What the sends are: the chosen song by id, or the line-timed fallback.
    EXPECT_NE(request(reply(lookup, RequestKind::WordTimedSearch, "3@#1@#A@#T@#0401@#2@#A@#T@#0358@#3@#A@#T@#0359@#"))
                  .url.find("int_idx_title=3"),
        std::string::npos);
    // A single word-timed result that is too far off is not used. The line-timed search follows
    // instead.
    EXPECT_EQ(request(reply(lookup, RequestKind::WordTimedSearch, "1@#0402@#\r\n" + lyric)).kind,
        RequestKind::LineTimedSearch);
    auto with_file_lyrics = retrieval(true);
    // With file lyrics, a word-timed "no reply" ends in UseFileLyrics instead of the line-timed
    // search.
    EXPECT_TRUE(
        std::holds_alternative<UseFileLyrics>(reply(with_file_lyrics, RequestKind::WordTimedSearch, "0@#").step));
}

TEST_F(Retrieval, LineTimedSearchReplies)
{
    auto lookup = retrieval();
    std::string const lyric = scramble(ScrambleKind::LineTimed, line_timed_text);

    // A line-timed single reply carries header fields up to the CRLF, then the scrambled lyric.
    auto const single = reply(lookup, RequestKind::LineTimedSearch, "1@#4@#A@#T@#\r\n" + lyric);
    ASSERT_TRUE(std::holds_alternative<FoundLyrics>(single.step));
    EXPECT_EQ(std::get<FoundLyrics>(single.step).text, line_timed_text);
    EXPECT_EQ(single.pings, std::vector { StatisticsPing::LineTimedLoaded });

    // Of the two titles showing 04:30 and 04:00, the test expects id 8, the one whose title shows
    // 04:00, one second from the song's 3:59.
    auto const list = reply(lookup, RequestKind::LineTimedSearch, "2@#7@#A@#T (04:30)@#8@#A@#T (04:00)@#");
    EXPECT_EQ(request(list).kind, RequestKind::LineTimedById);
    EXPECT_NE(request(list).url.find("int_idx_title=8"), std::string::npos);

    // On the line-timed side, both the bare "0@#" and the padded zero count end the search with
    // NothingFound. This differs from the word-timed search, where "0@#" moves on.
    for (char const* nothing : { "0@#", "0@#        " }) {
        auto const none = reply(lookup, RequestKind::LineTimedSearch, nothing);
        EXPECT_TRUE(std::holds_alternative<NoLyrics>(none.step));
        EXPECT_EQ(none.pings, std::vector { StatisticsPing::NothingFound });
    }

    // A by-id reply is the scrambled lyric alone, with no count or header. Text that does not
    // descramble, such as "short", gives NoLyrics.
    auto const by_id = reply(lookup, RequestKind::LineTimedById, lyric);
    ASSERT_TRUE(std::holds_alternative<FoundLyrics>(by_id.step));
    EXPECT_EQ(by_id.pings, std::vector { StatisticsPing::LineTimedLoaded });
    EXPECT_TRUE(std::holds_alternative<NoLyrics>(reply(lookup, RequestKind::LineTimedById, "short").step));
}

// A "found" ping counts lyrics the player can show: a lyric cut or changed in transit (its
// checksum fails, or it carries the other form's marker) sends none.
TEST_F(Retrieval, FoundPingsGoOnlyWithALyricThatDescrambles)
{
    std::string const word_lyric = scramble(ScrambleKind::WordTimed, word_timed_text);
    std::string const line_lyric = scramble(ScrambleKind::LineTimed, line_timed_text);
    // Dropping the last four bytes leaves a lyric that no longer descrambles.
    std::string const cut_word_lyric = word_lyric.substr(0, word_lyric.size() - 4);
    std::string const cut_line_lyric = line_lyric.substr(0, line_lyric.size() - 4);
    std::string const list = "3@#1@#A@#T@#0401@#2@#A@#T@#0358@#3@#A@#T@#0359@#";
    struct Case {
        char const* what;
        std::vector<std::pair<RequestKind, std::string>> replies; // the last one's pings are checked
        bool found;
        std::vector<StatisticsPing> pings;
    };
    // The signature cases end with lyrics but no ping, even when a list came first, because
    // SignatureFoundId already went with the by-id request.
    Case const cases[] = {
        { "word-timed single", { { RequestKind::WordTimedSearch, "1@#0359@#\r\n" + word_lyric } }, true,
            { StatisticsPing::WordTimedFound } },
        { "word-timed single, cut", { { RequestKind::WordTimedSearch, "1@#0359@#\r\n" + cut_word_lyric } }, false, {} },
        { "word-timed list, then by id",
            { { RequestKind::WordTimedSearch, list }, { RequestKind::WordTimedById, word_lyric } }, true,
            { StatisticsPing::WordTimedFound } },
        { "word-timed list, then a cut lyric by id",
            { { RequestKind::WordTimedSearch, list }, { RequestKind::WordTimedById, cut_word_lyric } }, false, {} },
        { "word-timed list, then the other form by id",
            { { RequestKind::WordTimedSearch, list }, { RequestKind::WordTimedById, line_lyric } }, false, {} },
        { "signature id, then by id (its own ping went with the request)",
            { { RequestKind::SignatureLookup, "987@#HS" }, { RequestKind::WordTimedById, word_lyric } }, true, {} },
        { "a list, then a signature id, then by id",
            { { RequestKind::WordTimedSearch, list }, { RequestKind::SignatureLookup, "987@#HS" },
                { RequestKind::WordTimedById, word_lyric } },
            true, {} },
        { "line-timed single", { { RequestKind::LineTimedSearch, "1@#4@#A@#T@#\r\n" + line_lyric } }, true,
            { StatisticsPing::LineTimedLoaded } },
        { "line-timed single, cut", { { RequestKind::LineTimedSearch, "1@#4@#A@#T@#\r\n" + cut_line_lyric } }, false,
            {} },
        { "line-timed by id, cut", { { RequestKind::LineTimedById, cut_line_lyric } }, false, {} },
        { "line-timed by id, the other form", { { RequestKind::LineTimedById, word_lyric } }, false, {} },
    };
    // Each case starts from a fresh retrieval, and only the last reply's step and pings are
    // checked.
    for (auto const& c : cases) {
        auto lookup = retrieval();
        RetrievalOutcome last { NoLyrics {} };
        for (auto const& [kind, body] : c.replies)
            last = reply(lookup, kind, body);
        EXPECT_EQ(std::holds_alternative<FoundLyrics>(last.step), c.found) << c.what;
        EXPECT_EQ(last.pings, c.pings) << c.what;
    }
}

TEST_F(Retrieval, WordTimedSearchTooLongForItsQueryFallsBack)
{
    // Tag texts sent twice (searched and as read) that fill the query only once.
    SongQuery song;
    song.path = song_path;
    song.artist = "Artist";
    // 400 bytes escape to 1,200 characters, so the searched title and the title as read come to
    // 2,400 between them.
    song.title = std::string(400, 'T');
    song.tag_title = song.title;
    song.line_title = song.title;
    song.length_seconds = 239;
    LyricRetrieval lookup(ServiceHosts::all_at("http://svc"), song);
    // The signature miss would lead to the word-timed search. That query cannot be built, so the
    // line-timed search, which sends the title once, comes next.
    auto const next = reply(lookup, RequestKind::SignatureLookup, "@#HF");
    EXPECT_EQ(request(next).kind, RequestKind::LineTimedSearch);
    EXPECT_NE(request(next).url.find("title=%54%54"), std::string::npos);

    song.file_has_line_timed_lyrics = true;
    LyricRetrieval with_file_lyrics(ServiceHosts::all_at("http://svc"), song);
    // With file lyrics, the same failure ends in UseFileLyrics instead.
    EXPECT_TRUE(
        std::holds_alternative<UseFileLyrics>(reply(with_file_lyrics, RequestKind::SignatureLookup, "@#HF").step));
}

TEST_F(Retrieval, RepliesForAnotherSongAreIgnored)
{
    auto lookup = retrieval();
    // A reply tagged with another path or with no path at all is ignored and does not advance the
    // retrieval.
    EXPECT_TRUE(std::holds_alternative<IgnoredReply>(
        reply(lookup, RequestKind::SignatureLookup, "987@#HS", "/music/Other.mp3").step));
    EXPECT_TRUE(
        std::holds_alternative<IgnoredReply>(reply(lookup, RequestKind::SignatureLookup, "987@#HS", nullptr).step));
    // Paths are compared byte for byte: on this file system /MUSIC/song.MP3 is another file.
    EXPECT_TRUE(std::holds_alternative<IgnoredReply>(
        reply(lookup, RequestKind::SignatureLookup, "987@#HS", "/MUSIC/song.MP3").step));
    // Only the reply tagged with the song's own path is processed.
    EXPECT_FALSE(std::holds_alternative<IgnoredReply>(reply(lookup, RequestKind::SignatureLookup, "987@#HS").step));
}

TEST_F(Retrieval, ARadioTitleIsSearchedWithoutSignatureOrLength)
{
    SongQuery song;
    song.path = "http://radio.example/stream";
    song.artist = "Artist";
    song.title = "Title";
    song.length_unknown = true;
    LyricRetrieval lookup(ServiceHosts::all_at("http://svc"), song);
    // Without a signature or a known length, the signature lookup is skipped. The search sends
    // stime=0000 and no hid pair.
    auto const first = lookup.start();
    EXPECT_EQ(request(first).kind, RequestKind::WordTimedSearch);
    EXPECT_NE(request(first).url.find("stime=0000"), std::string::npos);
    EXPECT_EQ(request(first).url.find("hid="), std::string::npos);

    // A single result is taken whatever its length; of a list, the first record.
    auto const single = reply(lookup, RequestKind::WordTimedSearch,
        "1@#0359@#7@#Artist@#Title@#\r\n" + scramble(ScrambleKind::WordTimed, word_timed_text), song.path.c_str());
    EXPECT_TRUE(std::holds_alternative<FoundLyrics>(single.step));
    auto const listed = reply(
        lookup, RequestKind::WordTimedSearch, "2@#5@#Artist@#Title@#0401@#6@#Artist@#Title@#0130@#", song.path.c_str());
    // Of the listed songs, id 5 is requested, the first record, although its 0401 is no nearer
    // than the other.
    EXPECT_NE(request(listed).url.find("int_idx_title=5"), std::string::npos);
    auto const lines = reply(
        lookup, RequestKind::LineTimedSearch, "2@#8@#Artist@#Title (04:01)@#9@#Artist@#Title@#", song.path.c_str());
    // The line-timed list is treated the same way: the first record, id 8, is chosen.
    EXPECT_NE(request(lines).url.find("int_idx_title=8"), std::string::npos);
}

} // namespace
} // namespace velmora::service
