/*
 * Converts text in the active code page to a QString by going through UTF-8.
 */
#include "platform/gui/code_page_text.h"

#include "common/codepage.h"

namespace velmora::platform {

QString to_qstring(std::string_view code_page_text)
{
    auto const utf8 = common::to_utf8(code_page_text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace velmora::platform
