/*
 * Turns the command line into an Options value, or into a one-line std::runtime_error. Parse walks
 * the words as pairs of name and value, and apply converts each pair and stores it. A value that
 * can't be used leaves apply as std::invalid_argument, which Parse rewords with the option's name.
 * Rules between two options are checked after the loop, so the order of the words does not matter
 * to them.
 */
#include "Options.h"

#include <charconv>
#include <numbers>
#include <stdexcept>
#include <string_view>
#include <tuple>

namespace viewer {

const char* const Options::kUsage =
    "usage: orvex-viewer [--data FILE | --service URL --trust PEM] [--at LON,LAT] [--level N]\n"
    "                    [--tilt DEG] [--rotation DEG] [--size WxH] [--scale N] [--cache DIR]\n"
    "                    [--device metal|gles] [--screenshot OUT.png] [--panorama]\n"
    "Drag to pan, use the wheel to zoom, and drag with the right button to turn and tilt.\n"
    "With --panorama: drag to look around, use the wheel to zoom, click an arrow to step along\n"
    "the street, and double-click the road to go where you clicked. --rotation and --tilt then\n"
    "say where to look first: clockwise from north, and down from the horizon.\n";

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr unsigned kLargestSide = 16384;

// The type of the bounds chooses the type that is read: with whole bounds, as for --level, "7.5"
// is refused because reading stops at the point.
template <class Number>
Number number(std::string_view text, Number lowest, Number highest) {
    Number value{};
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
    // The whole text has to be used up, so "12x" fails, and so does an empty text. The range test
    // is written as a negation so that it refuses NaN too, which from_chars can read.
    if (error != std::errc() || end != text.end() || !(value >= lowest && value <= highest)) {
        throw std::invalid_argument("not a number in range");
    }
    return value;
}

std::pair<std::string_view, std::string_view> split(std::string_view text, char separator) {
    // Splits at the first separator: "1280x800" gives "1280" and "800". Without one, the second
    // part is empty, which number() then refuses.
    const std::size_t at = text.find(separator);
    return {text.substr(0, at), at == text.npos ? "" : text.substr(at + 1)};
}

/// Returns false for an unknown option.
bool apply(Options& options, std::string_view name, std::string_view value) {
    if (name == "--data") {
        options.data = value;
    } else if (name == "--service") {
        // Drops the slashes at the end. For a value of slashes alone, npos + 1 wraps to 0 and
        // leaves an empty string.
        options.service = value.substr(0, value.find_last_not_of('/') + 1);
    } else if (name == "--trust") {
        options.trust = value;
    } else if (name == "--at") {
        const auto [longitude, latitude] = split(value, ',');
        options.at.emplace(number(longitude, -180.0, 180.0), number(latitude, -85.0, 85.0));
    } else if (name == "--level") {
        options.level = number(value, 0, 24);
    } else if (name == "--tilt") {
        options.tilt = number(value, 0.0, 90.0) * kRadiansPerDegree;
    } else if (name == "--rotation") {
        options.rotation = number(value, -360.0, 360.0) * kRadiansPerDegree;
    } else if (name == "--size") {
        const auto [width, height] = split(value, 'x');
        options.window.width = number(width, 1u, kLargestSide);
        options.window.height = number(height, 1u, kLargestSide);
    } else if (name == "--scale") {
        options.window.scale = number(value, 0.5, 8.0);
    } else if (name == "--cache") {
        options.cache = value;
    } else if (name == "--device") {
        if (value != "metal" && value != "gles") {
            throw std::invalid_argument("not metal or gles");
        }
        options.device = value;
    } else if (name == "--screenshot") {
        options.screenshot = value;
        // A screenshot needs no window on the screen.
        options.window.offscreen = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace

Options Options::Parse(int count, const char* const* words) {
    Options options;
    for (int i = 1; i < count; i += 2) {
        const std::string name = words[i];
        // A name at the very end gets an empty value, which is refused further down.
        const std::string value = i + 1 < count ? words[i + 1] : "";
        if (name == "--help") {
            // Drops whatever was read so far, but a mistake before --help is still reported first.
            return {.help = true};
        }
        if (name == "--panorama") {
            options.panorama = true;
            --i;  // it takes no value
            continue;
        }
        try {
            if (!apply(options, name, value)) {
                throw std::runtime_error("there is no option " + name + "; try --help");
            }
        } catch (const std::invalid_argument&) {
            throw std::runtime_error(name + " can't be \"" + value + "\"; try --help");
        }
        // Reached by options that take any text, such as --data; for a number or a device, an
        // empty value has already failed in apply.
        if (value.empty()) {
            throw std::runtime_error(name + " needs a value");
        }
    }
    // An empty string stands for an option that was not given.
    if (!options.service.empty() && !options.data.empty()) {
        throw std::runtime_error("--data is for the local service, so it can't go with --service");
    }
    if (options.service.empty() && !options.trust.empty()) {
        throw std::runtime_error("--trust goes with --service");
    }
    return options;
}

}  // namespace viewer
