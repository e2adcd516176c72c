// The player's lyric retrieval in the player's own frame (offscreen, fake engine, the test play
// list) with the real HTTP and signature libraries against a lyrics service the test scripts:
// late replies, songs searched once, the start-up ping, lyrics chosen by hand, radio titles.

#include "player/controller/song_record.h"
#include "player/lyrics/lyric_tag_records.h"
#include "player/service/scramble.h"
#include "player/service/song_signature.h"
#include "signature/signature.h"
#include "tests/player/app/app_fixture.h"
#include "tests/player/lyricflow/scripted_service.h"

#include <fstream>
#include <iterator>
#include <map>

namespace velmora::app::test {
namespace {

using namespace messages;
using namespace std::chrono_literals;
using velmora::test::ScriptedService;

std::string const lyric_of_a = "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:01:500]Only for A\r\n";
std::string const radio_lyric = "[00:01:00]First radio line\r\n[00:03:00]Second radio line";

std::string bytes_of(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string signature_of(std::filesystem::path const& path)
{
    return service::song_signature(path, &signature::get_tonesig3).value_or("");
}

class LyricFlowTest : public AppTest {
protected:
    // The test program directory with the HTTP and signature libraries and a Service.ini of
    // the test's own.
    std::filesystem::path program_with(std::string const& service, std::string const& extra = {})
    {
        auto const program = m_directory / "program";
        std::filesystem::create_directories(program);
        for (auto const& entry : std::filesystem::directory_iterator(APP_TEST_PROGRAM))
            std::filesystem::create_symlink(entry.path(), program / entry.path().filename());
        for (char const* library : { "TQSCom.so", "tonesig.so" })
            std::filesystem::create_symlink(std::filesystem::path(VELMORA_DIST_DIR) / library, program / library);
        std::ofstream(program / "Service.ini") << "[Hosts]\nservice=" << service << "\n" << extra;
        return program;
    }

    void start_with(std::string const& service, std::string const& extra = {})
    {
        start(std::nullopt, true, program_with(service, extra));
        pump_for(50ms); // the start-up's last step has loaded the HTTP library
    }

    // Replies come from the library's threads: time runs on while the test waits for them.
    bool pump_until(std::function<bool()> const& done, std::chrono::milliseconds limit = 10s)
    {
        auto const deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            advance(1);
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    void pump_for(std::chrono::milliseconds span)
    {
        pump_until([] { return false; }, span);
    }

    controller::LyricFlow& flow() { return m_frame->lyric_flow(); }
    int line_count() { return static_cast<int>(m_frame->lyrics().document().lines().size()); }
    bool search_ended_for(std::filesystem::path const& song)
    {
        return flow().searched(song.string()) && !flow().searching();
    }
};

// The service: song A (by its signature) has word-timed lyrics; nothing else is known.
std::string answer_knowing(std::string const& signature_a, std::string const& target)
{
    if (target.find("hash_auto_search") != std::string::npos)
        return target.find(signature_a) != std::string::npos ? "987@#HS" : "@#HF";
    if (target.find("int_idx_title=987") != std::string::npos)
        return service::scramble(service::ScrambleKind::WordTimed, lyric_of_a);
    if (target.starts_with("/count/"))
        return "OK";
    return "0@#";
}

TEST_F(LyricFlowTest, AReplyForASongTheUserHasLeftChangesNeitherTheNextSongNorAnyFile)
{
    auto const a = song("a.wav", 2);
    auto const b = song("b.wav", 3);
    auto const c = song("c.wav", 4);
    std::string const signature_a = signature_of(a);
    ASSERT_FALSE(signature_a.empty());
    ScriptedService service([&](std::string const& target) { return answer_knowing(signature_a, target); },
        [&](std::string const& target) { return target.find(signature_a) != std::string::npos; });
    start_with(service.address());
    std::string const a_before = bytes_of(a);
    std::string const b_before = bytes_of(b);
    for (auto const& path : { a, b, c })
        add_song(path.string());

    command(CommandPlay);
    ASSERT_TRUE(pump_until([&] { return service.held() == 1; })) << "A's signature lookup is on its way";
    command(CommandNext);
    ASSERT_TRUE(pump_until([&] { return search_ended_for(b); })) << "B's search ran to its end";
    EXPECT_EQ(line_count(), 0);

    // A's answer comes now, while B plays: it names a song id whose lyrics are A's.
    service.release();
    ASSERT_TRUE(pump_until([&] { return service.answered() == static_cast<int>(service.targets().size()); }));
    pump_for(200ms);
    EXPECT_EQ(service.count("int_idx_title=987"), 0) << "the left song's lookup asked nothing more";
    EXPECT_EQ(line_count(), 0);
    EXPECT_EQ(m_frame->publication().memory().line_count(), 0);

    // Leaving B writes nothing into it; A was left before anything was found.
    command(CommandNext);
    pump_for(100ms);
    EXPECT_EQ(bytes_of(b), b_before);
    EXPECT_EQ(bytes_of(a), a_before);
    // A search left unfinished left A unsearched: it is asked again when A plays again.
    EXPECT_FALSE(flow().searched(a.string()));
}

TEST_F(LyricFlowTest, ASongTheServiceDoesNotKnowIsAskedOnceAndFoundLyricsGoIntoTheFileWhenTheSongIsLeft)
{
    auto const a = song("a.wav", 2);
    auto const b = song("b.wav", 3);
    std::string const signature_a = signature_of(a);
    std::string const signature_b = signature_of(b);
    ScriptedService service([&](std::string const& target) { return answer_knowing(signature_a, target); });
    start_with(service.address());
    add_song(a.string());
    add_song(b.string());

    command(CommandPlay);
    ASSERT_TRUE(pump_until([&] { return line_count() == 1; })) << "A's lyrics arrive";
    EXPECT_EQ(m_frame->publication().memory().lyric_kind(), publication::WordTimedData);
    EXPECT_FALSE(m_frame->lyrics().lyrics_from_file());
    command(CommandNext);
    ASSERT_TRUE(pump_until([&] { return search_ended_for(b); }));
    auto reader = platform::Module::load(std::filesystem::path(VELMORA_DIST_DIR) / "QXD.so");
    ASSERT_TRUE(reader);
    auto* mode = reader->function<int(char const*)>("GetTQSLyricsMode");
    EXPECT_EQ(mode(a.c_str()), TQSLyricsWordTimed) << "A's lyrics were written into A when it was left";
    EXPECT_NE(play_list_log().find("status 0"), std::string::npos) << "the play list hears of it";

    // B again: searched before, so no request; the "searched before" ping instead.
    command(CommandPrevious);
    pump_for(100ms);
    command(CommandNext);
    pump_for(300ms);
    EXPECT_EQ(service.count("vHash=" + signature_b), 1);
    EXPECT_EQ(service.count("vHash=" + signature_a), 1) << "A now carries its lyrics: no request either";
    EXPECT_EQ(service.count("VelmoraSt306lvf.asp"), 1);
    EXPECT_EQ(service.count("VelmoraSt300mk.asp"), 1) << "A's lyrics came from its file the second time";
}

TEST_F(LyricFlowTest, HostileRepliesLoadNothingWriteNothingAndEveryWaitEnds)
{
    // Each song's lyric by id comes back broken in its own way; the signature names them all.
    struct Case {
        char const* what;
        std::string reply;
    };
    std::vector<Case> const cases {
        { "garbage", "\x01\x02@#@#\r\n\xff\xfe@#HS[TQS_Premium_Service]%%%" }, { "empty", "" },
        { "ten megabytes", "[TQS_Premium_Service]" + std::string(10 * 1024 * 1024, 'A') },
        { "cut",
            std::string(ScriptedService::cut_marker)
                + service::scramble(service::ScrambleKind::WordTimed, lyric_of_a) },
        { "the other form", service::scramble(service::ScrambleKind::LineTimed, "[00:01:00]Wrong form") },
        { "never", "" }, // held until the library gives up
    };
    setenv("VELMORA_HTTP_TIMEOUT_MS", "1500", 1);
    std::vector<std::filesystem::path> songs;
    std::map<std::string, std::size_t> case_of;
    for (std::size_t n = 0; n < cases.size(); ++n) {
        songs.push_back(song("song-" + std::to_string(n) + ".wav", static_cast<int>(n) + 2));
        case_of[signature_of(songs.back())] = n;
    }
    auto case_in = [&](std::string const& target) -> std::optional<std::size_t> {
        for (auto const& [signature, n] : case_of)
            if (target.find(signature) != std::string::npos)
                return n;
        return std::nullopt;
    };
    ScriptedService service(
        [&](std::string const& target) -> std::string {
            if (target.find("hash_auto_search") != std::string::npos)
                return "987@#HS";
            if (auto const n = case_in(target); n && target.find("int_idx_title=987") != std::string::npos)
                return cases[*n].reply;
            return "0@#";
        },
        [&](std::string const& target) {
            auto const n = case_in(target);
            return n && std::string_view(cases[*n].what) == "never"
                && target.find("int_idx_title") != std::string::npos;
        });
    start_with(service.address());
    std::vector<std::string> before;
    for (auto const& path : songs) {
        add_song(path.string());
        before.push_back(bytes_of(path));
    }
    command(CommandPlay);
    for (std::size_t n = 0; n < cases.size(); ++n) {
        ASSERT_TRUE(pump_until([&] { return search_ended_for(songs[n]); }, 20s)) << cases[n].what;
        EXPECT_EQ(line_count(), 0) << cases[n].what;
        EXPECT_EQ(engine_state(), 2) << cases[n].what << ": it plays on";
        command(CommandNext);
        pump_for(50ms);
    }
    unsetenv("VELMORA_HTTP_TIMEOUT_MS");
    service.release();
    for (std::size_t n = 0; n < cases.size(); ++n)
        EXPECT_EQ(bytes_of(songs[n]), before[n]) << cases[n].what << ": nothing written";
}

TEST_F(LyricFlowTest, TheStartUpPingGoesOnceHalfASecondAfterTheThirdNotice)
{
    ScriptedService service([](std::string const&) { return std::string("OK"); });
    // The start-up runs within its first 20 ms; the third notice comes with its last step.
    start(std::nullopt, true, program_with(service.address()));
    EXPECT_EQ(m_frame->start_up_notices(), 3);
    advance(470);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(service.count("vcount.asp"), 0) << "not before half a second";
    advance(30);
    auto const deadline = std::chrono::steady_clock::now() + 10s;
    while (service.count("vcount.asp") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(service.count("vcount.asp"), 1);
    platform::send_message(main(), StartUpNotice);
    advance(1000);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(m_frame->start_up_notices(), 4);
    EXPECT_EQ(service.count("vcount.asp"), 1) << "a fourth notice sends no second ping";
}

TEST_F(LyricFlowTest, StatisticsSwitchedOffSendNoPing)
{
    auto const a = song("a.wav", 2);
    ScriptedService service([](std::string const& target) { return target.starts_with("/count/") ? "OK" : "0@#"; });
    start_with(service.address(), "statistics=off\n");
    add_song(a.string());
    command(CommandPlay);
    ASSERT_TRUE(pump_until([&] { return search_ended_for(a); }));
    advance(600);
    pump_for(200ms);
    EXPECT_GT(service.count("hash_auto_search"), 0);
    EXPECT_EQ(service.count("/count/"), 0);
}

TEST_F(LyricFlowTest, LyricsChosenByHandLoadForThePlayingSongAndGoIntoAnyOtherSongsFileAtOnce)
{
    auto const a = song("a.wav", 2);
    auto const b = song("b.wav", 3);
    ScriptedService service([](std::string const&) { return std::string("0@#"); });
    start_with(service.address());
    add_song(a.string());
    add_song(b.string());
    command(CommandPlay);
    ASSERT_TRUE(pump_until([&] { return search_ended_for(a); }));
    auto reader = platform::Module::load(std::filesystem::path(VELMORA_DIST_DIR) / "QXD.so");
    ASSERT_TRUE(reader);
    auto* mode = reader->function<int(char const*)>("GetTQSLyricsMode");

    auto choose = [&](std::filesystem::path const& path, int index, std::string text) {
        auto chosen = std::make_unique<controller::ChosenLyric>();
        chosen->mode = 1;
        chosen->text = std::move(text);
        controller::set_field(chosen->song.path, path.string());
        chosen->song.play_list_index = index;
        ASSERT_TRUE(platform::post_message(
            main(), SearchWindowChosenLyric, 1, reinterpret_cast<platform::LParam>(chosen.release())));
        advance(1);
    };
    // B is not playing: written at once.
    choose(b, 1, "[00:01:00]Chosen for B\r\n[00:02:00]and more");
    EXPECT_EQ(mode(b.c_str()), TQSLyricsLineTimed);
    EXPECT_NE(play_list_log().find("status 1"), std::string::npos);
    EXPECT_EQ(line_count(), 0) << "the playing song's lyrics are untouched";
    // Text that yields no lyric writes nothing.
    auto const c = song("c.wav", 2);
    std::string const c_before = bytes_of(c);
    choose(c, 2, "no time tags at all");
    EXPECT_EQ(bytes_of(c), c_before);

    // A is playing: its lyrics are replaced, published, and written when A is left.
    choose(a, 0, "[00:01:00]Chosen for A");
    EXPECT_EQ(line_count(), 1);
    EXPECT_EQ(m_frame->publication().memory().lyric_kind(), publication::LineTimedFrame);
    EXPECT_EQ(mode(a.c_str()), TQSLyricsNone);
    command(CommandNext);
    pump_for(50ms);
    EXPECT_EQ(mode(a.c_str()), TQSLyricsLineTimed);

    // B plays, then stops: a lyric chosen for it now is written at once, and leaving it later
    // does not write its earlier lyrics over the choice.
    ASSERT_TRUE(pump_until([&] { return !flow().searching(); }));
    choose(b, 1, "[00:01:00]Chosen while B played");
    EXPECT_EQ(line_count(), 1);
    command(CommandStop);
    choose(b, 1, "[00:01:00]Chosen again for B");
    auto* data = reader->function<TQSDataCls const*(char const*, int)>("GetTQSDataCls");
    ASSERT_NE(data(b.c_str(), 0), nullptr);
    EXPECT_NE(std::string(data(b.c_str(), 0)->text).find("Chosen again for B"), std::string::npos);
    command(CommandPrevious);
    command(CommandPlay);
    advance(1);
    pump_for(50ms);
    EXPECT_NE(std::string(data(b.c_str(), 0)->text).find("Chosen again for B"), std::string::npos);
}

// The marking commands the menus will send: the library's automatic fetch writes the lyrics
// beside the playing song into its file; manual marking without an edited lyric only says so.
TEST_F(LyricFlowTest, MarkingCommandsFetchIntoThePlayingSongsFileAndNeedAnEditedLyric)
{
    auto const a = song("a.wav", 2);
    ScriptedService service([](std::string const&) { return std::string("0@#"); });
    start_with(service.address());
    add_song(a.string());
    command(CommandPlay);
    ASSERT_TRUE(pump_until([&] { return search_ended_for(a); }));
    std::string const before = bytes_of(a);

    command(CommandFetchLyrics);
    advance(50);
    EXPECT_EQ(bytes_of(a), before) << "nothing beside the song: nothing written";
    std::ofstream(std::filesystem::path(a).replace_extension(".lrc")) << "[00:01.00]Fetched line\n";
    command(CommandFetchLyrics);
    advance(50);
    std::filesystem::remove(std::filesystem::path(a).replace_extension(".lrc"));
    auto reader = platform::Module::load(std::filesystem::path(VELMORA_DIST_DIR) / "QXD.so");
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->function<int(char const*)>("GetTQSLyricsMode")(a.c_str()), TQSLyricsLineTimed)
        << "the sidecar's lyrics are in the file now";
    EXPECT_NE(play_list_log().find("status 0"), std::string::npos);

    command(CommandManualMarking);
    advance(50);
    EXPECT_EQ(
        m_boxes, (std::vector<std::string> { "lyric marking fail", "lyric marking success!", "Sync no Setting" }));
}

TEST_F(LyricFlowTest, ARadioTitleBringsLyricsThatRunFromTheMomentTheTitleChanged)
{
    std::string const station = "http://radio.example/stream";
    ScriptedService service([](std::string const& target) -> std::string {
        if (target.find("tavio_Find_sdk_lyrics_TQS2") != std::string::npos)
            return "0@#";
        if (target.find("tavio_find_sdk_lyrics_tqs1_new.asp?name=%41%72%74%69%73%74&title=%53%6f%6e%67")
            != std::string::npos)
            return "1@#5@#Artist@#Song@#\r\n" + service::scramble(service::ScrambleKind::LineTimed, radio_lyric);
        return "0@#";
    });
    start_with(service.address());
    add_song(station);
    command(CommandPlay);
    advance(1);
    m_engine.stream_opened(engine_codes::Success); // the station answered
    advance(1);
    set_engine(2, 10'000, 0);
    auto const title_marker = static_cast<platform::WParam>(static_cast<platform::LParam>(-100000));
    platform::send_message(
        main(), EngineStreamText, title_marker, reinterpret_cast<platform::LParam>("Artist - Song(Test FM)"));
    ASSERT_TRUE(pump_until([&] { return line_count() == 2; })) << "the title's lyrics arrive";
    EXPECT_EQ(service.count("hash_auto_search"), 0) << "a stream has no signature";
    EXPECT_EQ(service.count("/count/"), 0) << "radio titles are not counted";

    // The first line is due 1 s into the title, shown 0.3 s early: not at 10.6 s of the stream.
    set_engine(2, 10'600, 0);
    advance(100);
    EXPECT_EQ(m_frame->lyrics().document().current_index(), 0);
    set_engine(2, 10'700, 0);
    advance(100);
    EXPECT_EQ(m_frame->lyrics().document().current_index(), 1);
    // The user's nudge applies: +200 ms brings the second line (3 s) at 12.5 s.
    command(CommandSyncPlus);
    set_engine(2, 12'500, 0);
    advance(100);
    EXPECT_EQ(m_frame->lyrics().document().current_index(), 2);
    // The desktop lyric adds the lyrics' offset to the play time: it follows the title too.
    EXPECT_EQ(12'500 + flow().sync_offset(), 2'700);

    // The next title is no "Artist - Title": its lyrics are none.
    platform::send_message(
        main(), EngineStreamText, title_marker, reinterpret_cast<platform::LParam>("Station jingle"));
    EXPECT_EQ(line_count(), 0);
    EXPECT_EQ(m_frame->publication().memory().lyric_kind(), publication::NoLyric);
}

} // namespace
} // namespace velmora::app::test
