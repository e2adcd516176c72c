// VlmrSkin.so: the skin package unpacker the player loads by file name each time it opens a
// skin package.
//
// A NOTE ON THREADS: both exports are called on the player's user-interface thread, one call
// at a time. GetSkinDir's text lives in the module and stays valid while the module is loaded.
//
//   int DeCompressSkin(char const* package_path)
//       Unpacks the package (a path in the active code page) into the module's skin folder,
//       replacing the previous skin's files. 1 when the skin was unpacked; 0 when the package
//       was refused or could not be read, in which case the previous skin stays and the reason
//       goes to the debug trace.
//   char const* GetSkinDir()
//       The skin folder, without a trailing separator, in the active code page.

#include "common/codepage.h"
#include "common/trace.h"
#include "modules/VlmrSkin/skin_archive.h"

#include <string>

namespace {

std::string& skin_folder_text()
{
    static std::string text;
    return text;
}

std::filesystem::path from_system_text(char const* text)
{
    using velmora::common::CodePage;
    if (velmora::common::active_code_page() == CodePage::Utf8)
        return text;
    return velmora::common::to_utf8(text);
}

} // namespace

extern "C" [[gnu::visibility("default")]] int DeCompressSkin(char const* package_path)
{
    if (!package_path || !*package_path) {
        velmora::common::trace("VlmrSkin: no skin package named\r\n");
        return 0;
    }
    auto unpacked
        = velmora::modules::unpack_package(from_system_text(package_path), velmora::modules::default_skin_folder());
    if (!unpacked) {
        velmora::common::trace("VlmrSkin: %s\r\n", unpacked.error().c_str());
        return 0;
    }
    return 1;
}

extern "C" [[gnu::visibility("default")]] char const* GetSkinDir()
{
    std::string folder = velmora::modules::default_skin_folder().string();
    skin_folder_text() = velmora::common::active_code_page() == velmora::common::CodePage::Utf8
        ? folder
        : velmora::common::from_utf8(folder);
    return skin_folder_text().c_str();
}
