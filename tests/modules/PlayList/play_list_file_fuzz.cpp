// Fuzz target for the play-list readers: any bytes are read without fault in both code pages,
// and whatever was read is written as M3U8 and as PLS and read back the same.

#include "common/codepage.h"
#include "modules/PlayList/model/play_list_file.h"
#include "tests/fuzz/require.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using velmora::common::CodePage;
using namespace velmora::playlist;
using velmora::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);
    velmora::common::set_active_code_page(size > 0 && data[0] % 2 ? CodePage::Cp949 : CodePage::Utf8);
    auto const read = parse_list(bytes, "/base/folder");
    if (!read)
        return 0;
    require(read->items.size() <= max_list_items);
    require(!read->current || *read->current < read->items.size());
    for (auto const format : { ListFormat::M3u8, ListFormat::Pls }) {
        auto const again = parse_list(format_list(read->items, format, read->current), "/elsewhere");
        require(again.has_value());
        require(again->items == read->items);
    }
    return 0;
}
