/*
 * Finds, prepares, writes and deletes timed lyrics in audio files. Reading collects the tag's
 * lyric fields and picks one by a fixed priority, then falls back to a binary trailer and then to
 * an .lrc sidecar. Writing turns the text into our stored form plus a line-level LRC companion,
 * then, inside the callback edit_file_safely runs on a copy, removes the old fields, adds the new
 * ones, saves, and reopens the copy to compare the fields. Deleting removes only the fields of one
 * timed form, plus the trailer for word-timed lyrics. Our own field counts only while the first
 * line-level LRC still matches what would be derived from it.
 */
#include "modules/lyrictag/lyric_storage.h"

#include "common/codepage.h"
#include "modules/lyrictag/safe_save.h"
#include "modules/lyrictag/tag_text.h"
#include "player/lyrics/binary_lyrics.h"
#include "player/lyrics/line_timed_text.h"
#include "player/lyrics/lrc.h"
#include "player/lyrics/lyric_limits.h"

#include <algorithm>
#include <cstdio>

namespace velmora::lyrictag {
namespace {

using Role = LyricField::Role;

std::string_view without_trailing_breaks(std::string_view text)
{
    // Trailing spaces and line feeds are dropped, after both texts pass through with_line_feeds,
    // so LRC texts that differ only in their final breaks compare equal.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    return text;
}

bool same_lrc(std::string_view a, std::string_view b)
{
    return without_trailing_breaks(with_line_feeds(a)) == without_trailing_breaks(with_line_feeds(b));
}

bool has_timed_line(std::vector<lyrics::LyricLine> const& lines)
{
    // An empty list gives false, as does a list in which no line reports has_text.
    return std::ranges::any_of(lines, &lyrics::LyricLine::has_text);
}

std::string line_lrc_of(std::string_view ours)
{
    // Uses the same conversions prepare_lyrics uses for each form, so the result can be compared
    // with the LRC that write stored beside our text.
    if (lyrics::is_word_timed_text(ours)) {
        lyrics::SyncDocument document;
        document.parse(ours);
        return lyrics::word_timed_to_line_lrc(document);
    }
    return lyrics::line_timed_to_lrc(lyrics::parse_line_timed_text(ours));
}

// Our text is taken when it reads and the first line-level LRC is still the one written
// beside it; without that LRC another program has removed or replaced the lyrics.
std::optional<FoundLyrics> take_ours(std::vector<LyricField> const& fields)
{
    // Only the first field of each role counts; any later copy of our text or of an LRC is ignored
    // here.
    auto ours = std::ranges::find(fields, Role::Ours, &LyricField::role);
    auto lrc = std::ranges::find(fields, Role::Lrc, &LyricField::role);
    // Any mismatch, including an LRC changed by another program, discards our text entirely, and
    // choose_lyrics moves on to the other fields.
    if (ours == fields.end() || lrc == fields.end() || !same_lrc(lrc->text, line_lrc_of(ours->text)))
        return std::nullopt;
    if (lyrics::is_word_timed_text(ours->text)) {
        lyrics::SyncDocument document;
        // Word-timed text must also parse and reduce to something non-empty. If it does not,
        // nothing is taken; it is not retried as line-timed.
        if (document.parse(ours->text) && !document.reduce().empty())
            return FoundLyrics { ours->text, TQSLyricsWordTimed };
    } else if (has_timed_line(lyrics::parse_line_timed_text(ours->text))) {
        return FoundLyrics { ours->text, TQSLyricsLineTimed };
    }
    return std::nullopt;
}

// A converted text may be longer than what it came from (an LRC word tag of 10 bytes becomes
// our 22): it is held to the same bound.
std::optional<FoundLyrics> converted(std::string text, bool word_level)
{
    // An empty result is refused as well, so a conversion that produced nothing lets the caller
    // try the next field.
    if (text.empty() || text.size() > lyrics::max_lyric_text)
        return std::nullopt;
    return FoundLyrics { std::move(text), word_level ? TQSLyricsWordTimed : TQSLyricsLineTimed };
}

std::optional<FoundLyrics> lyrics_of_text(std::string_view text)
{
    if (lyrics::is_word_timed_text(text))
        return FoundLyrics { std::string(text), TQSLyricsWordTimed };
    if (!lyrics::looks_like_lrc(text))
        return std::nullopt;
    auto document = lyrics::parse_lrc(text);
    return converted(lyrics::lrc_to_lyric_text(document), document.has_word_tags());
}

std::string decode_sidecar(std::string const& bytes)
{
    return common::from_utf8(common::text_file_to_utf8(bytes));
}

// A FIFO, a device or a socket: opening or reading it could wait for ever.
bool is_special_file(std::filesystem::path const& path)
{
    using std::filesystem::file_type;
    std::error_code error;
    // On error, status reports none or not_found, which counts as not special. A missing file
    // therefore passes here and fails later.
    auto const type = std::filesystem::status(path, error).type();
    return type == file_type::fifo || type == file_type::character || type == file_type::block
        || type == file_type::socket;
}

std::optional<std::string> read_small_file(std::filesystem::path const& path)
{
    std::error_code error;
    // A missing, irregular or oversized file gives nullopt. On failure file_size returns its
    // largest value, which also fails the size test.
    if (!std::filesystem::is_regular_file(path, error)
        || std::filesystem::file_size(path, error) > lyrics::max_lyric_text || error)
        return std::nullopt;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    // The buffer is sized to the limit and shrunk to what fread returned. A file that grew after
    // the size check is cut at max_lyric_text, and a read error keeps the bytes read so far.
    std::string bytes(lyrics::max_lyric_text, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

// The fields that hold lyrics of one form. Our text goes with the line-level LRC written
// beside it, which belongs to our text's form rather than its own.
std::vector<LyricField> fields_of_form(std::vector<LyricField> const& fields, TimedForm form)
{
    bool word_timed = form == TimedForm::WordTimed;
    auto ours = take_ours(fields);
    // companion is set only when take_ours accepted our text; otherwise the first LRC is judged by
    // its own word_level flag.
    auto companion = ours ? std::ranges::find(fields, Role::Lrc, &LyricField::role) : fields.end();
    std::vector<LyricField> chosen;
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        // Our field is classed by its own text, the companion LRC by the form of our text, and
        // every other field by word_level. For example, deleting LineTimed when our text is
        // word-timed keeps both our field and its companion, even though the companion's own
        // word_level is false.
        bool of_form = field->word_level == word_timed;
        if (field->role == Role::Ours)
            of_form = lyrics::is_word_timed_text(field->text) == word_timed;
        else if (field == companion)
            of_form = (ours->kind == TQSLyricsWordTimed) == word_timed;
        if (of_form)
            chosen.push_back(*field);
    }
    return chosen;
}

bool same_fields(std::vector<LyricField> const& a, std::vector<LyricField> const& b)
{
    // Handles are left out because they index into one open tag and mean nothing in the reopened
    // one.
    return std::ranges::equal(a, b, [](LyricField const& x, LyricField const& y) {
        return x.role == y.role && x.text == y.text && x.word_level == y.word_level;
    });
}

// Saves the tag into the copy, then reads the copy again: its lyric fields must be the ones the
// tag held, or the save lost something on its way to the disk.
std::expected<void, std::string> save_and_read_back(
    std::unique_ptr<LyricTag> tag, std::filesystem::path const& copy, AudioKind kind)
{
    // Taken from the edited tag in memory, so they are what the save is expected to put on disk.
    auto const held = tag->fields();
    if (auto saved = tag->save(); !saved)
        return saved;
    // The writable tag and its stream are released before the copy is opened again for reading.
    tag.reset();
    auto saved = LyricTag::open(copy, kind, false);
    if (!saved)
        return std::unexpected("the saved tag does not read: " + saved.error());
    if (!same_fields(held, (*saved)->fields()))
        return std::unexpected(std::string("the lyrics do not read back as they were written"));
    return {};
}

} // namespace

std::optional<FoundLyrics> choose_lyrics(std::vector<LyricField> const& fields)
{
    if (auto ours = take_ours(fields))
        return ours;
    auto first = [&](Role role, bool word_level) -> std::optional<FoundLyrics> {
        for (auto const& field : fields) {
            if (field.role != role || field.word_level != word_level)
                continue;
            // SYLT text was already converted when the field was read, so it only needs the
            // emptiness and size check. LRC text is parsed here.
            if (auto found = role == Role::Sylt ? converted(field.text, word_level) : lyrics_of_text(field.text))
                return found;
        }
        return std::nullopt;
    };
    // After our own text the order is word-level LRC, word-level SYLT, line-level SYLT, then
    // line-level LRC. Within each pair the first field that converts wins, and a field that fails
    // lets the next one be tried.
    for (auto [role, word_level] :
        { std::pair { Role::Lrc, true }, { Role::Sylt, true }, { Role::Sylt, false }, { Role::Lrc, false } }) {
        if (auto found = first(role, word_level))
            return found;
    }
    return std::nullopt;
}

std::optional<FoundLyrics> read_sidecar_lyrics(std::filesystem::path const& audio_file)
{
    // The lower-case extension is tried first. The first name that reads as a small regular file
    // is used even when it holds no lyrics, and the other name is then never tried.
    for (char const* extension : { ".lrc", ".LRC" }) {
        auto sidecar = audio_file;
        sidecar.replace_extension(extension);
        if (auto bytes = read_small_file(sidecar))
            return lyrics_of_text(decode_sidecar(std::move(*bytes)));
    }
    return std::nullopt;
}

std::optional<FoundLyrics> read_lyrics(std::filesystem::path const& path)
{
    // Checked before anything is opened, since opening or reading such a file could block.
    if (is_special_file(path))
        return std::nullopt;
    auto kind = audio_kind(path);
    // An unknown kind skips the tag but still tries the trailer and the sidecar. A tag that opens
    // but yields no usable field falls through the same way.
    if (kind != AudioKind::Unknown) {
        if (auto tag = LyricTag::open(path, kind, false)) {
            if (auto found = choose_lyrics((*tag)->fields()))
                return found;
        }
    }
    if (auto text = lyrics::read_binary_lyrics_text(path); !text.empty())
        return FoundLyrics { std::move(text), TQSLyricsBinary };
    return read_sidecar_lyrics(path);
}

std::expected<PreparedLyrics, std::string> prepare_lyrics(std::string_view text, TimedForm form)
{
    // The size is checked before parsing, so an oversized text never reaches the parsers.
    if (text.size() > lyrics::max_lyric_text)
        return std::unexpected("a lyric of " + std::to_string(text.size()) + " bytes is larger than any real one");
    PreparedLyrics prepared;
    prepared.form.ours = text;
    if (form == TimedForm::WordTimed) {
        // A word-timed request needs text in the word-timed form that also parses and reduces to
        // something; prepared.words keeps the parsed document for SYLT and similar fields.
        if (!lyrics::is_word_timed_text(text) || !prepared.words.parse(text) || prepared.words.reduce().empty())
            return std::unexpected(std::string("the text holds no word-timed lyrics"));
        prepared.form.line_lrc = lyrics::word_timed_to_line_lrc(prepared.words);
        prepared.form.enhanced_lrc = lyrics::word_timed_to_enhanced_lrc(prepared.words);
    } else {
        auto lines = lyrics::parse_line_timed_text(text);
        // A line-timed request refuses word-timed text, so each form is stored only when it is
        // asked for.
        if (lyrics::is_word_timed_text(text) || !has_timed_line(lines))
            return std::unexpected(std::string("the text holds no line-timed lyrics"));
        prepared.form.line_lrc = lyrics::line_timed_to_lrc(lines);
    }
    return prepared;
}

std::expected<void, std::string> write_lyrics(std::filesystem::path const& path, std::string_view text, TimedForm form)
{
    auto kind = audio_kind(path);
    if (kind == AudioKind::Unknown)
        return std::unexpected(path.string() + ": not a kind of audio file whose tags can hold lyrics");
    auto prepared = prepare_lyrics(text, form);
    if (!prepared)
        return std::unexpected(prepared.error());
    // The pointer is set only after prepared has reached its final place. A pointer taken inside
    // prepare_lyrics would refer to the local object that was moved into the returned value.
    if (form == TimedForm::WordTimed)
        prepared->form.words = &prepared->words;
    return edit_file_safely(path, kind, [&](std::filesystem::path const& copy) -> std::expected<void, std::string> {
        auto tag = LyricTag::open(copy, kind, true);
        if (!tag)
            return std::unexpected(tag.error());
        // Every lyric field that fields() reports is removed, whatever its form, so writing
        // replaces lyrics of both forms.
        for (auto const& field : (*tag)->fields())
            (*tag)->remove(field);
        (*tag)->add(prepared->form);
        return save_and_read_back(std::move(*tag), copy, kind);
    });
}

std::expected<bool, std::string> delete_lyrics(std::filesystem::path const& path, TimedForm form)
{
    auto kind = audio_kind(path);
    if (kind == AudioKind::Unknown)
        return std::unexpected(path.string() + ": not a kind of audio file whose tags can hold lyrics");
    // Unlike write_lyrics, this opens the original directly to inspect it, so special files are
    // refused first.
    if (is_special_file(path))
        return std::unexpected(path.string() + ": not a regular file");
    auto tag = LyricTag::open(path, kind, false);
    if (!tag)
        return std::unexpected(tag.error());

    // Both checks are made on the original, so a file with nothing of this form is left untouched
    // and false is returned.
    bool const in_tag = !fields_of_form((*tag)->fields(), form).empty();
    // The binary trailer holds word-timed lyrics too; left behind, it would be read again.
    bool const trailer = form == TimedForm::WordTimed && has_lyric_trailer(path);
    if (!in_tag && !trailer)
        return false;
    tag->reset(); // the file is edited through a copy
    auto edited = edit_file_safely(
        path, kind,
        [&](std::filesystem::path const& copy) -> std::expected<void, std::string> {
            // With only a trailer to remove, the copy's tag stays as it is and the trailer goes
            // through TrailerHandling::Remove.
            if (!in_tag)
                return {};
            auto copy_tag = LyricTag::open(copy, kind, true);
            if (!copy_tag)
                return std::unexpected(copy_tag.error());
            // Fields are listed again on the copy, since handles belong to the tag that produced
            // them.
            for (auto const& field : fields_of_form((*copy_tag)->fields(), form))
                (*copy_tag)->remove(field);
            return save_and_read_back(std::move(*copy_tag), copy, kind);
        },
        trailer ? TrailerHandling::Remove : TrailerHandling::Keep);
    if (!edited)
        return std::unexpected(edited.error());
    // True means something of this form was removed.
    return true;
}

} // namespace velmora::lyrictag
