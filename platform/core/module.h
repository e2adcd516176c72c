#pragma once
// Shared modules loaded by file name, with exports looked up by name at every call.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::platform {

class Module {
public:
    // dlopen(RTLD_NOW | RTLD_LOCAL). The error says why ("... not found", "not a shared library: ...").
    static std::expected<Module, std::string> load(std::filesystem::path const& path);

    Module() = default;
    Module(Module&&) noexcept;
    Module& operator=(Module&&) noexcept;
    Module(Module const&) = delete;
    Module& operator=(Module const&) = delete;
    ~Module(); // unloads

    bool is_loaded() const { return m_handle != nullptr; }
    void* symbol(char const* export_name) const; // null when absent or not loaded

    template<typename Function> Function* function(char const* export_name) const
    {
        return reinterpret_cast<Function*>(symbol(export_name));
    }

    bool unload();

private:
    explicit Module(void* handle)
        : m_handle(handle)
    { }
    void* m_handle { nullptr };
};

// Maps a module name as the system's protocols spell it to the file in our program directory:
// "TQSPlayer.dll" -> "TQSPlayer.so", "TQS20.ocx" -> "TQS20.so", "PlugIns\PlayList.ui" -> "PlugIns/PlayList.ui",
// "Refitter.exe" -> "Refitter". Other names only have their separators turned into "/".
std::string module_file_name(std::string_view system_name);

} // namespace velmora::platform
