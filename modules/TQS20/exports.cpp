// TQS20.so: the lyric display control's three exports (player/binding/lyric_display_contract.h).

#include "modules/TQS20/dispatch.h"
#include "modules/TQS20/lyric_display.h"
#include "modules/lyrictag/module_export.h"

// Owns the LyricDisplay that the handle stands for; the handler and context go straight into it
// for its play-time requests.
struct TQSControl {
    TQSControl(TQSEventHandler handler, void* context)
        : display(handler, context)
    { }
    velmora::lyricdisplay::LyricDisplay display;
};

VELMORA_MODULE_EXPORT TQSControl* TQSCreateControl(TQSEventHandler handler, void* context)
{
    return new TQSControl(handler, context);
}

VELMORA_MODULE_EXPORT std::int32_t TQSInvoke(TQSControl* control, std::int32_t dispatch_id, std::int32_t flags,
    TQSValue const* arguments, std::int32_t count, TQSValue* result)
{
    // A null handle answers TQSNoControl before any argument is looked at.
    if (!control)
        return TQSNoControl;
    return velmora::lyricdisplay::dispatch(control->display, dispatch_id, flags, arguments, count, result);
}

VELMORA_MODULE_EXPORT void TQSDestroyControl(TQSControl* control)
{
    delete control;
}
