#pragma once
// Texts of the system layer are in the active code page; Qt's are Unicode.

#include <QString>
#include <string_view>

namespace velmora::platform {

QString to_qstring(std::string_view code_page_text);

} // namespace velmora::platform
