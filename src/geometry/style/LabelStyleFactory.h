#pragma once

#include <memory>
#include <string>

#include "geometry/style/ILabelStyleManager.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::geometry::factory {

/// Makes label styles and what holds them. Nothing is initialized.
struct LabelStyleFactory {
    /// Label styles own no textures, so the manager does not keep the view.
    static std::shared_ptr<style::ILabelStyleManager> CreateStyleManager(view::IRenderView* view);
    static std::shared_ptr<style::ILabelStylesSet> CreateStylesSet();
    static std::shared_ptr<style::ILabelStyles> CreateStyles(std::string name);
    static std::shared_ptr<style::ILabelStyle> CreateStyle(style::LabelStyleData data);
    static std::shared_ptr<style::ILabelStyle> CreatePerLevelStyle(
        style::PerLevelLabelStyleDatas datas);
};

}  // namespace orvex::geometry::factory
