#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "app/api/shape/VectorLayer.h"
#include "public_api/values/protocols/MapVectorShapeManagerProtocol.h"

namespace orvex::bridge {

/// One function for the many engine calls of one host call: it runs `callback` at the `count`th
/// call, and never again. Empty without a callback. Frame thread only.
inline app::api::shape::ShapeCallback CountingCompletion(ShapeCompletion callback,
                                                         std::size_t count) {
    if (!callback) {
        return {};
    }
    auto remaining = std::make_shared<std::uint32_t>(static_cast<std::uint32_t>(count));
    return [remaining, callback = std::move(callback)] {
        if (*remaining > 0 && --*remaining == 0) {
            callback();
        }
    };
}

}  // namespace orvex::bridge
