// Lyrics in the atoms of MP4 (M4A) files: "©lyr" (line-level LRC, what other players read) and
// our text in the free-form atom "----:com.apple.iTunes:TQS_LYRICS". MP4 has no place for word
// timing of its own; our text keeps it.

#include "modules/lyrictag/lyric_tag.h"
#include "modules/lyrictag/tag_text.h"

#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>

namespace velmora::lyrictag {
namespace {

// Keeps lyrics in the MP4 item list. fields() must run before remove(), because a field's handle
// indexes the key and value pairs that the last call to fields() recorded.
class Mp4LyricTag final : public LyricTag {
public:
    Mp4LyricTag(std::unique_ptr<CheckedStream> stream, std::unique_ptr<TagLib::MP4::File> file)
        : m_stream(std::move(stream))
        , m_file(std::move(file))
    { }

    std::vector<LyricField> fields() override
    {
        // Each call rebuilds m_entries, so handles from an earlier call no longer match. Handle N
        // is the Nth field returned.
        m_entries.clear();
        std::vector<LyricField> found;
        auto* tag = m_file->tag();
        // Our atom is read before the ©lyr atom, so Ours fields come first. An atom may hold
        // several strings, and each one is a candidate field.
        for (char const* name : { mp4_ours_atom, mp4_lyrics_atom }) {
            auto const key = TagLib::String(name, TagLib::String::UTF8);
            if (!tag->contains(key))
                continue;
            for (auto const& value : tag->item(key).toStringList()) {
                // A string that lyric_from_tag_string gives no lyric for is skipped. So is a ©lyr
                // string that is not LRC. Neither gets an entry.
                auto lyric = lyric_from_tag_string(value);
                if (!lyric)
                    continue;
                // The handle is taken before the push, so it equals the entry's index in
                // m_entries.
                if (auto field = read_lyric_field(name == mp4_ours_atom, std::move(*lyric), m_entries.size())) {
                    m_entries.emplace_back(key, value);
                    found.push_back(std::move(*field));
                }
            }
        }
        return found;
    }

    void remove(LyricField const& field) override
    {
        if (field.handle >= m_entries.size())
            return;
        auto const& [key, value] = m_entries[field.handle];
        auto* tag = m_file->tag();
        if (!tag->contains(key))
            return;
        // Every string equal to the recorded one is dropped, duplicates included. The atom itself
        // goes when nothing is left in it.
        TagLib::StringList kept;
        for (auto const& text : tag->item(key).toStringList()) {
            if (text != value)
                kept.append(text);
        }
        if (kept.isEmpty())
            tag->removeItem(key);
        else
            tag->setItem(key, TagLib::MP4::Item(kept));
    }

    // setItem replaces the whole list of each atom, so any earlier strings in either atom are
    // overwritten, not added to.
    void add(StoredForm const& form) override
    {
        auto* tag = m_file->tag();
        tag->setItem(TagLib::String(mp4_lyrics_atom, TagLib::String::UTF8),
            TagLib::MP4::Item(TagLib::StringList(to_tag_string(with_line_feeds(form.line_lrc)))));
        tag->setItem(TagLib::String(mp4_ours_atom, TagLib::String::UTF8),
            TagLib::MP4::Item(TagLib::StringList(to_tag_string(form.ours))));
    }

    std::expected<void, std::string> save() override
    {
        bool saved = m_file->save();
        return save_outcome(saved, *m_stream, "the MP4 atoms");
    }

    std::string title() override { return from_tag_string(m_file->tag()->title()); }
    std::string artist() override { return from_tag_string(m_file->tag()->artist()); }

private:
    // Declared before m_file, so it is destroyed after it.
    std::unique_ptr<CheckedStream> m_stream; // outlives the file that reads it
    std::unique_ptr<TagLib::MP4::File> m_file;
    std::vector<std::pair<TagLib::String, TagLib::String>> m_entries;
};

} // namespace

std::unique_ptr<LyricTag> open_mp4_tag(std::unique_ptr<CheckedStream> stream, bool writable, std::string& error)
{
    auto file = std::make_unique<TagLib::MP4::File>(stream.get(), true);
    // For writing, a file whose audio properties are missing or whose sample rate is not positive
    // is refused as well.
    if (!file->isValid() || !file->tag()
        || (writable && (!file->audioProperties() || file->audioProperties()->sampleRate() <= 0))) {
        error = "not an MP4 (M4A) file";
        return nullptr;
    }
    return std::make_unique<Mp4LyricTag>(std::move(stream), std::move(file));
}

} // namespace velmora::lyrictag
