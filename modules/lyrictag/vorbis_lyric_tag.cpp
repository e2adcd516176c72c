// Lyrics in the Vorbis comments of OGG files: LYRICS (line-level LRC), SYNCEDLYRICS
// (enhanced LRC) and our TQS_LYRICS.

#include "modules/lyrictag/lyric_tag.h"
#include "modules/lyrictag/tag_text.h"
#include "player/lyrics/lrc.h"

#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

namespace velmora::lyrictag {
namespace {

constexpr char const* lyrics_field = "LYRICS";
constexpr char const* synced_lyrics_field = "SYNCEDLYRICS";

class VorbisLyricTag final : public LyricTag {
public:
    VorbisLyricTag(std::unique_ptr<CheckedStream> stream, std::unique_ptr<TagLib::Ogg::Vorbis::File> file)
        : m_stream(std::move(stream))
        , m_file(std::move(file))
    { }

    std::vector<LyricField> fields() override
    {
        m_entries.clear();
        std::vector<LyricField> found;
        auto* comment = m_file->tag();
        if (!comment)
            return found;
        auto const& map = comment->fieldListMap();
        auto each = [&](char const* key, auto&& take) {
            auto values = map.find(key);
            if (values == map.end())
                return;
            for (auto const& value : values->second) {
                if (auto lyric = lyric_from_tag_string(value))
                    take(std::move(*lyric), value, key);
            }
        };
        each(ours_field_name, [&](std::string text, TagLib::String const& value, char const* key) {
            found.push_back(field(LyricField::Role::Ours, std::move(text), false, key, value));
        });
        for (char const* key : { lyrics_field, synced_lyrics_field }) {
            each(key, [&](std::string text, TagLib::String const& value, char const* name) {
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
        if (field.handle < m_entries.size())
            m_file->tag()->removeFields(m_entries[field.handle].first, m_entries[field.handle].second);
    }

    void add(StoredForm const& form) override
    {
        auto* comment = m_file->tag();
        comment->addField(lyrics_field, to_tag_string(with_line_feeds(form.line_lrc)), true);
        comment->addField(ours_field_name, to_tag_string(form.ours), true);
        if (!form.enhanced_lrc.empty())
            comment->addField(synced_lyrics_field, to_tag_string(with_line_feeds(form.enhanced_lrc)), true);
    }

    std::expected<void, std::string> save() override
    {
        bool saved = m_file->save();
        return save_outcome(saved, *m_stream, "the Vorbis comments");
    }

    std::string title() override { return from_tag_string(m_file->tag()->title()); }
    std::string artist() override { return from_tag_string(m_file->tag()->artist()); }

private:
    LyricField field(LyricField::Role role, std::string text, bool words, char const* key, TagLib::String const& value)
    {
        m_entries.emplace_back(TagLib::String(key), value);
        return { role, std::move(text), words, m_entries.size() - 1 };
    }

    std::unique_ptr<CheckedStream> m_stream; // outlives the file that reads it
    std::unique_ptr<TagLib::Ogg::Vorbis::File> m_file;
    std::vector<std::pair<TagLib::String, TagLib::String>> m_entries;
};

} // namespace

std::unique_ptr<LyricTag> open_vorbis_tag(std::unique_ptr<CheckedStream> stream, bool writable, std::string& error)
{
    auto file = std::make_unique<TagLib::Ogg::Vorbis::File>(stream.get(), true);
    if (!file->isValid() || !file->tag()
        || (writable && (!file->audioProperties() || file->audioProperties()->sampleRate() <= 0))) {
        error = "not an Ogg Vorbis file";
        return nullptr;
    }
    return std::make_unique<VorbisLyricTag>(std::move(stream), std::move(file));
}

} // namespace velmora::lyrictag
