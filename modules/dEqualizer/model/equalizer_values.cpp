/*
 * Converts the equalizer between gains in dB and slider positions (slider = 12 − dB, held in
 * 0..24), between values and their comma text, and into band labels. It also builds the built-in
 * presets once. parse_values reads what values_text writes and accepts damaged text: missing or
 * non-numeric fields read flat, out-of-range numbers are clamped, and any text after the eleventh
 * field is handed back to the caller.
 */
#include "modules/dEqualizer/model/equalizer_values.h"

#include <charconv>
#include <cmath>

namespace velmora::equalizer {

int slider_for_db(double db)
{
    // NaN and infinities read as flat rather than going through llround.
    if (!std::isfinite(db))
        return slider_flat;
    // Examples: +5 dB gives 7, −3 dB gives 15, and +20 dB gives −8, which clamps to 0.
    return clamp_slider(std::llround(slider_flat - db));
}

double db_of(int slider)
{
    // The inverse of slider_for_db, after clamping: slider 0 gives +12 dB and slider 24 gives −12
    // dB.
    return slider_flat - clamp_slider(slider);
}

std::string values_text(EqualizerValues const& values)
{
    // A comma follows each band, and the pre-amplifier ends the text with no trailing comma.
    std::string text;
    for (int band : values.bands)
        text += std::to_string(band) + ",";
    return text + std::to_string(values.preamp);
}

namespace {

// One comma-separated field: its value, flat when it is no number.
int field_value(std::string_view field)
{
    // from_chars does not skip blanks, so they are removed first. Trailing text after the digits
    // is ignored, so "5x" reads 5, while "+5" is not accepted by from_chars and reads flat.
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
        field.remove_prefix(1);
    long long value = 0;
    auto const [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // A number too large for long long still clamps by its sign: negative gives 0, anything else
    // gives 24.
    if (error == std::errc::result_out_of_range)
        return field.starts_with('-') ? slider_min : slider_max;
    if (error != std::errc {} || end == field.data())
        return slider_flat;
    return clamp_slider(value);
}

} // namespace

EqualizerValues parse_values(std::string_view text, std::string_view* rest)
{
    EqualizerValues values;
    // Fields 0..9 are the bands and field 10 is the pre-amplifier. Once the commas run out, the
    // remaining fields are empty and read flat; for example, "3,4" gives bands 3 and 4 and
    // everything else 12.
    for (int field = 0; field <= band_count; ++field) {
        auto const comma = text.find(',');
        std::string_view const part = text.substr(0, comma);
        int& target = field < band_count ? values.bands[static_cast<std::size_t>(field)] : values.preamp;
        target = part.empty() ? slider_flat : field_value(part);
        // Only eleven commas are used up, so a preset name that itself holds commas stays whole in
        // rest.
        text = comma == std::string_view::npos ? std::string_view {} : text.substr(comma + 1);
    }
    if (rest)
        *rest = text;
    return values;
}

std::vector<Preset> const& built_in_presets()
{
    struct Gains {
        char const* name;
        std::array<double, band_count> bands;
        double preamp;
    };
    // Gains in dB; strong boosts take the pre-amplifier down so the loudest parts keep clear
    // of clipping.
    static constexpr Gains gains[] = {
        { "Flat", { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 0 },
        { "Rock", { 5, 4, 3, -1, -2, -1, 2, 4, 5, 5 }, -3 },
        { "Pop", { -1, 1, 3, 4, 4, 2, 0, -1, -1, -1 }, -2 },
        { "Jazz", { 3, 2, 1, 2, -1, -1, 0, 1, 2, 3 }, -1 },
        { "Classical", { 4, 3, 2, 1, -1, -1, 0, 2, 3, 4 }, -2 },
        { "Dance", { 6, 5, 3, 0, 0, -2, -2, -1, 3, 4 }, -4 },
        { "Bass boost", { 7, 6, 4, 2, 0, 0, 0, 0, 0, 0 }, -5 },
        { "Treble boost", { 0, 0, 0, 0, 0, 1, 3, 5, 6, 7 }, -5 },
        { "Vocal", { -2, -2, -1, 2, 4, 4, 3, 1, 0, -1 }, -2 },
        { "Loudness", { 5, 4, 1, 0, -1, 0, 1, 3, 4, 4 }, -3 },
    };
    // Built on the first call and kept for the life of the program; the language makes the
    // initialisation of a local static happen once.
    static std::vector<Preset> const presets = [] {
        std::vector<Preset> made;
        for (auto const& preset : gains) {
            EqualizerValues values;
            for (std::size_t band = 0; band < values.bands.size(); ++band)
                values.bands[band] = slider_for_db(preset.bands[band]);
            values.preamp = slider_for_db(preset.preamp);
            made.push_back({ preset.name, values });
        }
        return made;
    }();
    return presets;
}

std::string band_label(int band)
{
    if (band < 0 || band >= band_count)
        return {};
    int const hz = band_centres_hz[static_cast<std::size_t>(band)];
    if (hz < 1000)
        return std::to_string(hz);
    // Rounds to tenths of a kHz. For example, 1465 gives 15 and so "1.5K", 8386 gives 84 and so
    // "8.4K", and 15000 is at least 10000, so it rounds to whole kHz as "15K".
    int const tenths = (hz + 50) / 100;
    if (tenths % 10 == 0 || hz >= 10000)
        return std::to_string((hz + 500) / 1000) + "K";
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "K";
}

} // namespace velmora::equalizer
