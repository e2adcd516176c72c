#include "modules/PlayList/model/tag_reader.h"

#include "common/codepage.h"
#include "common/song_kind.h"
#include "common/trace.h"
#include "modules/PlayList/model/list_text.h"
#include "modules/PlayList/model/song_location.h"
#include "modules/lyrictag/lyric_fields.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <mutex>
#include <taglib/apetag.h>
#include <taglib/asftag.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/rifffile.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>

namespace velmora::playlist {

namespace {

// A TagLib text in the active code page. Latin-1 frames holding bytes that are valid UTF-8 or
// valid CP949 are read as such: taggers of the past wrote Korean text that way.
std::string text_of(TagLib::String const& text)
{
    if (text.isEmpty())
        return {};
    std::string utf8 = text.to8Bit(true);
    if (text.isLatin1() && !text.isAscii()) {
        std::string const bytes = text.to8Bit(false);
        if (is_valid_utf8(bytes)) {
            utf8 = bytes;
        } else {
            std::string const korean = common::to_utf8(bytes, common::CodePage::Cp949);
            if (korean.find('?') == std::string::npos || bytes.find('?') != std::string::npos)
                utf8 = korean;
        }
    }
    std::string_view const trimmed = common::trim(utf8, common::CodePage::Utf8);
    return common::active_code_page() == common::CodePage::Utf8 ? std::string(trimmed) : common::from_utf8(trimmed);
}

// The binary lyric trailer: a control record tagged "CTAG" 256 bytes before the end.
bool has_lyric_trailer(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.seekg(0, std::ios::end))
        return false;
    auto const size = static_cast<std::streamoff>(file.tellg());
    if (size < 256 || !file.seekg(size - 256))
        return false;
    char magic[4] {};
    return file.read(magic, 4) && std::string_view(magic, 4) == "CTAG";
}

// The same, through the file TagLib holds open.
bool has_lyric_trailer(TagLib::File& file)
{
    if (file.length() < 256)
        return false;
    file.seek(-256, TagLib::File::End);
    return file.readBlock(4) == TagLib::ByteVector("CTAG", 4);
}

// A lyric file beside the song ("song.lrc" or "song.LRC"), which the player reads too.
bool has_sidecar_lyrics(std::filesystem::path const& path)
{
    std::error_code error;
    for (char const* extension : { ".lrc", ".LRC" }) {
        auto sidecar = path;
        sidecar.replace_extension(extension);
        if (std::filesystem::is_regular_file(sidecar, error) && std::filesystem::file_size(sidecar, error) > 0
            && !error)
            return true;
    }
    return false;
}

// A file whose name does not say what it holds (Opus in ".ogg", FLAC in ".oga"), opened by its
// first bytes instead; null when they name nothing TagLib reads.
TagLib::File* open_by_content(std::filesystem::path const& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::array<char, 64> head {};
    stream.read(head.data(), head.size());
    std::string_view const bytes(head.data(), static_cast<std::size_t>(stream.gcount()));
    auto valid = [](TagLib::File* file) -> TagLib::File* {
        if (file->isValid())
            return file;
        delete file;
        return nullptr;
    };
    auto const properties = TagLib::AudioProperties::Average;
    if (bytes.starts_with("OggS")) {
        if (bytes.find("OpusHead") != std::string_view::npos)
            return valid(new TagLib::Ogg::Opus::File(path.c_str(), true, properties));
        if (bytes.find("vorbis") != std::string_view::npos)
            return valid(new TagLib::Ogg::Vorbis::File(path.c_str(), true, properties));
    }
    if (bytes.starts_with("fLaC") || bytes.starts_with("ID3"))
        return valid(new TagLib::FLAC::File(path.c_str(), true, properties));
    if (bytes.size() >= 8 && bytes.substr(4, 4) == "ftyp")
        return valid(new TagLib::MP4::File(path.c_str(), true, properties));
    return nullptr;
}

// Where the lyric-tag module keeps lyrics, by tag kind. Each kind is looked up directly: a
// file's whole property map costs more than the rest of reading its tags.
// UNSYNCEDLYRICS is another tagger's name for the line-level lyric.
constexpr std::array<char const*, 4> xiph_lyric_fields { lyrictag::vorbis_lyrics_field, "UNSYNCEDLYRICS",
    lyrictag::vorbis_synced_lyrics_field, lyrictag::ours_field_name };
constexpr std::array mp4_lyric_atoms { lyrictag::mp4_lyrics_atom, lyrictag::mp4_ours_atom };
constexpr std::array asf_lyric_attributes { lyrictag::asf_lyrics_attribute, lyrictag::ours_field_name };

bool has_lyric_frame(TagLib::ID3v2::Tag const* tag)
{
    if (!tag)
        return false;
    auto const& frames = tag->frameListMap();
    return std::ranges::any_of(std::array { "USLT", "SYLT" }, [&](char const* id) {
        auto const found = frames.find(id);
        return found != frames.end() && !found->second.isEmpty();
    });
}

bool has_lyric_field(TagLib::Ogg::XiphComment const* comment)
{
    return comment && std::ranges::any_of(xiph_lyric_fields, [&](char const* key) {
        auto const& fields = comment->fieldListMap();
        auto const found = fields.find(key);
        return found != fields.end() && !found->second.isEmpty();
    });
}

bool has_lyric_tag(TagLib::File* file)
{
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file))
        return has_lyric_frame(mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr)
            || (mpeg->hasAPETag() && mpeg->APETag()->itemListMap().contains("LYRICS"));
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file))
        return has_lyric_field(flac->hasXiphComment() ? flac->xiphComment() : nullptr)
            || has_lyric_frame(flac->hasID3v2Tag() ? flac->ID3v2Tag() : nullptr);
    if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*>(file->tag()))
        return has_lyric_field(xiph);
    if (auto* mp4 = dynamic_cast<TagLib::MP4::Tag*>(file->tag()))
        return std::ranges::any_of(
            mp4_lyric_atoms, [&](char const* key) { return mp4->contains(TagLib::String(key, TagLib::String::UTF8)); });
    if (auto* asf = dynamic_cast<TagLib::ASF::Tag*>(file->tag()))
        return std::ranges::any_of(asf_lyric_attributes, [&](char const* key) { return asf->contains(key); });
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file))
        return has_lyric_frame(wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr);
    TagLib::PropertyMap const properties = file->properties();
    return std::ranges::any_of(
        xiph_lyric_fields, [&](char const* key) { return properties.contains(key) && !properties[key].isEmpty(); });
}

// TagLib's complaints about broken files go to the debug trace, not to the terminal.
class TraceListener final : public TagLib::DebugListener {
public:
    void printMessage(TagLib::String const& message) override
    {
        velmora::common::trace("TagLib: %s", message.to8Bit(true).c_str());
    }
};

void quiet_taglib()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static TraceListener listener;
        TagLib::setDebugListener(&listener);
    });
}

} // namespace

SongTags read_tags(std::string_view location)
{
    quiet_taglib();
    SongTags tags;
    if (common::names_stream(location) || is_address(location))
        return tags;
    auto const path = to_fs_path(location);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return tags;
    TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Average);
    if (file.isNull()) {
        if (auto* by_content = open_by_content(path))
            file = TagLib::FileRef(by_content);
    }
    if (file.isNull()) {
        tags.lyrics = has_lyric_trailer(path) || has_sidecar_lyrics(path) ? LyricStatus::Present : LyricStatus::None;
        return tags;
    }
    tags.lyrics
        = has_lyric_trailer(*file.file()) || has_sidecar_lyrics(path) ? LyricStatus::Present : LyricStatus::None;
    tags.readable = true;
    if (TagLib::Tag const* tag = file.tag()) {
        tags.title = text_of(tag->title());
        tags.artist = text_of(tag->artist());
        tags.album = text_of(tag->album());
        tags.genre = text_of(tag->genre());
        tags.track = static_cast<int>(std::min(tag->track(), 9999u));
    }
    // A WAV file's tag may be an "id3 " chunk, a LIST INFO chunk or both; TagLib's tag() is
    // the ID3v2 one alone. Each text missing there comes from INFO.
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file.file()); wav && wav->hasInfoTag()) {
        TagLib::RIFF::Info::Tag const* info = wav->InfoTag();
        for (auto [field, text] : { std::pair { &tags.title, info->title() }, { &tags.artist, info->artist() },
                 { &tags.album, info->album() }, { &tags.genre, info->genre() } })
            if (field->empty())
                *field = text_of(text);
    }
    if (TagLib::AudioProperties const* properties = file.audioProperties())
        tags.length_seconds = std::max(0, properties->lengthInSeconds());
    if (tags.lyrics == LyricStatus::None && has_lyric_tag(file.file()))
        tags.lyrics = LyricStatus::Present;
    return tags;
}

LyricStatus read_lyric_status(std::string_view location)
{
    if (common::names_stream(location) || is_address(location))
        return LyricStatus::Unknown;
    return read_tags(location).lyrics;
}

} // namespace velmora::playlist
