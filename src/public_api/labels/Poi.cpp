/*
 * Moves, turns and offsets a single POI and ties its position or transform to other POIs and
 * shapes. Each call takes a fresh bridge from PoiBase and passes the item, its layer and the view
 * name to the label manager; nothing is cached here, so the getters ask the engine each time. When
 * the view or the manager has gone, commands do nothing and getters answer a default. The sharing
 * calls hand over shared_from_this(), so the POI must already be owned by a shared_ptr, as it is
 * when a layer makes it.
 */
#include <orvex/maps/Poi.h>
#include <orvex/maps/Shapes.h>

#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapLabelManagerProtocol.h"

namespace orvex::maps {

namespace {

using Protocol = bridge::MapLabelManagerProtocol;
// Goes only to the PoiBase constructor. The base's calls send it along because they serve both
// kinds of POI, while the calls in this class name no layer type.
constexpr std::int64_t kLayerType = Protocol::kLabelLayer;

}  // namespace

// Logged makes the base warn about a badge id that is added twice, or that is unknown when it is
// removed, shown or hidden.
Poi::Poi(std::string layerID, std::string itemID, const std::shared_ptr<ViewBase>& view)
    : PoiBase(std::move(layerID), std::move(itemID), view, kLayerType, BadgeWarnings::Logged) {}

Poi::~Poi() = default;

// This is the single-point overload of movePoi; moveOnPath calls the one that takes a list of
// points. The item id comes before the layer id, and as both are strings, a swap would still
// compile.
void Poi::moveAt(const MapPoint& position, std::uint64_t duration) {
    detail::DoOrDrop("Poi::moveAt", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->movePoi(itemID(), layerID(), position, duration, bridge->viewName);
        }
    });
}

void Poi::rotateAt(double angle, std::uint64_t duration) {
    detail::DoOrDrop("Poi::rotateAt", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->rotatePoi(itemID(), layerID(), angle, duration, bridge->viewName);
        }
    });
}

void Poi::moveOnPath(const std::vector<MapPoint>& path, std::uint64_t duration, float cornerRadius,
                     float jumpThreshold) {
    detail::DoOrDrop("Poi::moveOnPath", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->movePoi(itemID(), layerID(), path, duration, cornerRadius,
                                     jumpThreshold, bridge->viewName);
        }
    });
}

// Differs from moveOnPath in the manager call and in baseRadian, which goes to the engine
// unchanged, right after the path.
void Poi::moveAndRotateOnPath(const std::vector<MapPoint>& path, float baseRadian,
                              std::uint64_t duration, float cornerRadius, float jumpThreshold) {
    detail::DoOrDrop("Poi::moveAndRotateOnPath", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->moveAndRotatePoi(itemID(), layerID(), path, baseRadian, duration,
                                              cornerRadius, jumpThreshold, bridge->viewName);
        }
    });
}

// A null partner is ignored just like a missing bridge. The bridge is taken outside the condition
// so that both can be tested together.
void Poi::sharePositionWithPoi(const std::shared_ptr<Poi>& poi) {
    detail::DoOrDrop("Poi::sharePositionWithPoi", [&] {
        const auto bridge = _bridge();
        if (bridge && poi) {
            bridge->manager->addPoiPositionShare(shared_from_this(), poi, bridge->viewName);
        }
    });
}

// Adding hands over the partner itself, but removing needs only its id. The null check must
// therefore come before poi->itemID() is read.
void Poi::removeSharePositionWithPoi(const std::shared_ptr<Poi>& poi) {
    detail::DoOrDrop("Poi::removeSharePositionWithPoi", [&] {
        const auto bridge = _bridge();
        if (bridge && poi) {
            bridge->manager->removePoiPositionShare(shared_from_this(), poi->itemID(),
                                                    bridge->viewName);
        }
    });
}

void Poi::shareTransformWithPoi(const std::shared_ptr<Poi>& poi) {
    detail::DoOrDrop("Poi::shareTransformWithPoi", [&] {
        const auto bridge = _bridge();
        if (bridge && poi) {
            bridge->manager->addPoiTransformShare(shared_from_this(), poi, bridge->viewName);
        }
    });
}

// Undoes shareTransformWithPoi only; a position share has its own removal call.
void Poi::removeShareTransformWithPoi(const std::shared_ptr<Poi>& poi) {
    detail::DoOrDrop("Poi::removeShareTransformWithPoi", [&] {
        const auto bridge = _bridge();
        if (bridge && poi) {
            bridge->manager->removePoiTransformShare(shared_from_this(), poi->itemID(),
                                                     bridge->viewName);
        }
    });
}

// The engine is told the shape's kind as a number, found from its dynamic type: 0 for the two
// polygon classes, 1 for the two polyline classes. A MapPolylineShape fails both polygon casts,
// passes the second polyline cast and is sent as 1.
void Poi::shareTransformWithShape(const std::shared_ptr<Shape>& shape) {
    detail::DoOrDrop("Poi::shareTransformWithShape", [&] {
        const auto bridge = _bridge();
        std::int64_t type = 0;
        if (std::dynamic_pointer_cast<PolygonShape>(shape) ||
            std::dynamic_pointer_cast<MapPolygonShape>(shape)) {
            type = 0;
        } else if (std::dynamic_pointer_cast<PolylineShape>(shape) ||
                   std::dynamic_pointer_cast<MapPolylineShape>(shape)) {
            type = 1;
        } else {
            // Any other kind of shape ends here, and so does a null pointer, since casting null
            // gives null. This is why shape can be dereferenced below without a check of its own.
            return;
        }
        // A shape of the dim screen belongs to no layer, and cannot be found by one.
        if (!bridge || !shape->layerID()) {
            return;
        }
        // The layer id is optional and is dereferenced here, which the check above allows.
        bridge->manager->addPoiTransformShare(shared_from_this(), shape->shapeID(), type,
                                              *shape->layerID(), bridge->viewName);
    });
}

// Needs neither the kind nor the layer of the shape, so a shape without a layer is sent too. With
// no casts to stop a null shape, it is checked here.
void Poi::removeShareTransformWithShape(const std::shared_ptr<Shape>& shape) {
    detail::DoOrDrop("Poi::removeShareTransformWithShape", [&] {
        const auto bridge = _bridge();
        if (bridge && shape) {
            bridge->manager->removePoiTransformShareWithShape(shared_from_this(), shape->shapeID(),
                                                              bridge->viewName);
        }
    });
}

// Two fallbacks give the same answer: the one in the body for a missing bridge, and the last
// argument for a body that AnswerOr could not finish.
std::optional<MapPoint> Poi::position() const {
    return detail::AnswerOr(
        "Poi::position",
        [&]() -> std::optional<MapPoint> {
            const auto bridge = _bridge();
            return bridge ? bridge->manager->getPoiPosition(itemID(), layerID(), bridge->viewName)
                          : std::nullopt;
        },
        std::optional<MapPoint>());
}

void Poi::setPosition(const MapPoint& position) {
    detail::DoOrDrop("Poi::setPosition", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->setPoiPosition(position, itemID(), layerID(), bridge->viewName);
        }
    });
}

void Poi::setOrientation(double orientation) {
    detail::DoOrDrop("Poi::setOrientation", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->setPoiOrientation(orientation, itemID(), layerID(), bridge->viewName);
        }
    });
}

// A missing bridge gives 0.0, so a caller cannot tell that case from a POI that is really at
// orientation 0.
double Poi::orientation() const {
    return detail::AnswerOr(
        "Poi::orientation",
        [&]() -> double {
            const auto bridge = _bridge();
            return bridge
                       ? bridge->manager->getPoiOrientation(itemID(), layerID(), bridge->viewName)
                       : 0.0;
        },
        double());
}

Point Poi::pixelOffset() const {
    return detail::AnswerOr(
        "Poi::pixelOffset",
        [&]() -> Point {
            const auto bridge = _bridge();
            return bridge
                       ? bridge->manager->getPoiPixelOffset(itemID(), layerID(), bridge->viewName)
                       : Point{};
        },
        Point());
}

// The setters put the new value first and the ids after it, the reverse of movePoi and rotatePoi.
void Poi::setPixelOffset(const Point& offset) {
    detail::DoOrDrop("Poi::setPixelOffset", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->setPoiPixelOffset(offset, itemID(), layerID(), bridge->viewName);
        }
    });
}

}  // namespace orvex::maps
