#include <orvex/maps/APIResources.h>

#include <string>
#include <utility>

#include "public_api/values/ShortOfMemory.h"

namespace orvex::maps {

using platform::Bundle;

namespace {

struct Flavour {
    /// As an application ships it.
    const char* shippedName;
    /// As the build makes it.
    const char* builtName;
};

constexpr Flavour kOpenFlavour{"OrvexMapsOpenApiBundle.bundle", "bundle"};
constexpr Flavour kOtherFlavour{"OrvexMapsApiBundle.bundle", "api-bundle"};

}  // namespace

std::optional<Bundle> APIResources::resourceBundle(bool open) {
    return detail::AnswerOr(
        "resourceBundle", [&] { return _find(open); }, std::optional<Bundle>());
}

std::optional<Bundle> APIResources::_find(bool open) {
    const Flavour& flavour = open ? kOpenFlavour : kOtherFlavour;
    const Bundle& application = platform::Application::Shared().mainBundle();
    const std::pair<const Bundle&, const char*> candidates[] = {
        {application, flavour.shippedName},
        {application, flavour.builtName},
        {Bundle::Framework(), flavour.builtName},
    };
    for (const auto& [owner, name] : candidates) {
        if (owner.path.empty()) {
            continue;
        }
        if (auto bundle = Bundle::Open(owner.path + "/" + name)) {
            return bundle;
        }
    }
    return std::nullopt;
}

}  // namespace orvex::maps
