#pragma once
// The binding of a companion module: the module is loaded from the program directory by file
// name and each export is looked up by name at the moment it is called, nothing cached. A
// missing module or export gives the binding's neutral result, never a crash. Every binding
// is used on the main window's thread only.
//
// Each module has a subclass with one thin wrapper per export; LazyBinding makes and loads a
// binding on first use and never retries a failed load.

#include "platform/core/module.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::binding {

class ModuleBinding {
public:
    ModuleBinding() = default;
    virtual ~ModuleBinding() = default; // the module is unloaded with it
    ModuleBinding(ModuleBinding const&) = delete;
    ModuleBinding& operator=(ModuleBinding const&) = delete;

    // Loads the module file (a loaded one is unloaded first). False, with a trace line, when
    // the file is missing or is no module; the binding then answers its neutral results.
    virtual bool load(std::filesystem::path const&);
    // False when nothing was loaded.
    virtual bool unload();
    bool is_loaded() const { return m_module.is_loaded(); }

    // The file of a module named as the system names it, in the program directory:
    // "TQSPlayer.dll" -> "<program directory>/TQSPlayer.so".
    static std::filesystem::path module_path(std::string_view system_name);

protected:
    // The export, looked up now; null when the module or the export is missing. A missing
    // export is traced the first time it is asked for.
    void* find(char const* export_name) const;

    template<typename Function, typename Result, typename... Arguments>
    Result call(char const* export_name, Result missing, Arguments... arguments) const
    {
        auto* function = reinterpret_cast<Function*>(find(export_name));
        return function ? static_cast<Result>(function(arguments...)) : missing;
    }

    // For exports that answer nothing: false when the call could not be made.
    template<typename Function, typename... Arguments>
    bool call_void(char const* export_name, Arguments... arguments) const
    {
        auto* function = reinterpret_cast<Function*>(find(export_name));
        if (!function)
            return false;
        function(arguments...);
        return true;
    }

private:
    platform::Module m_module;
    std::string m_file_name;
    mutable std::set<std::string, std::less<>> m_traced_missing;
};

// A binding made on first use. Binding names its module with `system_name`.
template<typename Binding> class LazyBinding {
public:
    // The binding, made and loaded on the first call (extra arguments go to its load). A
    // failed load is not retried: the binding stays, without a module, with neutral results.
    template<typename... Arguments> Binding& ensure(Arguments&&... arguments)
    {
        if (!m_binding) {
            m_binding = std::make_unique<Binding>();
            m_binding->load(ModuleBinding::module_path(Binding::system_name), std::forward<Arguments>(arguments)...);
        }
        return *m_binding;
    }

    Binding* get() const { return m_binding.get(); } // null before the first ensure()
    void reset() { m_binding.reset(); } // unloads

private:
    std::unique_ptr<Binding> m_binding;
};

} // namespace velmora::binding
