#include "app/api/label/LabelRetirement.h"

#include "geometry/label/ILabel.h"
#include "view/IRenderView.h"
#include "view/RenderViewEvent.h"

namespace orvex::app::api::label {

LabelRetirement::LabelRetirement(view::IRenderView& view)
    : _drawn(
          view.subscribe(view::RenderViewEventType::PostDraw, this, &LabelRetirement::_onDrawn)) {}

void LabelRetirement::retire(std::shared_ptr<geometry::label::ILabel> label) {
    if (label) {
        _sinceLastFrame.push_back(std::move(label));
    }
}

void LabelRetirement::_onDrawn() {
    // What was let go before this frame was not offered to it; the frame before may have seen it.
    _inLastFrame = std::exchange(_sinceLastFrame, {});
}

}  // namespace orvex::app::api::label
