/*
 * Builds request addresses for panoramas from a list of templates that the returned functions
 * share with the view's configuration. Each function looks up the first template when called,
 * appends its query, and falls back to a placeholder address when there is none.
 */
#include "panorama/app/api/WayscapeAddresses.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/io/PercentEncoding.h"

namespace orvex::app::api {

namespace {

constexpr const char* kFixedParameters = "INPUT=wtm&SERVICE=app";

/// Truncated toward zero, saturated, and 0 for what is not a number.
std::string integerText(double value) {
    constexpr double kLargest = std::numeric_limits<std::int32_t>::max();
    constexpr double kSmallest = std::numeric_limits<std::int32_t>::min();
    if (std::isnan(value)) {
        return "0";
    }
    // Clamped before the cast, because converting a double outside the integer's range is
    // undefined. So -3.7 gives "-3" and 1e10 gives "2147483647".
    return std::to_string(static_cast<std::int32_t>(std::clamp(value, kSmallest, kLargest)));
}

/// An id is one path segment: nothing in it may end the path or climb out of it.
std::string pathSegment(const std::string& id) {
    if (id == "." || id == "..") {
        return id == "." ? "%2E" : "%2E%2E";
    }
    return base::io::PercentEncode(id);
}

/// The first template; there may be several, for other servers, but every request takes the first.
const std::string* firstTemplate(const WayscapeTemplates& templates) {
    // Covers both a null list and an empty one. The pointer refers into the list, so it is used at
    // once and not kept.
    return templates && !templates->empty() ? &templates->front() : nullptr;
}

}  // namespace

WayscapeUriFunc MakeWayscapeRequestUriFunc(WayscapeTemplates templates) {
    // The function owns a share of the list, which therefore lives as long as the function does.
    return [templates = std::move(templates)](const std::string& panoId,
                                              const math::Vector2d& point, std::int32_t radius,
                                              std::int32_t) {
        const std::string* base = firstTemplate(templates);
        if (!base) {
            return PlaceholderWayscapeUri();
        }
        // For template "T/", id "7", point (10.9, 20.2) and radius 50 this yields
        // "T/7?PX=10&PY=20&RAD=50&INPUT=wtm&SERVICE=app".
        return base::io::Uri(
            *base + pathSegment(panoId) + base::io::Uri::_Param + "PX=" + integerText(point.x) +
            base::io::Uri::_Ampersand + "PY=" + integerText(point.y) + base::io::Uri::_Ampersand +
            "RAD=" + std::to_string(radius) + base::io::Uri::_Ampersand + kFixedParameters);
    };
}

WayscapeUriFunc MakeWayscapeSearchUriFunc(WayscapeTemplates templates) {
    return [templates = std::move(templates)](const std::string&, const math::Vector2d& point,
                                              std::int32_t radius, std::int32_t pageSize) {
        const std::string* base = firstTemplate(templates);
        if (!base) {
            return PlaceholderWayscapeUri();
        }
        // The id parameter is unnamed because a search goes by point and radius; the page size is
        // sent here.
        return base::io::Uri(*base + base::io::Uri::_Param + base::io::Uri::_Ampersand +
                             "PX=" + integerText(point.x) + base::io::Uri::_Ampersand +
                             "PY=" + integerText(point.y) + base::io::Uri::_Ampersand +
                             "RAD=" + std::to_string(radius) + base::io::Uri::_Ampersand +
                             "PAGE_SIZE=" + std::to_string(pageSize) + base::io::Uri::_Ampersand +
                             kFixedParameters);
    };
}

base::io::Uri PlaceholderWayscapeUri() {
    // The .invalid top-level domain is reserved and does not resolve, so callers get a well-formed
    // address whose request fails.
    return base::io::Uri("https://panoramas.invalid/0/0/0.jpg");
}

}  // namespace orvex::app::api
