#include "modules/PlayList/model/tag_reader.h"

#include "common/codepage.h"
#include "common/song_kind.h"
#include "common/trace.h"
#include "modules/PlayList/model/list_text.h"
#include "modules/PlayList/model/song_location.h"

#include <fstream>
#include <mutex>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tpropertymap.h>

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

bool has_lyric_tag(TagLib::File* file)
{
    if (!file)
        return false;
    TagLib::PropertyMap const properties = file->properties();
    for (char const* key : { "LYRICS", "UNSYNCEDLYRICS", "SYNCEDLYRICS" })
        if (properties.contains(key) && !properties[key].isEmpty())
            return true;
    // Time-synchronised lyrics are not among the common properties.
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file); mpeg && mpeg->hasID3v2Tag())
        return !mpeg->ID3v2Tag()->frameListMap()["SYLT"].isEmpty();
    return false;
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
    tags.lyrics = has_lyric_trailer(path) ? LyricStatus::Present : LyricStatus::None;
    if (file.isNull())
        return tags;
    tags.readable = true;
    if (TagLib::Tag const* tag = file.tag()) {
        tags.title = text_of(tag->title());
        tags.artist = text_of(tag->artist());
        tags.album = text_of(tag->album());
        tags.genre = text_of(tag->genre());
        tags.track = static_cast<int>(std::min(tag->track(), 9999u));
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
