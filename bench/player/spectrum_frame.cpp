// One spectrum frame of the shipped skin's main window, as the player draws it ten times a
// second: the bars worked out from 1,024 values, composed on the view's frame and copied to a
// surface as large as the window. Prints the time per frame, what that costs of one core at
// ten frames a second, and the heap allocations made per frame (goal: none).
//
//   bench_spectrum_frame [FRAMES]

#include "player/skin/skin_description.h"
#include "player/skin/skin_section_loader.h"
#include "player/skin/spectrum_view.h"

#include <QImage>
#include <QPainter>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<bool> g_counting { false };
std::atomic<long> g_allocations { 0 };

} // namespace

// Every heap allocation of the process passes here; those made while frames are drawn are counted.
void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

int main(int argc, char** argv)
{
    using namespace velmora;
    int const frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20'000;
    std::string const folder = std::string(VELMORA_SKINS_WORK_DIR) + "/벨모라_기본스킨";
    skin::SkinDescription description;
    if (auto loaded = description.load(folder); !loaded) {
        std::fprintf(stderr, "%s\n", loaded.error().c_str());
        return 1;
    }
    skin::SkinControlList controls;
    skin::SkinSectionLoader loader(skin::theme_none, {});
    std::string_view const vis[] = { "//Vis" };
    if (auto loaded = loader.load_sections(*description.find_section_file("MAIN"), controls, vis); !loaded) {
        std::fprintf(stderr, "%s\n", loaded.error().c_str());
        return 1;
    }
    skin::SpectrumView view;
    view.setup(controls, 1.0);
    if (!view.present()) {
        std::fprintf(stderr, "the skin has no spectrum\n");
        return 1;
    }

    // Values of a changing sound, one set per frame of a cycle.
    constexpr int cycle = 64;
    std::vector<std::array<float, skin::spectrum_value_count>> sounds(cycle);
    for (int frame = 0; frame < cycle; ++frame)
        for (std::size_t bin = 0; bin < skin::spectrum_value_count; ++bin)
            sounds[static_cast<std::size_t>(frame)][bin] = static_cast<float>(
                0.7 / (1.0 + bin) * (0.25 + 0.75 * std::abs(std::sin(std::log2(1.0 + bin) * 3.0 + frame * 0.3))));

    QImage window(420, 180, QImage::Format_RGB32);
    window.fill(Qt::white);
    QPainter painter(&window);
    platform::DrawingSurface surface(painter);
    for (int frame = 0; frame < cycle; ++frame) // warm-up
        view.draw_frame(surface, sounds[static_cast<std::size_t>(frame)], 420);

    g_counting = true;
    auto const start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame)
        view.draw_frame(surface, sounds[static_cast<std::size_t>(frame % cycle)], 420);
    auto const elapsed = std::chrono::steady_clock::now() - start;
    g_counting = false;

    double const microseconds = std::chrono::duration<double, std::micro>(elapsed).count() / frames;
    std::printf("spectrum frame of the main window (%d x %d, %zu bars), %d frames\n", view.frame().width(),
        view.frame().height(), view.bar_heights().size(), frames);
    std::printf("  %.2f us per frame: %.4f %% of one core at 10 frames a second\n", microseconds,
        microseconds * 10 / 1e6 * 100);
    std::printf("  %.2f heap allocations per frame (goal: 0)\n", static_cast<double>(g_allocations) / frames);
    return 0;
}
