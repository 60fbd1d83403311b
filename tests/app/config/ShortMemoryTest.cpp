#define ORVEX_REPLACES_OPERATOR_NEW
#include "support/base/FailingAllocation.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "app/IViewManager.h"
#include "app/config/MapConfig.h"
#include "content/IContentManager.h"
#include "geometry/IGeometryManager.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/style/ILabelStyleManager.h"
#include "geometry/style/IStyleManager.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "scene/layer/ILayer.h"
#include "service/style/Styles.h"
#include "support/base/LogCapture.h"
#include "support/config/TownView.h"

namespace orvex::app::config {
namespace {

using service::Kind;
using service::Theme;
using test::FailingAllocation;
using test::Picture;
using test::TownView;

/// The content type that the map's configuration reads its styles with.
constexpr const char* kStyleType = "styleReader";
constexpr std::uint32_t kCafeOrange = 0xD07C30FF;
constexpr const char* kStyleLine = "the layer base stays hidden: its style could not be applied";

std::uint32_t day(Kind kind) {
    return service::colourOf(kind, Theme::Day);
}

/// The address of the base layer's style, as the town's view document gives it.
std::string baseStyleAddress(TownView& town) {
    for (const service::Request& request : town.server().requests()) {
        if (request.path.ends_with("/styles/base/default.json")) {
            return town.url(request.path);
        }
    }
    ADD_FAILURE() << "the base layer's style was never asked for";
    return {};
}

/// Loads the style at `address` into the memory cache, where the next load of it finds it at once.
void keepInMemory(TownView& town, const std::string& address) {
    bool delivered = false;
    const auto load = town.view->getContentManager()->load(
        {.uri = address, .contentType = kStyleType, .memoryCache = true},
        [&delivered](const auto&) { delivered = true; });
    ASSERT_TRUE(town.engine.runUntil([&delivered] { return delivered; }));
}

/// What the map holds that a style adds to: layers, what each pass draws, label policies, and
/// the base layer's styles.
struct Held {
    std::vector<std::string> layers;
    std::vector<std::string> drawn;
    std::vector<std::string> policies;
    /// The fallbacks where the base layer has none.
    const void* styles = nullptr;
    const void* labelStyles = nullptr;

    friend bool operator==(const Held&, const Held&) = default;
};

Held held(const TownView& town) {
    Held held;
    for (const auto& [id, layer] : town.scene().getLayers()) {
        held.layers.push_back(id);
    }
    const auto& technique = *town.view->getEffectTechnique();
    for (std::uint32_t index = 0; index < technique.getRenderPassCount(); ++index) {
        for (const auto& operation : technique.getOperations(index)) {
            if (const auto* pass =
                    dynamic_cast<const graphics::effect::IEffectPass*>(operation.get())) {
                for (const auto& info : pass->getLayerInfos()) {
                    held.drawn.push_back(info.name + " " + std::to_string(info.order));
                }
            }
        }
    }
    const auto& geometry = *town.view->getGeometryManager();
    for (const auto& [name, policy] : geometry.getLabelManager()->getPolicyTable()) {
        held.policies.push_back(name);
    }
    held.styles = geometry.getStyleManager()->getStylesSet("base").get();
    held.labelStyles = geometry.getLabelStyleManager()->getStylesSet("base").get();
    return held;
}

TEST(ShortMemory, AStyleThatMemoryRunsOutForWhileItIsAppliedIsTakenAwayWholeAndTheMapGoesOn) {
    TownView town;
    town.open();
    const Picture expected = town.settle();
    const std::string address = baseStyleAddress(town);
    ASSERT_FALSE(address.empty());
    content::IContentManager& content = *town.view->getContentManager();
    // The configuration's own change, which, unlike the view's, keeps the memory cache.
    const auto config = std::dynamic_pointer_cast<MapConfigBase>(
        town.engine->getViewManager(*town.view)->getConfig());
    ASSERT_TRUE(config);

    std::optional<Held> unstyled;
    int failures = 0;
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        const test::LogCapture log;
        // A style that goes releases what it was read into, so each application reads its own.
        content.clearMemoryCache();
        keepInMemory(town, address);
        // Loads of the same cached style, asked for just before and just after the configuration's,
        // are handed over on either side of it in the same frame, so that only the style's
        // application is short of memory.
        std::optional<FailingAllocation> failing;
        bool failed = false;
        const auto arm = content.load({.uri = address, .contentType = kStyleType},
                                      [&](const auto&) { failing.emplace(allowed); });
        config->changeStyle("default");
        const auto disarm =
            content.load({.uri = address, .contentType = kStyleType}, [&](const auto&) {
                failed = FailingAllocation::hasFailed();
                failing.reset();
            });
        const Picture picture = town.settle();
        if (!failed) {
            EXPECT_FALSE(log.contains(kStyleLine));
            EXPECT_LT(picture.countDifferences(expected), 100);
            break;
        }
        ++failures;
        EXPECT_EQ(log.count(kStyleLine), 1);
        EXPECT_FALSE(town.scene().getLayer("base")->getVisible());
        // Whatever the point, nothing is left of the style but what fails before it adds anything.
        if (!unstyled) {
            unstyled = held(town);
        }
        EXPECT_TRUE(held(town) == *unstyled);
        EXPECT_EQ(picture.count(day(Kind::Water)), 0) << "the base layer draws nothing";
        EXPECT_GT(picture.count(day(Kind::Building)), 1000) << "the other layers draw";
        EXPECT_GT(picture.count(kCafeOrange, 4), 50) << "the icons of cafes";

        content.clearMemoryCache();
        config->changeStyle("default");
        EXPECT_LT(town.settle().countDifferences(expected), 100) << "a later change applies it";
    }
    EXPECT_GT(failures, 10);
}

}  // namespace
}  // namespace orvex::app::config
