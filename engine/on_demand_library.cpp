/*
 * Opens the listed shared libraries in order and stops at the first failure, marking the object as
 * not open. Symbols are looked up across the opened handles in that order. The destructor closes
 * whatever is still held, so keep(), which empties the list, leaves them loaded.
 */
#include "engine/on_demand_library.h"

#include "common/trace.h"

#include <dlfcn.h>

namespace velmora::engine {

OnDemandLibrary::OnDemandLibrary(std::initializer_list<char const*> sonames)
{
    for (char const* soname : sonames) {
        void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            char const* reason = dlerror();
            common::trace(
                "engine: %s cannot be loaded (%s)\r\n", soname, reason != nullptr ? reason : "no reason given");
            // Libraries opened before the failure stay in m_handles and are closed by the
            // destructor.
            m_open = false;
            return;
        }
        m_handles.push_back(handle);
    }
}

OnDemandLibrary::~OnDemandLibrary()
{
    for (void* handle : m_handles)
        dlclose(handle);
}

void* OnDemandLibrary::symbol(char const* name) const
{
    for (void* handle : m_handles) {
        // When several libraries export the name, the earliest in the list wins.
        if (void* address = dlsym(handle, name))
            return address;
    }
    common::trace("engine: no loaded library has %s\r\n", name);
    return nullptr;
}

} // namespace velmora::engine
