#pragma once

#include <orvex/platform/Geometry.h>
#include <orvex/platform/Image.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/AppFwd.h"
#include "bridge/HostedView.h"
#include "bridge/ImageConversion.h"

namespace orvex::app {
class AppShareBoard;
class EventMediator;
}  // namespace orvex::app

namespace orvex::bridge {

/// The bridge's hold on one run of an engine, from its start to its stop: whether calls are still
/// accepted, and what the bridge keeps for each view. The controller makes it, and shares it with
/// the engine interface and every bridge manager. UI thread only.
class MapAppModule : public std::enable_shared_from_this<MapAppModule> {
public:
    using ViewTask = std::function<void(const HostedView&)>;

    /// `engine` is not null.
    explicit MapAppModule(std::shared_ptr<app::IAppEngine> engine);
    ~MapAppModule();

    const std::shared_ptr<app::IAppEngine>& engine() const { return _engine; }

    void onControllerInitialized() { _initialized = true; }
    void onControllerDestroyed() { _initialized = false; }
    bool isInitialized() const { return _initialized; }

    /// Throws `OXInitializeException` unless the module is initialized.
    void checkInitialized() const;

    /// Drops every share board and event mediator.
    void dispose();

    /// Adding keeps one that the view has already. The getters answer null for an unknown name.
    void addEventMediator(const std::string& viewName);
    /// Makes the view's mediator anew, for a new configuration, before the old one goes: where
    /// memory is too short for the new one, the old one stays, with one error line.
    void renewEventMediator(const std::string& viewName);
    void removeEventMediator(const std::string& viewName);
    std::shared_ptr<app::EventMediator> getEventMediator(const std::string& viewName) const;
    void addAppShareBoard(const std::string& viewName);
    void removeAppShareBoard(const std::string& viewName);
    std::shared_ptr<app::AppShareBoard> getAppShareBoard(const std::string& viewName) const;

    std::shared_ptr<view::IRenderView> getRenderView(const std::string& viewName) const;
    /// Nothing for a view that is unknown, or that is leaving.
    std::optional<HostedView> findView(const std::string& viewName) const;

    /// The host has removed the view, whose release the engine runs in a later frame. Until then
    /// it stays in the engine, but is not found: what was queued for it meanwhile does not run.
    void onViewLeaving(const std::string& viewName);
    /// The engine has released the view.
    void onViewReleased(const std::string& viewName);

    /// Has `task` run at the start of a later frame, in posting order. It is dropped if the engine
    /// is being stopped by then, or the view has gone, even if another has taken its name; and
    /// where memory is too short to post it, with one error line.
    void post(const std::string& viewName, ViewTask task) const;

    /// `completion` as the engine is to hold it for the view: it does nothing once the view has
    /// gone or the engine is being stopped, although the engine may have queued it long before.
    /// Empty stays empty.
    std::function<void()> whileHosted(const std::string& viewName,
                                      std::function<void()> completion) const;

    /// Posts the view's new place, in points.
    void resizeSubView(const std::string& viewName, const platform::Rect& rect) const;

    /// The view's copy of `image`, which is made on first use. No image gives a transparent pixel;
    /// an unknown view, or an image that cannot be converted, gives null. Where memory is too short
    /// to convert it, null too, with one error line: for what is made again as the host changes it.
    ImageDataPtr getImageData(const platform::ImagePtr& image, const std::string& viewName) const;

    /// The same, but where memory is too short it throws `std::bad_alloc`: for what is kept under
    /// an id as it was first made, such as a style, which must fail whole so that the same
    /// addition makes it once memory is back.
    ImageDataPtr convertImage(const platform::ImagePtr& image, const std::string& viewName) const;

    /// The name under which views keep an image: "api://" and its digest. Nothing for no image, or
    /// one that cannot be encoded; `std::bad_alloc` where memory is too short to encode it.
    static std::optional<std::string> getAssetId(const platform::ImagePtr& image);
    static std::optional<std::string> getPNGDataAssetId(platform::Image::Bytes png);

    /// The MD5, in hexadecimal, of the checksums of a PNG's chunks, which stand in for its pixels.
    /// Any bytes will do: the walk ends at the first chunk that is not whole.
    static std::string createMD5(platform::Image::Bytes png);
    static std::string insertAPIPrefix(std::string_view name);

private:
    /// The view of the name while it is still `addressee`, and the engine is not being stopped.
    std::optional<HostedView> _findAddressee(
        const std::string& viewName, const std::weak_ptr<view::IRenderView>& addressee) const;

    template <class T>
    using ByViewName = std::unordered_map<std::string, std::shared_ptr<T>>;

    /// First, since the mediators use it to the end.
    const std::shared_ptr<app::IAppEngine> _engine;
    bool _initialized = false;
    ByViewName<app::EventMediator> _eventMediators;
    ByViewName<app::AppShareBoard> _shareBoards;
    /// Views that the host has removed and the engine has yet to release, by their own identity,
    /// since a new view may take the name.
    std::unordered_map<std::string, std::weak_ptr<view::IRenderView>> _leaving;
};

}  // namespace orvex::bridge
