// Lyrics in the attributes of WMA (ASF) files: WM/Lyrics (line-level LRC) and our TQS_LYRICS.

#include "modules/lyrictag/lyric_tag.h"
#include "modules/lyrictag/tag_text.h"

#include <taglib/asffile.h>
#include <taglib/asftag.h>

namespace velmora::lyrictag {
namespace {

// Exposes an ASF file's lyric attributes through LyricTag. fields() lists them and records each
// one's attribute name and text in m_entries, whose index becomes the field's handle. remove()
// finds its targets again through that handle. add() replaces both attributes, and save() passes
// TagLib's result and the stream to save_outcome.
class AsfLyricTag final : public LyricTag {
public:
    AsfLyricTag(std::unique_ptr<CheckedStream> stream, std::unique_ptr<TagLib::ASF::File> file)
        : m_stream(std::move(stream))
        , m_file(std::move(file))
    { }

    std::vector<LyricField> fields() override
    {
        // Handles from an earlier fields() call lose their meaning here, because numbering
        // restarts at zero.
        m_entries.clear();
        std::vector<LyricField> found;
        auto* tag = m_file->tag();
        // Our own attribute is read first, so its fields lead the result and get the lower
        // handles.
        for (char const* name : { ours_field_name, asf_lyrics_attribute }) {
            for (auto const& attribute : tag->attribute(name)) {
                // Only Unicode string attributes are read; others under the same name are skipped
                // here and kept by remove().
                if (attribute.type() != TagLib::ASF::Attribute::UnicodeType)
                    continue;
                auto lyric = lyric_from_tag_string(attribute.toString());
                if (!lyric)
                    continue;
                bool const ours = std::string_view(name) == ours_field_name;
                // The handle is the index the entry is about to take: with two entries recorded,
                // the next accepted field gets handle 2 and lands at m_entries[2]. A field
                // read_lyric_field declines adds no entry, so handles stay dense.
                if (auto field = read_lyric_field(ours, std::move(*lyric), m_entries.size())) {
                    m_entries.emplace_back(TagLib::String(name), attribute.toString());
                    found.push_back(std::move(*field));
                }
            }
        }
        return found;
    }

    void remove(LyricField const& field) override
    {
        // A handle beyond the recorded entries is ignored rather than treated as an error.
        if (field.handle >= m_entries.size())
            return;
        auto const& [name, value] = m_entries[field.handle];
        auto* tag = m_file->tag();
        TagLib::ASF::AttributeList kept;
        // Every Unicode attribute of that name with the same text is dropped, so identical
        // duplicates go together; all others are collected to be set back.
        for (auto const& attribute : tag->attribute(name)) {
            if (attribute.type() != TagLib::ASF::Attribute::UnicodeType || attribute.toString() != value)
                kept.append(attribute);
        }
        // When nothing is left, the name is removed outright rather than set to an empty list.
        if (kept.isEmpty())
            tag->removeItem(name);
        else
            tag->setAttribute(name, kept);
    }

    // setAttribute replaces all attributes of a name with one value, so adding overwrites rather
    // than appends. m_entries is not updated, so handles from fields() no longer describe the tag
    // afterwards.
    void add(StoredForm const& form) override
    {
        auto* tag = m_file->tag();
        tag->setAttribute(asf_lyrics_attribute, TagLib::ASF::Attribute(to_tag_string(with_line_feeds(form.line_lrc))));
        tag->setAttribute(ours_field_name, TagLib::ASF::Attribute(to_tag_string(form.ours)));
    }

    std::expected<void, std::string> save() override
    {
        bool saved = m_file->save();
        // TagLib's writes go through the stream's writeBlock, which returns nothing, so a failed
        // write is known only to the stream and must be weighed alongside TagLib's own result.
        return save_outcome(saved, *m_stream, "the ASF attributes");
    }

    std::string title() override { return from_tag_string(m_file->tag()->title()); }
    std::string artist() override { return from_tag_string(m_file->tag()->artist()); }

private:
    // TagLib's file holds only a raw pointer to this stream; members are destroyed in reverse
    // order, so m_file goes first.
    std::unique_ptr<CheckedStream> m_stream; // outlives the file that reads it
    std::unique_ptr<TagLib::ASF::File> m_file;
    std::vector<std::pair<TagLib::String, TagLib::String>> m_entries;
};

} // namespace

std::unique_ptr<LyricTag> open_asf_tag(std::unique_ptr<CheckedStream> stream, bool writable, std::string& error)
{
    auto file = std::make_unique<TagLib::ASF::File>(stream.get(), true);
    // Reading needs only a valid file with a tag. Writing also refuses a file whose audio
    // properties are missing or give no positive sample rate.
    if (!file->isValid() || !file->tag()
        || (writable && (!file->audioProperties() || file->audioProperties()->sampleRate() <= 0))) {
        error = "not a WMA (ASF) file";
        return nullptr;
    }
    return std::make_unique<AsfLyricTag>(std::move(stream), std::move(file));
}

} // namespace velmora::lyrictag
