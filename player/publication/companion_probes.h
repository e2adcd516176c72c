#pragma once
// Whether the companion programs of the installation run: the skin maker, and the companion
// program whose window class is "MarcatoneClass". Each of them holds a named mutex while it
// runs (a lock file of the system layer, which other processes see); a probe makes the mutex
// and, when another process already held it, the program runs. The probe lets go of it at
// once. The menus enable the skin maker's entry (5007) and check the companion's (5201) by them.

#include <string_view>

namespace velmora::publication {

inline constexpr std::string_view skin_maker_mutex = "Tavio_Skin_Maker";
inline constexpr std::string_view companion_mutex = "MarcatoneClass";

bool skin_maker_running();
bool companion_running();

// The probe itself, for any such name.
bool held_by_another_process(std::string_view mutex_name);

} // namespace velmora::publication
