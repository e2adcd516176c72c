#pragma once
// The lyric-bearing fields of one audio file's tag, whatever the container:
//
//            ours (lossless)         line-level LRC      word level
//   ID3v2    USLT "TQS_LYRICS"        USLT eng ""         SYLT (milliseconds, lyrics)
//   Vorbis   TQS_LYRICS               LYRICS              SYNCEDLYRICS (enhanced LRC)
//   ASF      TQS_LYRICS               WM/Lyrics           -
//   MP4      ----:...:TQS_LYRICS      ©lyr                -
//
// Vorbis comments are the tag of Ogg Vorbis, Opus and FLAC files alike.
// "Ours" holds our text exactly (line-timed or word-timed); the others are what other
// players read. Lyrics without time tags (plain USLT, UNSYNCEDLYRICS) are not ours to touch.

#include "modules/lyrictag/audio_kind.h"
#include "modules/lyrictag/checked_stream.h"
#include "modules/lyrictag/lyric_fields.h"
#include "player/lyrics/sync_document.h"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::lyrictag {

struct LyricField {
    enum class Role {
        Ours, // our text
        Lrc, // LRC text, plain or enhanced
        Sylt, // synchronised lyrics frame, already turned into our text
    };

    Role role { Role::Lrc };
    std::string text; // in the active code page
    bool word_level { false }; // carries word timing
    std::size_t handle { 0 }; // which field, for remove()
};

// A lyric read from our field or from an LRC field: ours as it stands, an LRC field's only when
// it reads as LRC (its word timing noted); nothing for an LRC field holding something else.
std::optional<LyricField> read_lyric_field(bool ours, std::string text, std::size_t handle);

// What marking stores.
struct StoredForm {
    std::string ours;
    std::string line_lrc;
    std::string enhanced_lrc; // empty for line-timed lyrics
    lyrics::SyncDocument const* words { nullptr }; // word-timed lyrics only
};

class LyricTag {
public:
    // Opens the file's tag; writable creates a tag when the file has none. The file is read and
    // written through a CheckedStream: save() fails when any of TagLib's writes did.
    static std::expected<std::unique_ptr<LyricTag>, std::string> open(
        std::filesystem::path const&, AudioKind, bool writable);

    virtual ~LyricTag() = default;

    // Every timed-lyric field, the preferred first within each role (for ID3v2, the USLT
    // with an empty description before others). A text longer than a lyric can be is no field.
    virtual std::vector<LyricField> fields() = 0;
    virtual void remove(LyricField const&) = 0;
    virtual void add(StoredForm const&) = 0;
    virtual std::expected<void, std::string> save() = 0;

    virtual std::string title() = 0;
    virtual std::string artist() = 0;
};

std::unique_ptr<LyricTag> open_id3_tag(std::unique_ptr<CheckedStream>, AudioKind, bool writable, std::string& error);
std::unique_ptr<LyricTag> open_vorbis_tag(std::unique_ptr<CheckedStream>, bool writable, std::string& error);
std::unique_ptr<LyricTag> open_asf_tag(std::unique_ptr<CheckedStream>, bool writable, std::string& error);
std::unique_ptr<LyricTag> open_opus_tag(std::unique_ptr<CheckedStream>, bool writable, std::string& error);
std::unique_ptr<LyricTag> open_flac_tag(std::unique_ptr<CheckedStream>, bool writable, std::string& error);
std::unique_ptr<LyricTag> open_mp4_tag(std::unique_ptr<CheckedStream>, bool writable, std::string& error);

// A save's outcome: TagLib's answer, and before it the first write the stream saw fail.
std::expected<void, std::string> save_outcome(bool saved, CheckedStream const&, char const* what);

} // namespace velmora::lyrictag
