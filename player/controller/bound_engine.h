#pragma once
// The engine port over TQSPlayer.so: the binding is made, loaded from the program directory
// and initialised on the main window the first time the controller needs the engine, with the
// buffer length the settings name at that moment. Panels reach the same binding through the
// address the panel host block keeps.

#include "player/binding/engine_binding.h"
#include "player/controller/player_ports.h"
#include "player/settings/settings.h"

#include <filesystem>
#include <memory>

namespace velmora::controller {

class BoundEngine final : public EnginePort {
public:
    // module: where TQSPlayer.so is; by default the program directory's.
    BoundEngine(platform::WindowHandle window, settings::Settings const& settings,
        std::filesystem::path module = binding::ModuleBinding::module_path(binding::EngineBinding::system_name));
    ~BoundEngine() override;
    BoundEngine(BoundEngine const&) = delete;
    BoundEngine& operator=(BoundEngine const&) = delete;

    // True once the engine has been made (whether or not its module loaded).
    bool bound() const { return m_engine != nullptr; }
    // The address panels reach the engine through: null until the engine is made.
    binding::EngineBinding** binding_address() { return &m_engine_pointer; }
    // Releases and unloads the engine (shutdown); a later call binds it again.
    void release();

    int play(char const* path, int volume) override;
    int play_url(char* url, int volume) override;
    int pause() override;
    int stop() override;
    int seek_to_position(int milliseconds) override;
    int get_current_play_state() override;
    int get_current_play_time() override;
    int get_total_play_time() override;
    int get_sample_rate() override;
    int get_bitrate() override;
    int set_volume(int volume) override;
    int set_equalizer_value(int* sliders, int preamp_slider) override;
    int enable_equalizer(int flag) override;
    int get_stereo() override;
    int get_spectrum_data_1024(float* magnitudes) override;

private:
    binding::EngineBinding& engine();

    platform::WindowHandle m_window;
    settings::Settings const& m_settings;
    std::filesystem::path m_module;
    std::unique_ptr<binding::EngineBinding> m_engine;
    binding::EngineBinding* m_engine_pointer { nullptr };
};

} // namespace velmora::controller
