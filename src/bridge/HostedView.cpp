/*
 * Converts between the host's points and the engine's pixels, with both scales read from the
 * engine's device information at each call, so no scale is stored.
 */
#include "bridge/HostedView.h"

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "math/Truncate.h"

namespace orvex::bridge {

float HostedView::screenScale() const {
    return engine.getAppInfo().deviceInfo.display.screenScale;
}

float HostedView::referenceScale() const {
    return engine.getAppInfo().deviceInfo.display.referenceScale;
}

base::toolkit::RectangleI HostedView::toViewport(const platform::Rect& rect) const {
    const auto pixels = [this](double points) {
        return math::truncateTo<int>(points * screenScale());
    };
    // At a scale of 2, a width of 10.7 gives 21, while 0.3 gives 0 and so becomes 1.
    const auto side = [&](double points) { return pixels(points) != 0 ? pixels(points) : 1; };
    return {pixels(rect.x), pixels(rect.y), side(rect.width), side(rect.height)};
}

}  // namespace orvex::bridge
