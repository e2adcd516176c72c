#pragma once
// The player's registry key, HKEY_CURRENT_USER\SoftWare\Lumenfold\Velmora, kept as string
// values in a profile file ("registry.ini", section "Velmora") in the config directory.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::common {

class RegistryStore {
public:
    // The store in config_directory(); tests pass their own file.
    RegistryStore();
    explicit RegistryStore(std::filesystem::path file);

    std::optional<std::string> read(std::string_view value_name) const;
    std::string read(std::string_view value_name, std::string_view fallback) const;
    bool write(std::string_view value_name, std::string_view value);
    bool remove(std::string_view value_name);

    // Imports a ".reg" text (as an update's "initReg.reg" carries): string values under the
    // player's key are written; other keys and value kinds are ignored. Returns values written.
    int import_reg_file(std::filesystem::path const& reg_file);

    std::filesystem::path const& file() const { return m_file; }

private:
    std::filesystem::path m_file;
};

} // namespace velmora::common
