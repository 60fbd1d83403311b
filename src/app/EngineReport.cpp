/*
 * Writes an engine's condition as plain text: the host and device first, then a block for each
 * view, then the lifecycle state. The helpers append to one string stream in turn, so the order of
 * the calls is the order of the report. A view's block has its names, size and state in any case,
 * but its operations, collectors and camera only once its manager reports itself created.
 */
#include "app/EngineReport.h"

#include <cstdint>
#include <sstream>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "app/IViewManager.h"
#include "graphics/effect/IEffectTechnique.h"
#include "graphics/effect/IGraphicsCommand.h"
#include "math/Truncate.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "scene/traverser/IShapeCollector.h"
#include "scene/traverser/ShapeCollectorTable.h"
#include "view/IRenderView.h"

namespace orvex::app {

namespace {

constexpr const char* kSectionRule = "========================\n";

void reportHost(std::ostream& out, const IAppEngine& engine) {
    const AppInfo& app = engine.getAppInfo();
    const graphics::device::DisplayInfo& display = app.deviceInfo.display;
    out << "DeviceInfo\n";
    out << "DeviceName : " << app.systemInfo.deviceName << '\n';
    out << "DeviceVersion : " << app.systemInfo.deviceVersion << '\n';
    // The enum goes out as its number: an Android host reads `OSType : 2`.
    out << "OSType : " << static_cast<std::uint32_t>(app.systemInfo.osType) << '\n';
    out << "OSVersion : " << app.systemInfo.osVersion << '\n';
    out << "SDKVersion : " << app.sdkVersion << '\n';
    out << "DocumentPath : " << app.paths.documentDirectoryPath << '\n';
    // The whole drawing surface; the size of each view's own viewport stands in that view's block.
    out << "ViewSize : " << engine.getViewSize().width << ", " << engine.getViewSize().height
        << '\n';
    out << "density : " << display.screenScale << ", ppi : " << display.pixelsPerInch << '\n';
    out << "AppName : " << app.appName << '\n';
}

// Lists the operations by name under a heading for their pass. A technique without passes still
// gets the title and the closing rule.
void reportOperations(std::ostream& out, const graphics::effect::IEffectTechnique& technique) {
    out << "Graphics Operations\n";
    for (std::uint32_t pass = 0; pass < technique.getRenderPassCount(); ++pass) {
        out << "---RenderPass(" << pass << ")---\n";
        for (const auto& operation : technique.getOperations(pass)) {
            out << operation->getName() << '\n';
        }
    }
    out << "-------------------\n";
}

void reportCollectors(std::ostream& out, const scene::ShapeCollectorTable& collectors) {
    out << "Collector : Renderables\n";
    // Going by sorted ids, two reports on the same collectors list them in the same order. The ids
    // come from the table itself, so the result of `find` is used unchecked.
    for (const std::string& id : collectors.getSortedIds()) {
        out << id << " : " << collectors.find(id)->getRenderableCount() << '\n';
    }
    out << "----------------------------\n";
}

// Needs a scene with a camera, a terrain and a tile system. The height is not printed; it goes
// untruncated into the level lookup.
void reportCamera(std::ostream& out, const scene::ISceneManager& scene) {
    const math::Vector3d& position = scene.getCamera()->getAbsolutePosition();
    out << "position : " << math::truncateTo<int>(position.x) << ", "
        << math::truncateTo<int>(position.y)
        << ", level : " << scene.getTerrain()->getTileSystem()->getLevelAtHeight(position.z)
        << '\n';
}

/// A view without a manager has not asked for a configuration, so it has no names to give.
void reportView(std::ostream& out, view::IRenderView& view, const config::IViewManager* manager) {
    // A missing manager counts as not created, just like one whose state is still false.
    const bool created = manager && manager->getState();
    const base::toolkit::RectangleI& viewport = view.getViewport().getRectangle();
    // A manager that is not yet created already gives its names here.
    out << "appName : " << (manager ? manager->getViewData().appName : "");
    out << ", viewInfoName : " << (manager ? manager->getViewData().viewInfoName : "");
    out << ", size : " << viewport.width << ", " << viewport.height;
    out << ", State : " << (created ? "created" : "not created") << '\n';
    // The collector table and the scene are dereferenced without a check, so they are read only
    // for a created view. The technique alone may be null, and then its section is left out.
    if (created) {
        if (const auto& technique = view.getEffectTechnique()) {
            reportOperations(out, *technique);
        }
        reportCollectors(out, *view.getShapeCollectorTable());
        reportCamera(out, *view.getSceneManager());
    }
    out << "- - - - - - - - - - - - - - -\n";
}

}  // namespace

std::string makeEngineReport(const IAppEngine& engine, std::string_view lifecycleState) {
    std::ostringstream out;
    reportHost(out, engine);
    out << kSectionRule << "RenderView Infos\n";
    for (const auto& view : engine.getRenderViews()) {
        // The manager is null for a view that `makeView` has not yet configured, and `reportView`
        // accepts that.
        reportView(out, *view, engine.getViewManager(*view).get());
    }
    // The state arrives as text from the caller: the engine's interface itself tells only
    // `isActive`, and `getEngineState` is what this report is made for.
    out << kSectionRule << "Engine state : " << lifecycleState << '\n';
    return out.str();
}

}  // namespace orvex::app
