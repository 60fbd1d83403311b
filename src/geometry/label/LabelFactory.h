#pragma once

#include <memory>

#include "geometry/label/LabelFwd.h"

namespace orvex::geometry::factory {

/// Makes labels and what places them. The view must outlive their use. Any thread.
struct LabelFactory {
    /// It is not initialized.
    static std::shared_ptr<label::ILabelManager> CreateLabelManager(view::IRenderView* view);

    static std::shared_ptr<label::policy::ILabelPolicy> CreatePolicy(
        view::IRenderView* view, const label::policy::PolicyData& data);

    /// A label needs a style bound to it before a policy may have it.
    static std::shared_ptr<label::IPointLabel> CreatePointLabel(const view::IRenderView& view);
    static std::shared_ptr<label::IPolylineLabel> CreatePolylineLabel(
        const view::IRenderView& view);

    static std::shared_ptr<label::Labels> CreateLabels();
    static std::shared_ptr<label::badge::IBadge> CreateBadge(const label::badge::BadgeData& data);
    static std::shared_ptr<label::LabelData> CreateLabelData();
};

}  // namespace orvex::geometry::factory
