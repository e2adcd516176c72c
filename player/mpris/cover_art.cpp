/*
 * Finds the picture embedded in a song and stores it in a cache folder. read_picture opens the
 * file without reading audio properties and tries one reader per file type. The ID3v2 and
 * FLAC-picture helpers prefer a front cover, else the first picture. cached_cover_art names the
 * file by a hash of the picture's bytes and writes it only when no file of that name exists yet.
 * cover_cache_folder picks the folder from the environment.
 */
#include "player/mpris/cover_art.h"

#include "common/file_io.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>

namespace velmora::mpris {

namespace {

// That is 16,777,216 bytes; larger pictures are not cached.
constexpr std::size_t max_picture_size = 16 * 1024 * 1024;

struct Picture {
    TagLib::ByteVector data;
    std::string mime;
};

std::optional<Picture> from_id3v2(TagLib::ID3v2::Tag* tag)
{
    if (!tag)
        return std::nullopt;
    // For frames [back, front] the front one is returned; for [back, other] the back one is.
    std::optional<Picture> first;
    for (auto* frame : tag->frameList("APIC")) {
        auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (!picture)
            continue;
        Picture found { picture->picture(), picture->mimeType().to8Bit() };
        if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            return found;
        if (!first)
            first = found;
    }
    return first;
}

// The same choice applies to FLAC, Vorbis and Opus picture lists.
std::optional<Picture> from_flac_pictures(TagLib::List<TagLib::FLAC::Picture*> const& pictures)
{
    std::optional<Picture> first;
    for (auto* picture : pictures) {
        Picture found { picture->data(), picture->mimeType().to8Bit() };
        if (picture->type() == TagLib::FLAC::Picture::FrontCover)
            return found;
        if (!first)
            first = found;
    }
    return first;
}

std::optional<Picture> read_picture(std::filesystem::path const& song)
{
    TagLib::FileRef file(song.c_str(), false);
    if (file.isNull())
        return std::nullopt;
    auto* opened = file.file();
    // An MPEG file is looked up only in its ID3v2 tag; without one the result is empty.
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(opened))
        return from_id3v2(mpeg->ID3v2Tag());
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(opened))
        return from_flac_pictures(flac->pictureList());
    if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(opened); vorbis && vorbis->tag())
        return from_flac_pictures(vorbis->tag()->pictureList());
    if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(opened); opus && opus->tag())
        return from_flac_pictures(opus->tag()->pictureList());
    // Only the first "covr" item is taken: PNG gives "image/png" and any other format
    // "image/jpeg".
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(opened); mp4 && mp4->tag() && mp4->tag()->contains("covr")) {
        auto const covers = mp4->tag()->item("covr").toCoverArtList();
        if (!covers.isEmpty())
            return Picture { covers.front().data(),
                covers.front().format() == TagLib::MP4::CoverArt::PNG ? "image/png" : "image/jpeg" };
    }
    if (auto* asf = dynamic_cast<TagLib::ASF::File*>(opened); asf && asf->tag()) {
        auto const& attributes = asf->tag()->attributeListMap();
        // Only the first "WM/Picture" attribute is tried, and only if it converts to a valid
        // picture.
        if (attributes.contains("WM/Picture") && !attributes["WM/Picture"].isEmpty()) {
            auto const picture = attributes["WM/Picture"].front().toPicture();
            if (picture.isValid())
                return Picture { picture.picture(), picture.mimeType().to8Bit() };
        }
    }
    return std::nullopt;
}

// Names the cached file after its content, so the same cover is written once.
std::string content_name(TagLib::ByteVector const& data, std::string const& mime)
{
    // A 64-bit xor-then-multiply hash over every byte; the same bytes always give the same name.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char byte : data) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ull;
    }
    char name[32];
    // The hash becomes 16 zero-padded lowercase hex digits.
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    // Only "image/png" gets ".png"; every other type is named ".jpg".
    return std::string(name) + (mime == "image/png" ? ".png" : ".jpg");
}

} // namespace

std::optional<std::filesystem::path> cached_cover_art(
    std::filesystem::path const& song, std::filesystem::path const& cache_folder)
{
    auto const picture = read_picture(song);
    // Empty or oversized pictures give no file.
    if (!picture || picture->data.isEmpty() || picture->data.size() > max_picture_size)
        return std::nullopt;
    auto const target = cache_folder / content_name(picture->data, picture->mime);
    std::error_code error;
    // A file with the same content name is reused without being written again.
    if (std::filesystem::exists(target, error))
        return target;
    // Errors in creating the folder are ignored here, since a failed write below still returns
    // none.
    std::filesystem::create_directories(cache_folder, error);
    if (!common::write_file_atomically(target, std::string_view(picture->data.data(), picture->data.size())))
        return std::nullopt;
    return target;
}

std::filesystem::path cover_cache_folder()
{
    // XDG_CACHE_HOME is used only when it is an absolute path.
    if (char const* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        return std::filesystem::path(cache) / "velmora" / "covers";
    char const* home = std::getenv("HOME");
    // With HOME unset or empty, the folder is /tmp/.cache/velmora/covers.
    return std::filesystem::path(home && *home ? home : "/tmp") / ".cache" / "velmora" / "covers";
}

} // namespace velmora::mpris
