/*
 * Converts between a timed lyric document and SYLT entries in both directions. sylt_entries
 * flattens the document's lines into one entry per shown word, and opens each line after the first
 * with "\n". sylt_to_lyric_text goes the other way: it sorts the entries by time and splits lines
 * at leading or trailing line breaks. It then builds an LRC document and returns its text form,
 * together with whether any line held more than one word.
 */
#include "modules/lyrictag/sylt.h"

#include "player/lyrics/lrc.h"

#include <algorithm>

namespace velmora::lyrictag {

std::vector<SyltEntry> sylt_entries(lyrics::SyncDocument const& document)
{
    std::vector<SyltEntry> entries;
    for (auto const& line : document.lines()) {
        std::size_t first_of_line = entries.size();
        std::string leading;
        for (auto const& segment : line.segments) {
            if (!segment.continues)
                continue; // not shown, so not for other players either
            // Spaces join the line's previous entry; before the line's first word they are held in
            // leading and prefix that word. For example, " ", "la", " ", "di" become " la " and
            // "di". Spaces with no word after them in the line are dropped.
            if (segment.is_space()) {
                if (entries.size() > first_of_line)
                    entries.back().text += segment.text;
                else
                    leading += segment.text;
                continue;
            }
            leading += segment.text;
            entries.push_back({ segment.begin, std::move(leading) });
            leading.clear();
        }
        // A line with no shown words adds no entry and so no "\n", which means it vanishes rather
        // than becoming an empty line.
        if (entries.size() > first_of_line && first_of_line > 0) {
            std::string opened = "\n";
            opened += entries[first_of_line].text;
            entries[first_of_line].text = std::move(opened);
        }
    }
    return entries;
}

SyltLyrics sylt_to_lyric_text(std::vector<SyltEntry> entries, std::string const& title, std::string const& artist)
{
    // A stable sort keeps entries with equal times in the order they were given.
    std::ranges::stable_sort(entries, {}, &SyltEntry::time);
    lyrics::LrcDocument document { .title = title, .artist = artist };
    // Starts true so the first entry always opens a line, which guarantees that
    // document.lines.back() exists when the first word is added.
    bool line_ended = true;
    for (auto& entry : entries) {
        std::string_view text = entry.text;
        bool opens_line = line_ended || text.starts_with('\n') || text.starts_with('\r');
        while (!text.empty() && (text.front() == '\n' || text.front() == '\r'))
            text.remove_prefix(1);
        // A trailing break makes the next entry open a line. The loops strip runs of "\r" and
        // "\n", so "\r\n" goes as one.
        line_ended = !text.empty() && (text.back() == '\n' || text.back() == '\r');
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.remove_suffix(1);
        if (opens_line)
            document.lines.push_back({ .time = entry.time });
        document.lines.back().words.push_back({ .time = entry.time, .text = std::string(text) });
    }

    // For example, "a\n" at 0 and "b" at 500 give two one-word lines, so the result is line-timed
    // and the word lists are cleared.
    bool word_level = std::ranges::any_of(document.lines, [](auto const& line) { return line.words.size() > 1; });
    for (auto& line : document.lines) {
        line.text.clear();
        for (auto const& word : line.words)
            line.text += word.text;
        if (!word_level)
            line.words.clear();
    }
    return { lyrics::lrc_to_lyric_text(document), word_level };
}

} // namespace velmora::lyrictag
