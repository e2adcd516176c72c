/*
 * Imports a folder tree of lyric files. Lyric and audio files are grouped by folder and name
 * without extension. A group's first audio file supplies tags and a signature that override the
 * lyric files' own; without one, names come from the file name. Names and sources are converted to
 * UTF-8 and checked, and all kept songs go to the catalogue in one add_songs call.
 */
#include "tools/lyricsd/importer.h"

#include "common/codepage.h"
#include "player/service/song_signature.h"
#include "player/service/song_tags.h"
#include "signature/signature.h"
#include "tools/lyricsd/lyric_files.h"
#include "tools/lyricsd/text_checks.h"

#include <algorithm>
#include <array>
#include <map>

namespace velmora::lyricsd {
namespace {

// Extensions are compared ignoring case, so Song.MP3 counts as audio.
constexpr std::array audio_extensions { ".mp3", ".mp2", ".mp1", ".ogg", ".wav", ".aif", ".aiff", ".wma", ".flac" };

bool is_audio_file_name(std::filesystem::path const& path)
{
    std::string const extension = path.extension().string();
    return std::ranges::any_of(
        audio_extensions, [&](char const* known) { return common::equals_ignoring_case(extension, known); });
}

struct AudioFacts {
    service::SongTags tags;
    std::optional<std::string> signature;
};

AudioFacts audio_facts(std::filesystem::path const& path)
{
    return { service::read_song_tags(path), service::song_signature(path, &signature::get_tonesig3) };
}

// Files of one folder grouped by name without extension, so that lyrics find their audio.
using Groups = std::map<std::filesystem::path, std::vector<std::filesystem::path>>;

// Names taken from file names that are not UTF-8 are in the Korean code page, as old files are.
std::string as_utf8(std::string text)
{
    // Text that is_storable_text accepts is kept as it is; anything else is converted from Cp949.
    return is_storable_text(text) ? text : common::to_utf8(text, common::CodePage::Cp949);
}

void add(std::vector<NewSong>& songs, NewSong song, ImportReport& report, std::filesystem::path const& source)
{
    song.artist = as_utf8(std::move(song.artist));
    song.title = as_utf8(std::move(song.title));
    song.source = as_utf8(std::move(song.source));
    // The title is checked after conversion; a song without one is reported and skipped.
    if (song.title.empty()) {
        report.problems.push_back(source.string() + ": no title in the tags, the lyric text or the file name");
        return;
    }
    if (auto const problem = unstorable_song(song)) {
        report.problems.push_back(source.string() + ": " + *problem);
        return;
    }
    // Each kept song is counted once, under its form.
    ++(song.form == Form::WordTimed ? report.word_timed : report.line_timed);
    songs.push_back(std::move(song));
}

void import_group(std::vector<NewSong>& songs, std::vector<std::filesystem::path> const& files, ImportReport& report)
{
    // Only the first audio file in directory order is read, so Song.mp3 and Song.ogg beside one
    // lyric give a single set of facts.
    auto const audio = std::ranges::find_if(files, [](auto const& path) { return is_audio_file_name(path); });
    std::optional<AudioFacts> facts;
    if (audio != files.end())
        facts = audio_facts(*audio);
    for (auto const& path : files) {
        if (!is_lyric_file_name(path))
            continue;
        auto lyric = read_lyric_file(path);
        if (!lyric) {
            report.problems.push_back(lyric.error());
            continue;
        }
        NewSong song { lyric->artist, lyric->title, lyric->length_seconds, lyric->form, std::nullopt,
            std::move(lyric->text), path.string() };
        if (facts) {
            // Non-empty tag names win over the lyric file's names, and a tag length wins only when
            // it is positive. The signature comes from the audio even when it is empty.
            song.artist = facts->tags.artist.empty() ? song.artist : facts->tags.artist;
            song.title = facts->tags.title.empty() ? song.title : facts->tags.title;
            song.length_seconds = facts->tags.length_seconds > 0 ? facts->tags.length_seconds : song.length_seconds;
            song.signature = facts->signature;
        } else {
            service::SongTags const names = service::tags_from_file_name(path);
            // Without audio, names from the file name only fill what the lyric file left empty.
            if (song.artist.empty())
                song.artist = names.artist;
            if (song.title.empty())
                song.title = names.title;
        }
        add(songs, std::move(song), report, path);
    }
}

} // namespace

ImportReport import_folder(Catalogue& catalogue, std::filesystem::path const& folder)
{
    ImportReport report;
    std::error_code error;
    Groups groups;
    auto options = std::filesystem::directory_options::skip_permission_denied;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, options, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // The key is the parent folder joined with the stem. music/Song.mp3 and a lyric file
        // music/Song share the key music/Song, and the same name in another folder stays a
        // separate group.
        if (it->is_regular_file(error) && (is_lyric_file_name(it->path()) || is_audio_file_name(it->path())))
            groups[it->path().parent_path() / it->path().stem()].push_back(it->path());
    }
    // The walk stops at the first error, and then nothing is imported: the report carries only
    // that error.
    if (error) {
        report.problems.push_back(folder.string() + ": " + error.message());
        return report;
    }
    std::vector<NewSong> songs;
    for (auto const& [stem, files] : groups)
        import_group(songs, files, report);
    // One transaction: a failed import leaves the catalogue as it was.
    if (auto added = catalogue.add_songs(songs); !added) {
        report.problems.push_back("cannot store the import: " + added.error());
        // Nothing was stored, so both counts go back to zero while the problems found earlier
        // stay.
        report.word_timed = report.line_timed = 0;
    }
    return report;
}

} // namespace velmora::lyricsd
