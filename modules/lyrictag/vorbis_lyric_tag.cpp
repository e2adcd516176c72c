// Lyrics in Vorbis comments: LYRICS (line-level LRC), SYNCEDLYRICS (enhanced LRC) and our
// TQS_LYRICS. Ogg Vorbis, Opus and FLAC files all keep their tag this way.

#include "modules/lyrictag/lyric_tag.h"
#include "modules/lyrictag/tag_text.h"
#include "player/lyrics/lrc.h"

#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

namespace velmora::lyrictag {
namespace {

// Wraps the Xiph comment block of an open Ogg Vorbis, Opus or FLAC file. The handles of the fields
// it reports are indices into m_entries, which records each field's key and value.
class VorbisLyricTag final : public LyricTag {
public:
    VorbisLyricTag(std::unique_ptr<CheckedStream> stream, std::unique_ptr<TagLib::File> file,
        TagLib::Ogg::XiphComment* comment, char const* what)
        : m_stream(std::move(stream))
        , m_file(std::move(file))
        , m_comment(comment)
        , m_what(what)
    { }

    std::vector<LyricField> fields() override
    {
        // Handles are renumbered on every call, so only fields from the latest call match what
        // remove looks up.
        m_entries.clear();
        std::vector<LyricField> found;
        auto* comment = m_comment;
        // With no comment block, no fields are reported.
        if (!comment)
            return found;
        auto const& map = comment->fieldListMap();
        // Values under the key that lyric_from_tag_string refuses as too long are skipped.
        auto each = [&](char const* key, auto&& take) {
            auto values = map.find(key);
            if (values == map.end())
                return;
            for (auto const& value : values->second) {
                if (auto lyric = lyric_from_tag_string(value))
                    take(std::move(*lyric), value, key);
            }
        };
        // Our own field is gathered first, so it comes before the LRC fields in the result.
        each(ours_field_name, [&](std::string text, TagLib::String const& value, char const* key) {
            found.push_back(field(LyricField::Role::Ours, std::move(text), false, key, value));
        });
        for (char const* key : { vorbis_lyrics_field, vorbis_synced_lyrics_field }) {
            each(key, [&](std::string text, TagLib::String const& value, char const* name) {
                // Values under either LRC key that do not look like LRC are skipped. The word flag
                // comes from parsing, whichever key held the value.
                if (!lyrics::looks_like_lrc(text))
                    return;
                bool words = lyrics::parse_lrc(text).has_word_tags();
                found.push_back(field(LyricField::Role::Lrc, std::move(text), words, name, value));
            });
        }
        return found;
    }

    void remove(LyricField const& field) override
    {
        // The field is removed by its recorded key and value, so every field with that same key
        // and value goes. A handle out of range is ignored.
        if (field.handle < m_entries.size())
            m_comment->removeFields(m_entries[field.handle].first, m_entries[field.handle].second);
    }

    // m_comment must not be null here; a FLAC file opened writable gets a block. The third
    // argument to addField replaces every earlier value under that key.
    void add(StoredForm const& form) override
    {
        auto* comment = m_comment;
        comment->addField(vorbis_lyrics_field, to_tag_string(with_line_feeds(form.line_lrc)), true);
        comment->addField(ours_field_name, to_tag_string(form.ours), true);
        if (!form.enhanced_lrc.empty())
            comment->addField(vorbis_synced_lyrics_field, to_tag_string(with_line_feeds(form.enhanced_lrc)), true);
    }

    std::expected<void, std::string> save() override
    {
        // TagLib writes through m_stream; save_outcome judges the result together with that
        // stream, given m_what, the description passed at opening.
        bool saved = m_file->save();
        return save_outcome(saved, *m_stream, m_what);
    }

    std::string title() override { return m_comment ? from_tag_string(m_comment->title()) : std::string(); }
    std::string artist() override { return m_comment ? from_tag_string(m_comment->artist()) : std::string(); }

private:
    // Records the key and value and returns the record's index as the field's handle.
    LyricField field(LyricField::Role role, std::string text, bool words, char const* key, TagLib::String const& value)
    {
        m_entries.emplace_back(TagLib::String(key), value);
        return { role, std::move(text), words, m_entries.size() - 1 };
    }

    std::unique_ptr<CheckedStream> m_stream; // outlives the file that reads it
    // Declared after m_stream so that it is destroyed first, while the stream it reads is still
    // alive.
    std::unique_ptr<TagLib::File> m_file;
    TagLib::Ogg::XiphComment* m_comment; // owned by m_file; null for a FLAC file without one
    char const* m_what;
    std::vector<std::pair<TagLib::String, TagLib::String>> m_entries;
};

// A positive sample rate shows the audio was read. Only opening for writing demands this; reading
// tags alone does not.
bool plays(TagLib::AudioProperties const* properties)
{
    return properties != nullptr && properties->sampleRate() > 0;
}

} // namespace

std::unique_ptr<LyricTag> open_vorbis_tag(std::unique_ptr<CheckedStream> stream, bool writable, std::string& error)
{
    // The second argument asks TagLib to read the audio properties as well, which plays needs.
    auto file = std::make_unique<TagLib::Ogg::Vorbis::File>(stream.get(), true);
    // A file TagLib reads but with no comment block is refused as not being this kind of file.
    if (!file->isValid() || !file->tag() || (writable && !plays(file->audioProperties()))) {
        error = "not an Ogg Vorbis file";
        return nullptr;
    }
    auto* comment = file->tag();
    return std::make_unique<VorbisLyricTag>(std::move(stream), std::move(file), comment, "the Vorbis comments");
}

std::unique_ptr<LyricTag> open_opus_tag(std::unique_ptr<CheckedStream> stream, bool writable, std::string& error)
{
    auto file = std::make_unique<TagLib::Ogg::Opus::File>(stream.get(), true);
    if (!file->isValid() || !file->tag() || (writable && !plays(file->audioProperties()))) {
        error = "not an Ogg Opus file";
        return nullptr;
    }
    auto* comment = file->tag();
    return std::make_unique<VorbisLyricTag>(std::move(stream), std::move(file), comment, "the Opus comments");
}

std::unique_ptr<LyricTag> open_flac_tag(std::unique_ptr<CheckedStream> stream, bool writable, std::string& error)
{
    auto file = std::make_unique<TagLib::FLAC::File>(stream.get(), TagLib::ID3v2::FrameFactory::instance(), true);
    // Unlike Ogg, a FLAC file needs no comment block to open, since it may not have one.
    if (!file->isValid() || (writable && !plays(file->audioProperties()))) {
        error = "not a FLAC file";
        return nullptr;
    }
    // A file without Vorbis comments gets a block of them when lyrics are written.
    auto* comment = file->xiphComment(writable);
    return std::make_unique<VorbisLyricTag>(std::move(stream), std::move(file), comment, "the FLAC comments");
}

} // namespace velmora::lyrictag
