/*
 * Reads and writes the four font records, each through a Layout that names its section and keys.
 * read_record and write_record walk a Layout's slots in the same order, so a colour's place in
 * FontRecord::colours is the place of its key in the Layout, and an empty key leaves that slot out
 * of the file. The defaults come from numbered language texts, parsed by number_text.
 * write_changed_font_records compares each record with the one read before, so sections that were
 * not changed, such as those the skin writes, keep their contents.
 */
#include "player/settings/font_records.h"

#include <charconv>

namespace velmora::settings {

namespace {

struct Layout {
    std::string_view section;
    std::string_view face;
    std::string_view height;
    std::string_view weight; // empty: the record has none
    // The desktop record names four colour keys, so its fifth slot is never read or written; the
    // lyrics record uses only the first.
    std::array<std::string_view, 5> colours; // empty: unused
};

constexpr Layout play_list_layout { "LIST_FONT", "font", "height", "weight",
    { "normal", "select", "play", "back", "selback" } };
constexpr Layout lyrics_layout { "TEXT_INFO", "font", "height", "weight", { "normal" } };
constexpr Layout mini_lyric_layout { "TRAY_LYRIC", "font", "height", "weight",
    { "normal", "over", "down", "press", "shadow" } };
constexpr Layout desktop_lyric_layout { "DESK_LYRICS_INFO", "fontname", "height", "",
    { "backback", "backline", "foreback", "foreline" } };
constexpr std::string_view mini_lyric_next_section = "TRAY_LYRIC_NEXT";

// Language texts that carry default styles.
enum DefaultText : int {
    DesktopFace = 206,
    DesktopBackFill = 207,
    DesktopBackLine = 208,
    DesktopForeFill = 209,
    DesktopForeLine = 210,
    DesktopHeight = 211,
    ListFace = 212,
    ListHeight = 213,
};

// from_chars takes the leading digits, with an optional minus sign, so "20pt" gives 20. Text with
// no leading number, or a number too large for long long, gives the fallback.
int number_text(common::LanguageTable const& texts, int index, int fallback)
{
    auto const text = texts.text(index);
    long long value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc {} && end != text.data() ? static_cast<int>(value) : fallback;
}

FontRecord read_record(common::ProfileFile const& info, Layout const& layout, FontRecord const& defaults)
{
    FontRecord record;
    record.face = info.read_string(layout.section, layout.face, defaults.face);
    record.height = info.read_int(layout.section, layout.height, defaults.height);
    // The desktop record has no weight key, so its weight is always the default, 400.
    record.weight
        = layout.weight.empty() ? defaults.weight : info.read_int(layout.section, layout.weight, defaults.weight);
    for (std::size_t index = 0; index < layout.colours.size(); ++index)
        if (!layout.colours[index].empty())
            record.colours[index] = static_cast<std::uint32_t>(
                info.read_int(layout.section, layout.colours[index], static_cast<int>(defaults.colours[index])));
    return record;
}

void write_record(FontRecord const& record, Layout const& layout, std::string_view section, common::ProfileFile& info,
    int height_change = 0)
{
    info.write_string(section, layout.face, record.face);
    // height_change is non-zero only for "TRAY_LYRIC_NEXT".
    info.write_int(section, layout.height, record.height + height_change);
    if (!layout.weight.empty())
        info.write_int(section, layout.weight, record.weight);
    for (std::size_t index = 0; index < layout.colours.size(); ++index)
        if (!layout.colours[index].empty())
            info.write_int(section, layout.colours[index], static_cast<int>(record.colours[index]));
}

} // namespace

FontRecords read_font_records(common::ProfileFile const& info, common::LanguageTable const& texts)
{
    FontRecord const plain { "", 8, 400, {} };
    FontRecord const list_defaults { texts.text(ListFace), number_text(texts, ListHeight, 12), 400,
        { skin_colour, skin_colour, skin_colour, skin_colour, skin_colour } };
    FontRecord const desktop_defaults { texts.text(DesktopFace), number_text(texts, DesktopHeight, 20), 400,
        { static_cast<std::uint32_t>(number_text(texts, DesktopBackFill, 0)),
            static_cast<std::uint32_t>(number_text(texts, DesktopBackLine, 0)),
            static_cast<std::uint32_t>(number_text(texts, DesktopForeFill, 0)),
            static_cast<std::uint32_t>(number_text(texts, DesktopForeLine, 0)), 0 } };
    return {
        .play_list_chosen = info.find(play_list_layout.section, play_list_layout.face).has_value(),
        .play_list = read_record(info, play_list_layout, list_defaults),
        .lyrics = read_record(info, lyrics_layout, plain),
        .mini_lyric = read_record(info, mini_lyric_layout, plain),
        .desktop_lyric = read_record(info, desktop_lyric_layout, desktop_defaults),
    };
}

void write_changed_font_records(FontRecords const& now, FontRecords const& before, common::ProfileFile& info)
{
    if (now.play_list != before.play_list)
        write_record(now.play_list, play_list_layout, play_list_layout.section, info);
    if (now.lyrics != before.lyrics)
        write_record(now.lyrics, lyrics_layout, lyrics_layout.section, info);
    // For example, a mini lyric of height 12 writes "TRAY_LYRIC_NEXT" at height 10, with only the
    // first colour stored under "normal".
    if (now.mini_lyric != before.mini_lyric) {
        write_record(now.mini_lyric, mini_lyric_layout, mini_lyric_layout.section, info);
        // The next line keeps the current line's face, weight and colour, two units smaller.
        Layout const next { mini_lyric_next_section, "font", "height", "weight", { "normal" } };
        write_record(now.mini_lyric, next, next.section, info, -2);
    }
    if (now.desktop_lyric != before.desktop_lyric)
        write_record(now.desktop_lyric, desktop_lyric_layout, desktop_lyric_layout.section, info);
}

} // namespace velmora::settings
