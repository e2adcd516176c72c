// Fuzz target for the two lyric text forms: any bytes, in either code page, parse without
// fault, and everything made from them keeps its bounds.

#include "common/codepage.h"
#include "player/lyrics/line_timed_text.h"
#include "player/lyrics/published_block.h"
#include "player/lyrics/sync_document.h"
#include "tests/fuzz/require.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace velmora::lyrics;

namespace {

using velmora::fuzz::require;

// Word-timed text goes through SyncDocument, and each product is checked against its bound,
// including a -700 offset; the reduced text is then fed to the line-timed parser too. Other text
// is parsed as line-timed, written with the most negative offset, and packed into a published
// frame that must fit its capacity and read back.
void exercise(std::string_view text)
{
    if (is_word_timed_text(text)) {
        SyncDocument document;
        document.parse(text);
        require(document.lines().size() <= SyncDocument::max_lines);
        for (auto const& line : document.lines())
            require(line.text.size() <= SyncLine::max_text);
        std::string reduced = document.reduce();
        require(reduced.size() <= SyncDocument::max_reduced_text);
        require(document.text().size() <= max_text_output);
        require(document.text(-700).size() <= max_text_output);
        parse_line_timed_text(reduced);
        return;
    }
    auto lines = parse_line_timed_text(text);
    require(write_line_timed_text(lines).size() <= max_text_output);
    require(write_line_timed_text(lines, INT32_MIN).size() <= max_text_output);
    auto frame = build_published_frame(text, PublishedKey { 255, 255, 255 });
    require(frame.size() <= published_data_capacity);
    require(read_published_frame(frame).has_value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    // Each input runs under both code pages; UTF-8 is set again at the start of the next run.
    for (auto code_page : { velmora::common::CodePage::Utf8, velmora::common::CodePage::Cp949 }) {
        velmora::common::set_active_code_page(code_page);
        exercise(text);
    }
    return 0;
}
