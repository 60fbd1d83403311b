/*
 * Constructs the concrete label classes and returns them as shared pointers, mostly to interfaces,
 * so that callers can manage with forward declarations while the full headers are included only
 * here. Nothing is registered or kept: a new policy still has to be added to a manager, and a new
 * manager still has to be initialized.
 */
#include "geometry/label/LabelFactory.h"

#include "geometry/label/LabelManager.h"
#include "geometry/label/badge/Badge.h"
#include "geometry/label/point/PointLabel.h"
#include "geometry/label/policy/LabelPolicy.h"
#include "geometry/label/polyline/PolylineLabel.h"

namespace orvex::geometry::factory {

std::shared_ptr<label::ILabelManager> LabelFactory::CreateLabelManager(view::IRenderView* view) {
    return std::make_shared<label::LabelManager>(view);
}

std::shared_ptr<label::policy::ILabelPolicy> LabelFactory::CreatePolicy(
    view::IRenderView* view, const label::policy::PolicyData& data) {
    // Shared ownership matters, because LabelBase::setPolicy takes a weak_from_this handle, which
    // is empty for a policy that no shared pointer owns.
    return std::make_shared<label::policy::LabelPolicy>(view, data);
}

std::shared_ptr<label::IPointLabel> LabelFactory::CreatePointLabel(const view::IRenderView& view) {
    return std::make_shared<label::PointLabel>(view);
}

std::shared_ptr<label::IPolylineLabel> LabelFactory::CreatePolylineLabel(
    const view::IRenderView& view) {
    return std::make_shared<label::PolylineLabel>(view);
}

std::shared_ptr<label::Labels> LabelFactory::CreateLabels() {
    return std::make_shared<label::Labels>();
}

std::shared_ptr<label::badge::IBadge> LabelFactory::CreateBadge(
    const label::badge::BadgeData& data) {
    return std::make_shared<label::badge::Badge>(data);
}

std::shared_ptr<label::LabelData> LabelFactory::CreateLabelData() {
    return std::make_shared<label::LabelData>();
}

}  // namespace orvex::geometry::factory
