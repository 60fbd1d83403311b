#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/api/IApiObject.h"
#include "app/api/shape/Shapes.h"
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

/// Has `remove` take each of `ids` out, each with `completion`, which counts it. Where that fails
/// on the way (memory ran short), the ids not yet taken out count all the same, so that the host's
/// callback still runs; the failure then goes on. Frame thread only.
template <class Remove>
void RemoveEach(const std::vector<std::string>& ids,
                const app::api::shape::ShapeCallback& completion, Remove remove) {
    std::size_t done = 0;
    try {
        for (; done < ids.size(); ++done) {
            remove(ids[done]);
        }
    } catch (...) {
        for (; completion && done < ids.size(); ++done) {
            completion();
        }
        throw;
    }
}

/// What the engine's layer answered for each shape of one host call, by its place in the call.
using MadeShapes = std::vector<std::weak_ptr<app::api::shape::IShape>>;

/// The host's `completion` of the shapes in `made`, told of each by its place whether the engine
/// built it. Its answers are made with it, so that it allocates nothing as it runs. Empty without a
/// completion.
inline std::function<void()> TellingBuilt(std::shared_ptr<const MadeShapes> made,
                                          ShapesBuilt completion) {
    if (!completion) {
        return {};
    }
    auto answers = std::make_shared<bool[]>(made->size());
    return
        [made = std::move(made), answers = std::move(answers), completion = std::move(completion)] {
            for (std::size_t i = 0; i < made->size(); ++i) {
                const auto shape = (*made)[i].lock();
                const auto* object = dynamic_cast<const app::api::IApiObject*>(shape.get());
                answers[i] = object && object->isInitialize();
            }
            completion(std::span<const bool>(answers.get(), made->size()));
        };
}

/// Adds the shapes of a host's call, one by `add(place)`, which answers what the engine's layer
/// answered, and `before(place)` what the layer answered for the id before it. `counted` hears of
/// each shape once: from the engine once its build has ended, or here at once where the engine
/// keeps no completion for it (it answered what it held already, or its stand-in), and for each
/// shape not added where memory runs short on the way.
template <class Before, class Add>
void AddEachTelling(std::size_t count, MadeShapes& made,
                    const app::api::shape::ShapeCallback& counted, Before&& before, Add&& add) {
    std::size_t place = 0;
    try {
        for (; place < count; ++place) {
            const auto held = before(place);
            const auto shape = add(place);
            made[place] = shape;
            if (shape == held && counted) {
                counted();
            }
        }
    } catch (const std::bad_alloc&) {
        for (; place < count; ++place) {
            if (counted) {
                counted();
            }
        }
        throw;
    }
}

}  // namespace orvex::bridge
