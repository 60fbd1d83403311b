/*
 * Creates the concrete label style classes and returns them as interfaces, so callers need not
 * include those classes. `LabelStyleManager` and `LabelStylesSet` use it too, to make their own
 * defaults in `initialize`.
 */
#include "geometry/style/LabelStyleFactory.h"

#include "geometry/style/LabelStyleManager.h"
#include "geometry/style/LabelStyles.h"

namespace orvex::geometry::factory {

// The view is not read, so null will do.
std::shared_ptr<style::ILabelStyleManager> LabelStyleFactory::CreateStyleManager(
    view::IRenderView* /*view*/) {
    return std::make_shared<style::LabelStyleManager>();
}

std::shared_ptr<style::ILabelStylesSet> LabelStyleFactory::CreateStylesSet() {
    return std::make_shared<style::LabelStylesSet>();
}

std::shared_ptr<style::ILabelStyles> LabelStyleFactory::CreateStyles(std::string name) {
    return std::make_shared<style::LabelStyles>(std::move(name));
}

// A caller that moves its record in spares a copy of the formats, layouts and badges.
std::shared_ptr<style::ILabelStyle> LabelStyleFactory::CreateStyle(style::LabelStyleData data) {
    return std::make_shared<style::LabelStyle>(std::move(data));
}

std::shared_ptr<style::ILabelStyle> LabelStyleFactory::CreatePerLevelStyle(
    style::PerLevelLabelStyleDatas datas) {
    return std::make_shared<style::LabelPerLevelStyle>(std::move(datas));
}

}  // namespace orvex::geometry::factory
