/*
 * Static functions that hand out style objects as shared pointers to interfaces, so that calling
 * code builds against the interfaces and not the concrete classes. The struct holds no data, and
 * every call gives a new object.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/style/IStyleManager.h"
#include "image/PixelFormat.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::geometry::factory {

/// Makes line, polygon and image styles and what holds them. Nothing is initialized or built.
struct StyleFactory {
    // `view` is a plain pointer that passes no ownership; the manager asks it for the graphics
    // device when releasing sets, so the view must outlive the manager's `release()`.
    static std::shared_ptr<style::IStyleManager> CreateStyleManager(view::IRenderView* view);
    // The set still needs its setup: `StyleManager::initialize` calls `initialize()` and
    // `setName()` on it before adding it.
    static std::shared_ptr<style::IStylesSet> CreateStylesSet();

    static std::shared_ptr<style::IStyles> CreatePalleteStyles(std::string name);
    static std::shared_ptr<style::IStyle> CreatePalleteStyle(const style::StyleData& data);

    static std::shared_ptr<style::IStyles> CreatePalletePerLevelStyles(
        std::string name, std::int32_t minLevel, std::int32_t maxLevel,
        std::vector<style::DashStyleData> dashes);
    /// `datas` holds one record for each level from 0.
    static std::shared_ptr<style::IStyle> CreatePalletePerLevelStyle(
        std::vector<style::StyleData> datas);

    static std::shared_ptr<style::IStyles> CreateAtlasImageStyles(std::string name,
                                                                  image::PixelFormat format);
    static std::shared_ptr<style::IStyle> CreateImageStyle(std::shared_ptr<image::ImageData> image);
    static std::shared_ptr<style::pattern::IPattern> CreatePattern(
        style::pattern::PatternData data);
    static std::shared_ptr<style::pattern::IPattern> CreateFlowPattern(
        style::pattern::PatternData data);
};

}  // namespace orvex::geometry::factory
