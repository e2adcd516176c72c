#pragma once
// What the player and the installation module (AppBinder.so) share: the record of one file
// type the player asks the module to associate with it.
//
// The module's exports, in the order the player calls them at the end of its start-up:
//   int Initialize(uintptr_t root, char const* key, char const* value_name, char const* prefix,
//                  char const* program_path, char const* icon_path)
//   int AddItem(FileAssociationItem*)            once per file type
//   int RequestDefaults(int)                     1: make the player the default for the types
//                                                 now (the user asked, "velmora --associate")
//   int CreateEachTavioKey()                     the desktop entry and icons, where missing
//   int ChangeRegAll()                           the user's default applications, on request only
//   int IsInstalled()                            0 when something was written: the desktop's
//                                                 caches are refreshed

#include <cstdint>

namespace velmora::binding {

extern "C" {

struct FileAssociationItem {
    void const* operations; // the item's operation table; unused by our module
    char extension[12]; // "mp3": zero-filled, at most 11 characters
    std::int32_t enabled; // 1
    std::int32_t icon; // the icon index of the type
};
}

} // namespace velmora::binding
