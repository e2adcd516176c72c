/*
 * Adapts the engine binding to the controller's engine port. Every port call goes through
 * engine(), which makes, loads and initialises the binding on first use; release() drops it, so
 * the next call starts over. The raw pointer whose address panels receive mirrors the owned
 * binding and is null whenever there is none.
 */
#include "player/controller/bound_engine.h"

namespace velmora::controller {

BoundEngine::BoundEngine(
    platform::WindowHandle window, settings::Settings const& settings, std::filesystem::path module)
    : m_window(window)
    , m_settings(settings)
    , m_module(std::move(module))
{ }

BoundEngine::~BoundEngine()
{
    release();
}

binding::EngineBinding& BoundEngine::engine()
{
    if (!m_engine) {
        m_engine = std::make_unique<binding::EngineBinding>();
        m_engine->load(m_module);
        // The buffer length is read from the settings only here, so a later change takes effect
        // only after release() and a new binding.
        m_engine->initialize(m_window, binding::engine_maximum_volume, m_settings.buffer_ms,
            binding::engine_reserved_argument, binding::engine_device_flags);
        // The pointer is set only after initialise, so a panel reading through the host block's
        // address sees null until the engine has been initialised.
        m_engine_pointer = m_engine.get();
    }
    return *m_engine;
}

void BoundEngine::release()
{
    // The pointer is nulled before the binding is destroyed, so the address the panels hold never
    // leads to a freed binding.
    m_engine_pointer = nullptr;
    m_engine.reset();
}

// The player passes no pan and no stream flags.
int BoundEngine::play(char const* path, int volume)
{
    return engine().play(path, volume, 0, 0);
}

int BoundEngine::play_url(char* url, int volume)
{
    return engine().play_url(url, volume, 0, 0);
}

int BoundEngine::pause()
{
    return engine().pause();
}

int BoundEngine::stop()
{
    return engine().stop();
}

int BoundEngine::seek_to_position(int milliseconds)
{
    return engine().seek_to_position(milliseconds);
}

int BoundEngine::get_current_play_state()
{
    return engine().get_current_play_state();
}

int BoundEngine::get_current_play_time()
{
    return engine().get_current_play_time();
}

int BoundEngine::get_total_play_time()
{
    return engine().get_total_play_time();
}

int BoundEngine::get_sample_rate()
{
    return engine().get_sample_rate();
}

int BoundEngine::get_bitrate()
{
    return engine().get_bitrate();
}

int BoundEngine::set_volume(int volume)
{
    return engine().set_volume(volume);
}

int BoundEngine::set_equalizer_value(int* sliders, int preamp_slider)
{
    return engine().set_equalizer_value(sliders, preamp_slider);
}

int BoundEngine::enable_equalizer(int flag)
{
    return engine().enable_equalizer(flag);
}

int BoundEngine::get_stereo()
{
    return engine().get_stereo();
}

int BoundEngine::get_spectrum_data_1024(float* magnitudes)
{
    return engine().get_spectrum_data_1024(magnitudes);
}

} // namespace velmora::controller
