#pragma once

#include <cstdint>

#include "app/api/IApiObject.h"
#include "app/api/label/style/PointLabelStyleData.h"

namespace orvex::geometry::style {
class ILabelStyle;
}

namespace orvex::app::api::label::style {

/// A named look that the host's point labels share. It is never changed once built; a label that
/// wants another look is given another style. Frame thread, but for the processing thread's reads
/// while labels are built.
class IPointLabelStyle : public IApiObject {
public:
    /// What placement draws with. Null before `initialize`, after `release`, and for a style that
    /// has no entries.
    virtual const geometry::style::ILabelStyle* getStyle() const = 0;

    /// The host's description, its entries sorted by level.
    virtual const PointLabelStyleDatas& getDatas() const = 0;

    /// The entry of the highest level not above `level`; below them all, the first. A style
    /// without entries answers a default.
    virtual const PointLabelUnitStyleData& getData(std::int32_t level) const = 0;
};

}  // namespace orvex::app::api::label::style
