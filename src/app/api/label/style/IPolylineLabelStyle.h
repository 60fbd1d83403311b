#pragma once

#include "app/api/IApiObject.h"
#include "app/api/label/style/PolylineLabelStyleData.h"

namespace orvex::geometry::style {
class ILabelStyle;
}

namespace orvex::app::api::label::style {

/// A named look that the host's texts along lines share. It is never changed once built. Frame
/// thread, but for the processing thread's reads while labels are built.
class IPolylineLabelStyle : public IApiObject {
public:
    /// What placement draws with. Null before `initialize`, after `release`, and for a style that
    /// has no entries.
    virtual const geometry::style::ILabelStyle* getStyle() const = 0;

    /// The host's description, its entries sorted by level.
    virtual const PolylineLabelStyleDatas& getDatas() const = 0;
};

}  // namespace orvex::app::api::label::style
