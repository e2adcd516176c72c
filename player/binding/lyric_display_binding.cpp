/*
 * Owns at most one lyric control from the module: create_control replaces any earlier control, and
 * destroy_control runs before unloading and in the destructor so that TQSDestroyControl is reached
 * while the module is still loaded. invoke and put_property both go through TQSInvoke, differing
 * only in the flag and argument count.
 */
#include "player/binding/lyric_display_binding.h"

namespace velmora::binding {

using CreateControl = TQSControl*(TQSEventHandler, void*);
using Invoke = std::int32_t(TQSControl*, std::int32_t, std::int32_t, TQSValue const*, std::int32_t, TQSValue*);
using DestroyControl = void(TQSControl*);

LyricDisplayBinding::~LyricDisplayBinding()
{
    // This runs before the base destructor, so the control is destroyed while its module can still
    // be called.
    destroy_control();
}

bool LyricDisplayBinding::unload()
{
    // The control is destroyed first because TQSDestroyControl lives in the module being unloaded.
    destroy_control();
    return ModuleBinding::unload();
}

void LyricDisplayBinding::destroy_control()
{
    if (!m_control)
        return;
    call_void<DestroyControl>("TQSDestroyControl", m_control);
    // Clearing the pointer makes a repeated destroy, or a later unload, a no-op.
    m_control = nullptr;
}

bool LyricDisplayBinding::create_control(TQSEventHandler handler, void* context)
{
    // Any existing control is destroyed first, so the binding never holds two.
    destroy_control();
    m_control = call<CreateControl, TQSControl*>("TQSCreateControl", nullptr, handler, context);
    return m_control != nullptr;
}

std::int32_t LyricDisplayBinding::invoke(
    std::int32_t dispatch_id, std::span<TQSValue const> arguments, TQSValue* result) const
{
    // Without a control nothing is called, and the answer matches the control's own code for a
    // null control.
    if (!m_control)
        return TQSNoControl;
    return call<Invoke, std::int32_t>("TQSInvoke", TQSNoControl, m_control, dispatch_id,
        std::int32_t { TQSInvokeMethod }, arguments.data(), static_cast<std::int32_t>(arguments.size()), result);
}

std::int32_t LyricDisplayBinding::put_property(std::int32_t property_id, TQSValue const& value) const
{
    if (!m_control)
        return TQSNoControl;
    // A property put passes one argument by address and asks for no result; the contract reads the
    // value only during the call.
    return call<Invoke, std::int32_t>("TQSInvoke", TQSNoControl, m_control, property_id,
        std::int32_t { TQSInvokePropertyPut }, &value, std::int32_t { 1 }, static_cast<TQSValue*>(nullptr));
}

} // namespace velmora::binding
