#pragma once
// The lyric display control, TQS20.so (lyric_display_contract.h): one control made through
// TQSCreateControl and spoken to through TQSInvoke until the binding goes. Without the module
// or its exports no control is made, and every call answers TQSNoControl.

#include "player/binding/lyric_display_contract.h"
#include "player/binding/module_binding.h"

#include <cstdint>
#include <span>

namespace velmora::binding {

class LyricDisplayBinding final : public ModuleBinding {
public:
    static constexpr std::string_view system_name = "TQS20.ocx";

    ~LyricDisplayBinding() override;
    bool unload() override; // the control goes first

    // Makes the control, which raises its events through the handler. False without the module.
    bool create_control(TQSEventHandler, void* context);
    bool has_control() const { return m_control != nullptr; }

    std::int32_t invoke(
        std::int32_t dispatch_id, std::span<TQSValue const> arguments = {}, TQSValue* result = nullptr) const;
    std::int32_t put_property(std::int32_t property_id, TQSValue const& value) const;

private:
    void destroy_control();

    TQSControl* m_control { nullptr };
};

} // namespace velmora::binding
