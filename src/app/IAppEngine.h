#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppFwd.h"
#include "base/command/ICommand.h"
#include "base/event/IEventDispatcher.h"
#include "base/toolkit/Rectangle.h"
#include "base/toolkit/Size.h"
#include "content/ContentManagerOption.h"

namespace orvex::content::asset {
class AssetManager;
}
namespace orvex::geometry::font {
class IFontManager;
}

namespace orvex::app {

/// The engine's own events, in the order in which a running frame dispatches them.
enum class AppEngineEventType : std::uint32_t {
    InputUpdate = 6,  ///< Before the touches and commands of the frame are run.
    Update = 0,       ///< After them, before the scenes update: where animations advance.
    PreRender = 4,    ///< Only in a frame that draws.
    PostRender = 5,   ///< Only in a frame that draws.
    PostUpdate = 1,
};

/// Everything that runs for one host surface: the workers, the fonts, the graphics device and the
/// views. It has no thread or timer of its own: the host calls `render` once per display frame.
///
/// The three posting operations are for any thread; all else is for the frame thread. The host's
/// callbacks run inside frames, and may call anything here but `render`.
class IAppEngine : public base::event::IEventDispatcher {
public:
    using RenderViews = std::vector<std::shared_ptr<view::IRenderView>>;

    /// Makes a view without a configuration. One of that name is returned as it is. Null while the
    /// engine has no graphics device.
    virtual std::shared_ptr<view::IRenderView> createRenderView(
        const std::string& name, const base::toolkit::RectangleI& viewport,
        const content::ContentManagerOption& option) = 0;

    /// The view information of the kind that `data` names, from the factory that the engine was
    /// given. Null for a kind that it does not know.
    virtual std::shared_ptr<config::IViewInfo> createViewInfo(
        const config::ViewInfoData& data) const = 0;

    /// Configures `view`, for the first time or anew. The first time makes its view manager; one
    /// that memory runs short for as it is made is not kept, and `std::bad_alloc` goes on: the
    /// next call makes it again. Touches in progress, on any view, are forgotten.
    virtual std::shared_ptr<config::IViewManager> makeView(
        view::IRenderView* view, const std::shared_ptr<config::IViewInfo>& viewInfo) = 0;

    /// Has no effect: a view is rebuilt through `makeView`.
    virtual void resetRenderView(const std::string& name) = 0;

    /// Null until `makeView` has been called for the view.
    virtual const std::shared_ptr<config::IViewManager>& getViewManager(
        const view::IRenderView& view) const = 0;

    /// Releases the view with its view manager.
    virtual void removeRenderView(const std::string& name) = 0;

    /// The view of that name, or null.
    virtual std::shared_ptr<view::IRenderView> getRenderView(const std::string& name) const = 0;

    /// In order of creation, which is also the order of drawing.
    virtual const RenderViews& getRenderViews() const = 0;

    /// Has `command` run on the frame thread, in posting order. Commands get a millisecond of each
    /// running frame, so a long queue takes several.
    virtual void invoke(const std::shared_ptr<base::command::ICommand>& command) = 0;

    /// The same for touches, which run before all other commands.
    virtual void invokeInputCommand(const std::shared_ptr<base::command::ICommand>& command) = 0;

    /// Runs `task` on the processing thread, and then `completion` in a later frame. Tasks run one
    /// at a time, in order. `name` only labels the request.
    ///
    /// Once the handle's `cancel` has returned, the task is not running and neither function will
    /// start; it waits for a task under way. A stopped engine runs neither, and `stop` drops the
    /// completions that are still due. The processing thread never destroys what they captured.
    virtual std::shared_ptr<base::command::ICommand> requestProcessing(
        base::command::Task task, base::command::Task completion, std::string_view name) = 0;

    virtual const std::shared_ptr<geometry::font::IFontManager>& getFontManager() const = 0;
    virtual const std::shared_ptr<content::asset::AssetManager>& getAssetManager() const = 0;

    /// The lifecycle: `initialize`, `start`, `resume`, frames, `pause`, `stop`, `release`. No step
    /// throws; each logs its outcome, and does nothing if the engine is already in that state.
    virtual void initialize() = 0;
    virtual void start() = 0;
    virtual void resume() = 0;

    /// Frames do nothing until `resume`. Touches in progress are forgotten.
    virtual void pause() = 0;

    /// Drops every view, every listener of the engine's events and the platform interface. The
    /// engine can be started again.
    virtual void stop() = 0;
    virtual void release() = 0;

    /// Whether the engine is started, paused or not.
    virtual bool isActive() const = 0;

    /// Has the views drawn at the next opportunity, even if none of them asks for it.
    virtual void needDrawing() = 0;

    /// Runs one frame. Returns whether there is a new picture to present. Throws nothing: a frame
    /// whose own work fails part of the way is given up with one error line, and the next draws.
    virtual bool render() = 0;

    /// Whole milliseconds since the previous frame. Fractions are carried over to later frames.
    virtual std::uint32_t getElapsedTimeForCurrentFrame() const = 0;

    /// Null for a null view. Throws `std::logic_error` for a view that is not the engine's.
    virtual std::shared_ptr<input::touch::ITouchEventManager> getTouchEventManager(
        const view::IRenderView* view) const = 0;

    /// Null while the engine is stopped.
    virtual input::touch::ITouchEventReceiver* getTouchEventReceiver() const = 0;

    virtual const AppInfo& getAppInfo() const = 0;
    virtual void setAppPlatformInterface(std::shared_ptr<IAppPlatformInterface> platform) = 0;
    virtual std::shared_ptr<IAppPlatformInterface> getAppPlatformInterface() const = 0;

    /// The size of the whole drawing surface, in pixels.
    virtual const base::toolkit::SizeU& getViewSize() const = 0;
    virtual void setViewSize(const base::toolkit::SizeU& size) = 0;

    /// A report on the device, the views and the lifecycle, for people to read.
    virtual std::string getEngineState() const = 0;
};

}  // namespace orvex::app
