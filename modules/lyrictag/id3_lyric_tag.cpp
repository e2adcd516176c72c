// Lyrics in ID3v2 tags: MP3 files (tag at the front) and WAV and AIFF files ("ID3 " chunk).
// Tags are kept at the version they have (2.3 or 2.4); a new tag is 2.3, which every player
// reads. Text is UTF-16 in 2.3 tags and UTF-8 in 2.4 tags.

#include "modules/lyrictag/lyric_tag.h"
#include "modules/lyrictag/sylt.h"
#include "modules/lyrictag/tag_text.h"
#include "player/lyrics/lrc.h"
#include "player/lyrics/lyric_limits.h"

#include <taglib/aifffile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/wavfile.h>

namespace velmora::lyrictag {
namespace {

using TagLib::ID3v2::SynchronizedLyricsFrame;
using TagLib::ID3v2::UnsynchronizedLyricsFrame;

constexpr char const* language = "eng";

// The largest lyric frame worth parsing: the longest lyric text in UTF-16 (two bytes for each
// byte of plain text) with room for a description.
constexpr std::size_t max_lyric_frame = 2 * lyrics::max_lyric_text + (1 << 16);

// Samples in one MPEG audio frame, for SYLT frames stamped in MPEG frames.
unsigned samples_per_frame(TagLib::MPEG::Properties const& properties)
{
    switch (properties.layer()) {
    case 1:
        return 384;
    case 2:
        return 1152;
    default:
        return properties.version() == TagLib::MPEG::Header::Version1 ? 1152 : 576;
    }
}

bool shows_words(SynchronizedLyricsFrame const& frame)
{
    auto type = frame.type();
    return type == SynchronizedLyricsFrame::Other || type == SynchronizedLyricsFrame::Lyrics
        || type == SynchronizedLyricsFrame::TextTranscription;
}

template<typename Method> struct FirstParameter;
template<typename Class, typename Parameter> struct FirstParameter<bool (Class::*)(Parameter) const> {
    using Type = Parameter;
};

// Leaves lyric frames larger than any lyric unparsed: TagLib would otherwise build every entry
// of a hostile frame (a 21 MB SYLT frame took it over half a gigabyte). TagLib keeps such a
// frame as an unknown one while reading and leaves it out when the tag is written.
class LyricFrameFactory final : public TagLib::ID3v2::FrameFactory {
    // TagLib's frame header type is protected; it is taken from the method it is handed to.
    using FrameHeader = FirstParameter<decltype(&LyricFrameFactory::updateFrame)>::Type;

public:
    static LyricFrameFactory* instance()
    {
        static LyricFrameFactory factory;
        return &factory;
    }

protected:
    bool updateFrame(FrameHeader header) const override
    {
        auto const id = header->frameID();
        bool const lyric = id == "USLT" || id == "SYLT" || id == "ULT" || id == "SLT";
        return !(lyric && header->frameSize() > max_lyric_frame) && FrameFactory::updateFrame(header);
    }
};

class Id3LyricTag final : public LyricTag {
public:
    Id3LyricTag(std::unique_ptr<CheckedStream> stream, std::unique_ptr<TagLib::File> file, AudioKind kind,
        TagLib::ID3v2::Tag* tag, bool on_disk)
        : m_stream(std::move(stream))
        , m_file(std::move(file))
        , m_kind(kind)
        , m_tag(tag)
        , m_version(on_disk && tag && tag->header()->majorVersion() == 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3)
    { }

    std::vector<LyricField> fields() override
    {
        m_frames.clear();
        std::vector<LyricField> found;
        if (!m_tag)
            return found;
        std::vector<LyricField> described;
        for (auto* frame : m_tag->frameList("USLT")) {
            auto* lyrics = dynamic_cast<UnsynchronizedLyricsFrame*>(frame);
            if (!lyrics)
                continue;
            auto lyric = lyric_from_tag_string(lyrics->text());
            if (!lyric)
                continue;
            std::string text = std::move(*lyric);
            std::string description = lyrics->description().to8Bit(true);
            if (description == ours_field_name) {
                found.push_back(field(LyricField::Role::Ours, std::move(text), false, frame));
            } else if (lyrics::looks_like_lrc(text)) {
                bool words = lyrics::parse_lrc(text).has_word_tags();
                (description.empty() ? found : described)
                    .push_back(field(LyricField::Role::Lrc, std::move(text), words, frame));
            }
        }
        found.insert(found.end(), described.begin(), described.end());
        for (auto* frame : m_tag->frameList("SYLT")) {
            auto* synchronised = dynamic_cast<SynchronizedLyricsFrame*>(frame);
            if (!synchronised || !shows_words(*synchronised))
                continue;
            if (auto converted = convert(*synchronised))
                found.push_back(
                    field(LyricField::Role::Sylt, std::move(converted->text), converted->word_level, frame));
        }
        return found;
    }

    void remove(LyricField const& field) override
    {
        if (m_tag && field.handle < m_frames.size() && m_frames[field.handle]) {
            m_tag->removeFrame(m_frames[field.handle], true);
            m_frames[field.handle] = nullptr;
        }
    }

    void add(StoredForm const& form) override
    {
        auto encoding = m_version == TagLib::ID3v2::v4 ? TagLib::String::UTF8 : TagLib::String::UTF16;
        // The line-level lyrics come first: players that show the first USLT show them.
        m_tag->addFrame(lyrics_frame(encoding, "", with_line_feeds(form.line_lrc)));
        m_tag->addFrame(lyrics_frame(encoding, ours_field_name, form.ours));
        if (form.words) {
            auto* frame = new SynchronizedLyricsFrame(encoding);
            frame->setLanguage(language);
            frame->setTimestampFormat(SynchronizedLyricsFrame::AbsoluteMilliseconds);
            frame->setType(SynchronizedLyricsFrame::Lyrics);
            SynchronizedLyricsFrame::SynchedTextList list;
            for (auto const& entry : sylt_entries(*form.words))
                list.append(SynchronizedLyricsFrame::SynchedText(entry.time, to_tag_string(entry.text)));
            frame->setSynchedText(list);
            m_tag->addFrame(frame);
        }
    }

    std::expected<void, std::string> save() override
    {
        bool saved = false;
        switch (m_kind) {
        case AudioKind::Mpeg:
            saved = static_cast<TagLib::MPEG::File&>(*m_file).save(
                TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, m_version, TagLib::File::DoNotDuplicate);
            break;
        case AudioKind::Wav:
            saved = static_cast<TagLib::RIFF::WAV::File&>(*m_file).save(
                TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone, m_version);
            break;
        case AudioKind::Aiff:
            saved = static_cast<TagLib::RIFF::AIFF::File&>(*m_file).save(m_version);
            break;
        default:
            break;
        }
        return save_outcome(saved, *m_stream, "the tag");
    }

    std::string title() override { return m_tag ? from_tag_string(m_tag->title()) : std::string(); }
    std::string artist() override { return m_tag ? from_tag_string(m_tag->artist()) : std::string(); }

private:
    LyricField field(LyricField::Role role, std::string text, bool words, TagLib::ID3v2::Frame* frame)
    {
        m_frames.push_back(frame);
        return { role, std::move(text), words, m_frames.size() - 1 };
    }

    static UnsynchronizedLyricsFrame* lyrics_frame(
        TagLib::String::Type encoding, char const* description, std::string const& text)
    {
        auto* frame = new UnsynchronizedLyricsFrame(encoding);
        frame->setLanguage(language);
        frame->setDescription(TagLib::String(description, TagLib::String::UTF8));
        frame->setText(to_tag_string(text));
        return frame;
    }

    std::optional<SyltLyrics> convert(SynchronizedLyricsFrame const& frame)
    {
        std::vector<SyltEntry> entries;
        auto const* mpeg
            = m_kind == AudioKind::Mpeg ? static_cast<TagLib::MPEG::File&>(*m_file).audioProperties() : nullptr;
        bool in_frames = frame.timestampFormat() == SynchronizedLyricsFrame::AbsoluteMpegFrames;
        if (in_frames && (!mpeg || mpeg->sampleRate() <= 0))
            return std::nullopt; // frame stamps mean nothing without MPEG frames
        auto const& list = frame.synchedText();
        if (list.size() > lyrics::max_lyric_lines)
            return std::nullopt;
        for (auto const& synched : list) {
            std::uint64_t time = synched.time;
            if (in_frames)
                time = time * samples_per_frame(*mpeg) * 1000 / static_cast<unsigned>(mpeg->sampleRate());
            entries.push_back({ static_cast<std::uint32_t>(std::min<std::uint64_t>(time, UINT32_MAX)),
                from_tag_string(synched.text) });
        }
        if (entries.empty())
            return std::nullopt;
        auto converted = sylt_to_lyric_text(std::move(entries), title(), artist());
        if (converted.text.size() > lyrics::max_lyric_text)
            return std::nullopt;
        return converted;
    }

    std::unique_ptr<CheckedStream> m_stream; // outlives the file that reads it
    std::unique_ptr<TagLib::File> m_file;
    AudioKind m_kind;
    TagLib::ID3v2::Tag* m_tag;
    TagLib::ID3v2::Version m_version;
    std::vector<TagLib::ID3v2::Frame*> m_frames;
};

// Tags are only written into files that hold audio, never into whatever carries the name.
bool holds_audio(TagLib::AudioProperties const* properties)
{
    return properties && properties->sampleRate() > 0;
}

} // namespace

std::unique_ptr<LyricTag> open_id3_tag(
    std::unique_ptr<CheckedStream> stream, AudioKind kind, bool writable, std::string& error)
{
    // WAV and AIFF files cannot be given a frame factory: TagLib parses their lyric frames whole.
    switch (kind) {
    case AudioKind::Mpeg: {
        auto file = std::make_unique<TagLib::MPEG::File>(stream.get(), LyricFrameFactory::instance(), true);
        if (!file->isValid() || (writable && (!holds_audio(file->audioProperties()) || file->firstFrameOffset() < 0))) {
            error = "not an MPEG audio file";
            return nullptr;
        }
        bool on_disk = file->hasID3v2Tag();
        auto* tag = file->ID3v2Tag(writable);
        return std::make_unique<Id3LyricTag>(std::move(stream), std::move(file), kind, tag, on_disk);
    }
    case AudioKind::Wav: {
        auto file = std::make_unique<TagLib::RIFF::WAV::File>(stream.get(), true);
        if (!file->isValid() || (writable && !holds_audio(file->audioProperties()))) {
            error = "not a WAV file";
            return nullptr;
        }
        bool on_disk = file->hasID3v2Tag();
        auto* tag = file->ID3v2Tag();
        return std::make_unique<Id3LyricTag>(std::move(stream), std::move(file), kind, tag, on_disk);
    }
    case AudioKind::Aiff: {
        auto file = std::make_unique<TagLib::RIFF::AIFF::File>(stream.get(), true);
        if (!file->isValid() || (writable && !holds_audio(file->audioProperties()))) {
            error = "not an AIFF file";
            return nullptr;
        }
        bool on_disk = file->hasID3v2Tag();
        auto* tag = file->tag();
        return std::make_unique<Id3LyricTag>(std::move(stream), std::move(file), kind, tag, on_disk);
    }
    default:
        error = "no ID3v2 tag in this kind of file";
        return nullptr;
    }
}

} // namespace velmora::lyrictag
