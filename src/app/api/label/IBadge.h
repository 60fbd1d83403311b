#pragma once

#include <cstdint>
#include <string>

#include "app/api/IApiObject.h"
#include "math/algebra/Vector2.h"

namespace orvex::app::api::label {

/// A small picture over the icon of a point label, which the label or its style owns. It is drawn
/// while it is shown and its label is placed. Frame thread only.
class IBadge : public IApiObject {
public:
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isShow() const = 0;

    /// Where the badge's centre sits, in shares of the icon's width and height from its top left
    /// corner.
    virtual void setOffset(const math::Vector2f& offset) = 0;
    virtual const math::Vector2f& getOffset() const = 0;
    virtual std::int32_t getZOrder() const = 0;
};

}  // namespace orvex::app::api::label
