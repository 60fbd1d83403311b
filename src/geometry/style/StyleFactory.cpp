/*
 * Makes each concrete style object with `std::make_shared` and returns it through its interface,
 * so callers need not include the concrete headers. No state is kept between calls, and no second
 * reference to the new object stays here. Arguments taken by value are moved onwards, unchecked.
 */
#include "geometry/style/StyleFactory.h"

#include "geometry/style/AtlasImageStyles.h"
#include "geometry/style/PalleteStyles.h"
#include "geometry/style/StyleManager.h"
#include "geometry/style/StylesSet.h"
#include "geometry/style/pattern/Pattern.h"

namespace orvex::geometry::factory {

using style::IStyle;
using style::IStyles;
using style::pattern::IPattern;
using style::pattern::PatternData;

std::shared_ptr<style::IStyleManager> StyleFactory::CreateStyleManager(view::IRenderView* view) {
    return std::make_shared<style::StyleManager>(view);
}

std::shared_ptr<style::IStylesSet> StyleFactory::CreateStylesSet() {
    return std::make_shared<style::StylesSet>();
}

std::shared_ptr<IStyles> StyleFactory::CreatePalleteStyles(std::string name) {
    return std::make_shared<style::PalleteStyles>(std::move(name));
}

std::shared_ptr<IStyle> StyleFactory::CreatePalleteStyle(const style::StyleData& data) {
    return std::make_shared<style::PalleteStyle>(data);
}

// The dashes keep the caller's order, which matters because `StyleData::dashId` counts from 1: a
// record with dashId 2 means `dashes[1]`, and 0 means a solid line.
std::shared_ptr<IStyles> StyleFactory::CreatePalletePerLevelStyles(
    std::string name, std::int32_t minLevel, std::int32_t maxLevel,
    std::vector<style::DashStyleData> dashes) {
    return std::make_shared<style::PalletePerLevelStyles>(std::move(name), minLevel, maxLevel,
                                                          std::move(dashes));
}

// A record's index is its level, so levels 0 to 20 take 21 records; the count is not compared with
// a collection's `maxLevel` here.
std::shared_ptr<IStyle> StyleFactory::CreatePalletePerLevelStyle(
    std::vector<style::StyleData> datas) {
    return std::make_shared<style::PalletePerLevelStyle>(std::move(datas));
}

std::shared_ptr<IStyles> StyleFactory::CreateAtlasImageStyles(std::string name,
                                                              image::PixelFormat format) {
    return std::make_shared<style::AtlasImageStyles>(std::move(name), format);
}

std::shared_ptr<IStyle> StyleFactory::CreateImageStyle(std::shared_ptr<image::ImageData> image) {
    // Only the image comes from the caller; the record beside it is the default one, with size 0,
    // dashId 0 and no pattern.
    return std::make_shared<style::ImageStyle>(style::StyleData{}, std::move(image));
}

std::shared_ptr<IPattern> StyleFactory::CreatePattern(PatternData data) {
    return std::make_shared<style::pattern::Pattern>(std::move(data));
}

std::shared_ptr<IPattern> StyleFactory::CreateFlowPattern(PatternData data) {
    return std::make_shared<style::pattern::FlowPattern>(std::move(data));
}

}  // namespace orvex::geometry::factory
