// Marking through the TQSGenDll binding, as the player does it: the library is loaded on first
// use from the program directory, and what it writes QXD reads back.

#include "player/lyrics/bound_services.h"
#include "player/lyrics/lyric_marking.h"
#include "tests/common/scratch_directory.h"
#include "tests/modules/lyrictag/audio_fixtures.h"
#include "tests/player/lyrics/lyric_fakes.h"
#include "tests/player/lyrics/trailer_builder.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace velmora::lyrics {
namespace {

TEST(BoundLyricTagLibrary, LoadsOnFirstUseAndMarksTheFile)
{
    ::setenv("VELMORA_PROGRAM_DIR", VELMORA_DIST_DIR, 1);
    test::ScratchDirectory scratch;
    auto file = scratch / "song.wav";
    lyrictag::testing::make_audio(lyrictag::testing::kind_samples[2], file);

    BoundLyricTagLibrary library;
    testing::RecordingPanels panels;
    testing::RecordingBoxes boxes;
    common::LanguageTable texts;
    LyricMarking marking(library, panels, boxes, texts);
    EXPECT_EQ(marking.mark_from_binary_lyrics(file), binary_marking_failed);
    EXPECT_FALSE(library.is_created()); // nothing to write, nothing loaded

    auto layout = testing::sample_trailer();
    layout.audio = test::read_bytes(file);
    test::write_bytes(file, testing::build_trailer_file(layout));
    EXPECT_EQ(marking.mark_from_binary_lyrics(file), binary_marking_done);
    EXPECT_TRUE(library.is_created());

    binding::LyricReaderBinding reader;
    ASSERT_TRUE(reader.load(binding::ModuleBinding::module_path(binding::LyricReaderBinding::system_name)));
    EXPECT_EQ(reader.get_tqs_lyrics_mode(file.c_str()), TQSLyricsWordTimed);
    auto const* record = static_cast<TQSDataCls const*>(reader.get_tqs_data_cls(file.c_str()));
    ASSERT_TRUE(record);
    EXPECT_EQ(std::string(record->text), testing::sample_trailer_text);

    marking.delete_lyrics(file, DeleteKind::WordTimed);
    EXPECT_EQ(boxes.shown, std::vector<std::string> { "|lyric delete success|64" });
    EXPECT_EQ(reader.get_tqs_lyrics_mode(file.c_str()), TQSLyricsNone); // the trailer goes with them
}

} // namespace
} // namespace velmora::lyrics
