#pragma once

#include <orvex/platform/Geometry.h>

#include <memory>

#include "app/AppFwd.h"
#include "base/toolkit/Rectangle.h"

namespace orvex::bridge {

class MapAppModule;

/// One view of a running engine, as a posted task or a query finds it. It is not to be kept.
struct HostedView {
    /// What `Part::Get` finds in this view, or nothing. `Part` is one of the engine's API managers,
    /// or a class of the bridge that gathers several and whose `Get` takes this record.
    template <class Part>
    auto find() const {
        if constexpr (requires { Part::Get(*this); }) {
            return Part::Get(*this);
        } else {
            return Part::Get(&engine, renderView.get());
        }
    }

    /// Pixels per point.
    float screenScale() const;
    /// The screen scale that the engine's sizes are written for: points times this are its units.
    float referenceScale() const;

    /// The viewport for a rectangle in points. Fractions are cut off, but no side becomes 0.
    base::toolkit::RectangleI toViewport(const platform::Rect& rect) const;

    const MapAppModule& appModule;
    app::IAppEngine& engine;
    std::shared_ptr<view::IRenderView> renderView;  ///< Never null.
};

}  // namespace orvex::bridge
