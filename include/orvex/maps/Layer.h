#pragma once

namespace orvex::maps {

/// What every layer of a map has: its labels, routes, shapes or GUI. UI thread only.
class Layer {
public:
    virtual ~Layer() = default;

    /// Asks the engine, which has not yet taken a change made in this turn of the UI thread.
    virtual bool visible() const = 0;
    virtual void setVisible(bool visible) = 0;

    /// Forgets the layer's items here, and tells the engine nothing. It allocates nothing, and so
    /// never fails.
    virtual void removeAllItems() = 0;
};

}  // namespace orvex::maps
