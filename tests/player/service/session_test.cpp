// A lookup and a search in motion over a scripted HTTP library: which request follows each
// reply, that every reply is released, and that replies nobody waits for any more change
// nothing.

#include "common/codepage.h"
#include "common/messages.h"
#include "platform/core/message_loop.h"
#include "player/service/lyric_search.h"
#include "player/service/retrieval_session.h"
#include "player/service/scramble.h"
#include "tests/player/service/fake_transport.h"

#include <gtest/gtest.h>

namespace velmora::service::test {
namespace {

// Each request carries this path as tag1, and a reply naming another path ends the lookup (see
// AReplyNamingAnotherSongEndsTheLookup).
constexpr char song_path[] = "/music/Song.mp3";
// Delivered scrambled with the word-timed kind and expected back byte for byte in FoundLyrics.
std::string const word_timed_text = "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:01:500]Hello\r\n";

// Dispatches queued messages until the queue is empty. Search replies are acted on only from this
// queue, so the search tests call it after each delivery.
void pump()
{
    platform::Message message;
    while (platform::peek_message(message))
        platform::dispatch_message(message);
}

// The tag fields and search fields hold the same artist and title, and the signature is 32 hex
// digits.
SongQuery song()
{
    SongQuery query;
    query.path = song_path;
    query.artist = query.tag_artist = "Artist";
    query.title = query.tag_title = "Title";
    query.length_seconds = 239;
    query.signature = "0123456789ABCDEF0123456789ABCDEF";
    return query;
}

class Session : public ::testing::Test {
protected:
    void SetUp() override { common::set_active_code_page(common::CodePage::Utf8); }

    // Each finished step is appended to m_ends. pings=false switches off the counting requests to
    // the /count/ URLs.
    std::unique_ptr<RetrievalSession> make(bool pings = true)
    {
        RetrievalEvents events;
        events.finished = [this](RetrievalStep const& step) { m_ends.push_back(step); };
        return std::make_unique<RetrievalSession>(
            m_transport, ServiceHosts::all_at("http://svc"), song(), std::move(events), pings);
    }

    FakeTransport m_transport;
    std::vector<RetrievalStep> m_ends;
};

TEST_F(Session, EachReplyIsReleasedBeforeTheNextRequestGoes)
{
    auto session = make();
    session->start();
    ASSERT_EQ(m_transport.sent.size(), 1u);
    EXPECT_TRUE(m_transport.sent[0].step_one);
    EXPECT_TRUE(session->awaiting_reply());
    // deliver(n, …) answers the n-th sent request. The index in this first reply comes back as
    // int_idx_title in the second request.
    m_transport.deliver(0, "987@#HS");
    ASSERT_EQ(m_transport.sent.size(), 2u);
    EXPECT_NE(m_transport.sent[1].url.find("int_idx_title=987"), std::string::npos);
    EXPECT_EQ(m_transport.sent[1].tag1, song_path);
    // The session descrambles this with the word-timed kind and ends with FoundLyrics holding the
    // plain text.
    m_transport.deliver(1, scramble(ScrambleKind::WordTimed, word_timed_text).c_str());
    ASSERT_EQ(m_ends.size(), 1u);
    auto const* found = std::get_if<FoundLyrics>(&m_ends[0]);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text, word_timed_text);
    EXPECT_TRUE(m_transport.all_released());
    EXPECT_TRUE(session->can_be_destroyed());
    // One count request per step, in order, alongside the two lookup requests.
    EXPECT_EQ(m_transport.pings,
        (std::vector<std::string> {
            "http://svc/count/velmora/VelmoraSt301ttn.asp", "http://svc/count/velmora/VelmoraSt302hs.asp" }));
}

TEST_F(Session, AnAbandonedLookupReleasesItsLateReplyAndAsksNothingMore)
{
    auto session = make();
    session->start();
    // Abandoned while the first reply is still outstanding: the session must stay alive until that
    // reply arrives and is released.
    session->abandon();
    EXPECT_FALSE(session->can_be_destroyed()) << "its reply is still on the way";
    m_transport.deliver(0, "987@#HS");
    // The late reply is released but no second request follows and no end is reported.
    EXPECT_EQ(m_transport.sent.size(), 1u);
    EXPECT_TRUE(m_ends.empty());
    EXPECT_TRUE(m_transport.all_released());
    EXPECT_TRUE(session->can_be_destroyed());
}

TEST_F(Session, ALookupThatCannotBeSentEndsAtOnceWithoutLyrics)
{
    // The transport refuses every send, so start cannot wait for anything and must report NoLyrics
    // itself.
    m_transport.refuse = true;
    auto session = make(false);
    session->start();
    ASSERT_EQ(m_ends.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<NoLyrics>(m_ends[0]));
    EXPECT_FALSE(session->awaiting_reply());
    EXPECT_TRUE(m_transport.pings.empty()) << "pings were switched off";
}

TEST_F(Session, AReplyNamingAnotherSongEndsTheLookup)
{
    auto session = make();
    session->start();
    // The third argument is the path the reply names. It differs from song_path, so the session
    // reports NoLyrics and sends no second request.
    m_transport.deliver(0, "987@#HS", "/music/Other.mp3");
    ASSERT_EQ(m_ends.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<NoLyrics>(m_ends[0]));
    EXPECT_EQ(m_transport.sent.size(), 1u);
    EXPECT_TRUE(m_transport.all_released());
}

// What the search window hears, in order.
class Recorder final : public LyricSearchListener {
public:
    void artists_found(std::vector<LyricSearchResult> const& artists) override
    {
        events.push_back("artists " + std::to_string(artists.size()));
    }
    // Each title is recorded as id:title/artist, in the order received.
    void titles_found(std::vector<LyricSearchResult> const& titles) override
    {
        std::string text = "titles";
        for (auto const& title : titles)
            text += " " + std::to_string(title.song_id) + ":" + title.title + "/" + title.artist;
        events.push_back(text);
    }
    // The mode is recorded as its integer value; LineTimed shows as 1 below.
    void lyric_found(SearchMode mode, std::string const& text, std::string const&) override
    {
        events.push_back("lyric " + std::to_string(static_cast<int>(mode)) + " " + text);
    }
    void nothing_found() override { events.push_back("nothing"); }
    std::vector<std::string> events;
};

class Search : public ::testing::Test {
protected:
    void SetUp() override { common::set_active_code_page(common::CodePage::Utf8); }
    FakeTransport m_transport;
    Recorder m_recorder;
    // Declared after the transport and the recorder, so both are constructed before the search
    // that is given them.
    LyricSearch m_search { m_transport, ServiceHosts::all_at("http://svc"), m_recorder };
};

TEST_F(Search, OneArtistLeadsStraightToItsTitlesAndRepliesAreHandledAfterTheirDelivery)
{
    // The space is dropped from the artist and each remaining byte is percent-encoded, as the URL
    // below shows.
    ASSERT_TRUE(m_search.search("Del ta", "", SearchMode::LineTimed));
    ASSERT_EQ(m_transport.sent.size(), 1u);
    EXPECT_NE(
        m_transport.sent[0].url.find("tavio_find_singer_tqs1_h_new.asp?str_Singer=%44%65%6c%74%61"), std::string::npos);
    // A single artist with index 4: the search goes straight to its titles (str_idx_singer=4)
    // without reporting a choice.
    m_transport.deliver(0, "1@#4@#Delta@#");
    // Released inside the delivery, read only afterwards, from the queue.
    EXPECT_TRUE(m_transport.all_released());
    EXPECT_TRUE(m_recorder.events.empty());
    pump();
    ASSERT_EQ(m_transport.sent.size(), 2u);
    EXPECT_NE(m_transport.sent[1].url.find("str_idx_singer=4&str_title=*****"), std::string::npos);
    // Two titles, ids 7 and 8; the "(03:10)" stays part of the first title.
    m_transport.deliver(1, "2@#7@#Fourth (03:10)@#8@#Fifth@#");
    pump();
    // open asks for the lyric of title 8; its request is the third sent.
    m_search.open(8);
    ASSERT_EQ(m_transport.sent.size(), 3u);
    EXPECT_NE(m_transport.sent[2].url.find("tavio_lyrics_tqs1_new.asp?int_idx_title=8"), std::string::npos);
    m_transport.deliver(2, scramble(ScrambleKind::LineTimed, "[00:01:00]Hi").c_str());
    pump();
    EXPECT_EQ(m_recorder.events,
        (std::vector<std::string> {
            "artists 1", "titles 7:Fourth (03:10)/Delta 8:Fifth/Delta", "lyric 1 [00:01:00]Hi" }));
}

TEST_F(Search, RepliesOfAnEarlierOrCancelledSearchFillNothing)
{
    m_search.search("First", "", SearchMode::WordTimed);
    // A second search begins before the first is answered, so the first one's reply must fill
    // nothing.
    m_search.search("Second", "", SearchMode::WordTimed);
    m_transport.deliver(0, "1@#1@#First@#");
    pump();
    EXPECT_TRUE(m_recorder.events.empty()) << "the first search's artist is no answer to the second";
    // After cancel, even the current search's reply is dropped and starts no title search.
    m_search.cancel();
    m_transport.deliver(1, "1@#2@#Second@#");
    pump();
    EXPECT_TRUE(m_recorder.events.empty());
    EXPECT_EQ(m_transport.sent.size(), 2u) << "no title search follows";
    EXPECT_TRUE(m_transport.all_released());
}

TEST_F(Search, NoReplyOrALyricThatDoesNotDescrambleFindsNothing)
{
    // Whitespace only counts as no artist: search returns false and sends nothing, so the next
    // search's request is number 0.
    EXPECT_FALSE(m_search.search("  ", "", SearchMode::WordTimed)) << "an empty artist is not searched";
    m_search.search("A", "", SearchMode::WordTimed);
    // First "nothing": the body is too short to be a reply.
    m_transport.deliver(0, "0@#"); // a body under ten bytes is no reply
    pump();
    m_search.open(3);
    // The line-timed marker on a word-timed request, a cut reply and garbage: all nothing.
    m_transport.deliver(1, scramble(ScrambleKind::LineTimed, "[00:01:00]Hi").c_str());
    m_search.open(3);
    // Third "nothing": a marker with a payload too short to descramble.
    m_transport.deliver(2, "[TQS_Premium_Service]AAAA");
    m_search.open(3);
    // Fourth "nothing": no body at all.
    m_transport.deliver(3, nullptr);
    pump();
    EXPECT_EQ(m_recorder.events, (std::vector<std::string>(4, "nothing")));
}

} // namespace
} // namespace velmora::service::test
