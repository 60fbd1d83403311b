/*
 * Turns the host's GUI calls into commands on the engine's GUI manager of one named view. Setters
 * capture their arguments by value and hand a lambda to `_post<Gui>`, getters run theirs through
 * `_query<Gui>`, and the calls that report to `made` use `_postMaking<Gui>` with a second lambda
 * that checks the result. Host names get a prefix before sprites and animated images are looked
 * up, and the id of what comes back is compared with the name, since the layer may answer with a
 * placeholder. Lengths are multiplied by the view's reference scale inside the command.
 * Info-window commands are passed on to `InfoWindowTasks`.
 */
#include "bridge/managers/MapGuiManager.h"

#include <utility>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "app/api/gui/Compass.h"
#include "app/api/gui/GuiLayers.h"
#include "app/api/gui/Logo.h"
#include "app/api/gui/MapGuiManager.h"
#include "app/api/gui/ScaleBar.h"
#include "app/api/gui/animation/IInfoWindowAnimator.h"
#include "app/api/gui/animation/InfoWindowAnimationData.h"
#include "app/api/gui/component/AnimationBitmap.h"
#include "bridge/GuiComponentConverter.h"
#include "bridge/managers/InfoWindowTasks.h"
#include "math/algebra/EulerAngle.h"
#include "public_api/values/GuiDescription.h"
#include "public_api/values/InfoWindowDescription.h"

namespace orvex::bridge {

namespace {

using Gui = app::api::MapGuiManager;
using app::api::gui::ISprite;
using app::api::gui::SpriteData;
using app::api::gui::component::AnimationBitmap;
namespace motion = app::api::gui::animation;

// The host's "shop" becomes "sg_shop". Creation, lookup, the check after making and removal must
// agree on this name, or a sprite added under one name would be sought under another.
std::string SpriteName(std::string_view guiName) {
    return std::string(MapGuiManager::kSpritePrefix).append(guiName);
}

// Needs a `HostedView`, so it can be used only inside a command or query. That is why positions
// are captured in points and converted when the lambda runs.
float ReferenceScale(const HostedView& view) {
    return view.engine.getAppInfo().deviceInfo.display.referenceScale;
}

/// The layer's sprite of that name. A name that it lacks gives its placeholder, which must not be
/// changed, since every such name shares it.
std::shared_ptr<ISprite> FindSprite(Gui& gui, const std::string& engineName) {
    auto sprite = gui.getSpriteLayer()->getSprite(engineName);
    // The comparison of ids tells a real sprite from the placeholder. If the layer lacks "sg_a",
    // what it returns does not carry the id "sg_a", so the result is null and the caller changes
    // nothing.
    return sprite && sprite->getId() == engineName ? sprite : nullptr;
}

/// Runs `operation` on the sprite of a GUI, if the engine has it.
template <class Operation>
auto OnSprite(const std::string& guiName, Operation operation) {
    // The callable owns the prefixed name and the operation, because it runs after the method that
    // posted it has returned. The lookup is inside it, so it sees the sprites that the layer holds
    // at that moment, not those at the time of the call.
    return [engineName = SpriteName(guiName), operation = std::move(operation)](
               Gui& gui, const HostedView& view) {
        if (const auto sprite = FindSprite(gui, engineName)) {
            operation(*sprite, view);
        }
    };
}

/// The engine's record of a sprite GUI, read now.
SpriteData SpriteRecord(const maps::SpriteGuiDescription& gui, const std::string& viewName,
                        const HostedView& view) {
    // Creating and updating both build their record here, so a new field of the description has to
    // be converted in one place only. It reads the view's scale and app module, and so has to run
    // inside a command.
    SpriteData record;
    record.viewTransform.positionOrigin = MapGuiManager::toLayoutInfo(gui.origin);
    record.viewTransform.position =
        MapGuiManager::toScreenOffset(gui.position, ReferenceScale(view));
    // Only the third Euler angle is set. The host's number is narrowed to float and used without a
    // change of unit, the same number that `setSpriteGuiOrientation` passes on directly.
    record.viewTransform.orientation =
        math::EulerAnglef(0.0f, 0.0f, static_cast<float>(gui.orientation)).toQuaternion();
    // `main` may be null. The record then goes to the engine with `content` as it was constructed,
    // and the sprite still has its place, z-order and id.
    if (gui.main) {
        record.content =
            GuiComponentConverter::convertGuiComponent(*gui.main, viewName, view.appModule);
    }
    // The inner cast fixes the width at 32 bits: a wider host value such as 4294967298 keeps its
    // low 32 bits and arrives as 2.
    record.zOrder = static_cast<int>(static_cast<std::int32_t>(gui.zOrder));
    // This prefixed id is the one that `FindSprite` compares and that `holdsSprite` is asked for
    // later.
    record.id = SpriteName(gui.name);
    return record;
}

}  // namespace

app::api::gui::LayoutInfo MapGuiManager::toLayoutInfo(const maps::GuiAlignment& origin) {
    using app::api::gui::Horizontal;
    using app::api::gui::Vertical;
    // The host's numbers are cast straight to the engine's enums without a table, so both sides
    // must number their alignments alike. A value added on one side only would pass through here
    // unnoticed.
    return {static_cast<Vertical>(static_cast<std::uint32_t>(origin.vAlign)),
            static_cast<Horizontal>(static_cast<std::uint32_t>(origin.hAlign))};
}

math::Vector2f MapGuiManager::toScreenOffset(const maps::Point& offset, float referenceScale) {
    // The product is formed first and then narrowed to float. An offset of (10, 4) at a reference
    // scale of 2 gives (20, 8), and a negative offset keeps its sign.
    return {static_cast<float>(offset.x * referenceScale),
            static_cast<float>(offset.y * referenceScale)};
}

void MapGuiManager::createSpriteGui(std::shared_ptr<const maps::SpriteGuiDescription> gui,
                                    const std::string& viewName, Made made) {
    checkInitialized();
    // A null description ends the call here: nothing is posted and `made` is not told.
    // `checkInitialized` comes earlier so that it runs in this case too.
    if (!gui) {
        return;
    }
    // Taken before `gui` is moved into the lambda below. The order in which the arguments of one
    // call are evaluated is unspecified, so reading `gui->name` inside the call could meet a
    // pointer that is already empty.
    auto engineName = SpriteName(gui->name);
    // The first lambda makes the sprite and the second answers for `made`. The second asks the
    // layer by name and not the sprite itself, so the two lambdas need no state in common.
    _postMaking<Gui>(
        viewName, std::move(made),
        [gui = std::move(gui), viewName](Gui& manager, const HostedView& view) {
            const auto sprite =
                manager.getSpriteLayer()->addSprite(SpriteRecord(*gui, viewName, view));
            // `addSprite` may give null, and then there is nothing to show. No error is raised
            // here; the check below reports the outcome.
            if (sprite) {
                sprite->show();
            }
        },
        [engineName = std::move(engineName)](const Gui& manager) {
            const auto layer = manager.getSpriteLayer();
            return layer && layer->holdsSprite(engineName);
        });
}

// An update replaces the sprite: the old one is removed and a new one is built from the whole
// description. It is then shown, so a sprite that the host had hidden is visible again after an
// update.
void MapGuiManager::updateSpriteGui(std::shared_ptr<const maps::SpriteGuiDescription> gui,
                                    const std::string& viewName, Made made) {
    checkInitialized();
    if (!gui) {
        return;
    }
    auto engineName = SpriteName(gui->name);
    _postMaking<Gui>(
        viewName, std::move(made),
        [gui = std::move(gui), viewName](Gui& manager, const HostedView& view) {
            const auto layer = manager.getSpriteLayer();
            // The new record first, so that an update that memory is too short to convert leaves
            // the sprite as it was. The z-order comes along: the host's GUI keeps it, and sends it
            // again only on a change.
            const SpriteData record = SpriteRecord(*gui, viewName, view);
            // The old sprite has to go before the new one is added, since both carry the same id.
            // In the other order, the removal by id could take away the sprite that was just
            // added.
            layer->removeSprite(record.id);
            if (const auto sprite = layer->addSprite(record)) {
                sprite->show();
            }
        },
        [engineName = std::move(engineName)](const Gui& manager) {
            const auto layer = manager.getSpriteLayer();
            return layer && layer->holdsSprite(engineName);
        });
}

void MapGuiManager::removeSpriteGui(const std::string& guiName, const std::string& viewName) {
    // Removal goes by name straight to the layer. It does not need `FindSprite`, because it never
    // touches a sprite object and so cannot alter the shared placeholder.
    _post<Gui>(viewName, [engineName = SpriteName(guiName)](Gui& gui) {
        gui.getSpriteLayer()->removeSprite(engineName);
    });
}

void MapGuiManager::showSpriteGui(const std::string& guiName, const std::string& viewName) {
    _post<Gui>(viewName,
               OnSprite(guiName, [](ISprite& sprite, const HostedView&) { sprite.show(); }));
}

void MapGuiManager::hideSpriteGui(const std::string& guiName, const std::string& viewName) {
    _post<Gui>(viewName,
               OnSprite(guiName, [](ISprite& sprite, const HostedView&) { sprite.hide(); }));
}

void MapGuiManager::setSpriteGuiZOrder(const std::string& guiName, std::int32_t zOrder,
                                       const std::string& viewName) {
    _post<Gui>(viewName, OnSprite(guiName, [zOrder](ISprite& sprite, const HostedView&) {
                   sprite.setZOrder(zOrder);
               }));
}

void MapGuiManager::setSpriteGuiOrigin(const std::string& guiName, const maps::GuiAlignment& origin,
                                       const std::string& viewName) {
    // The origin depends on no view, so it is converted while the lambda is being built. The
    // position in the next method has to wait for the view's scale.
    _post<Gui>(viewName, OnSprite(guiName, [origin = toLayoutInfo(origin)](ISprite& sprite,
                                                                           const HostedView&) {
                   sprite.setViewOrigin(origin);
               }));
}

void MapGuiManager::setSpriteGuiPosition(const std::string& guiName, const maps::Point& position,
                                         const std::string& viewName) {
    // Keeps the offset in points and scales it with the view at hand when the command runs: (5, 6)
    // at scale 3 is set as (15, 18).
    _post<Gui>(viewName, OnSprite(guiName, [position](ISprite& sprite, const HostedView& view) {
                   sprite.setViewPosition(toScreenOffset(position, ReferenceScale(view)));
               }));
}

void MapGuiManager::setSpriteGuiOrientation(const std::string& guiName, double orientation,
                                            const std::string& viewName) {
    // Narrowed to float when captured. The sprite gets the plain angle here, while `SpriteRecord`
    // turns the same number into a quaternion.
    _post<Gui>(viewName, OnSprite(guiName, [angle = static_cast<float>(orientation)](
                                               ISprite& sprite, const HostedView&) {
                   sprite.setViewOrientation(angle);
               }));
}

bool MapGuiManager::getSpriteGuiIsShow(const std::string& guiName, const std::string& viewName) {
    return _query<Gui>(viewName, [engineName = SpriteName(guiName)](Gui& gui) {
        // A name that the layer lacks gives null and so false. Asking the layer directly would
        // return the state of the placeholder instead.
        const auto sprite = FindSprite(gui, engineName);
        return sprite && sprite->isShow();
    });
}

void MapGuiManager::setSpriteGuiLayerVisible(bool visible, const std::string& viewName) {
    // Sets the visibility of the layer, which is asked for separately from that of a sprite:
    // `getSpriteGuiIsShow` reads the sprite, and `getSpriteGuiLayerVisible` reads the layer.
    _post<Gui>(viewName, [visible](Gui& gui) { gui.getSpriteLayer()->setVisible(visible); });
}

bool MapGuiManager::getSpriteGuiLayerVisible(const std::string& viewName) {
    return _query<Gui>(viewName, [](Gui& gui) { return gui.getSpriteLayer()->isVisible(); });
}

void MapGuiManager::clearAllSprites(const std::string& viewName) {
    _post<Gui>(viewName, [](Gui& gui) { gui.getSpriteLayer()->clearAllSprites(); });
}

void MapGuiManager::setInfoWindowLayerVisible(bool visible, const std::string& viewName) {
    _post<Gui>(viewName, [visible](Gui& gui) { gui.getInfoWindowLayer()->setVisible(visible); });
}

bool MapGuiManager::getInfoWindowLayerVisible(const std::string& viewName) {
    return _query<Gui>(viewName, [](Gui& gui) { return gui.getInfoWindowLayer()->isVisible(); });
}

void MapGuiManager::clearAllInfoWindows(const std::string& viewName) {
    _post<Gui>(viewName, [](Gui& gui) { gui.getInfoWindowLayer()->clearAllInfoWindows(); });
}

// The compass, the scale bar and the logo are none where memory was too short to make them: the
// command then does nothing, and a later one makes them again.

void MapGuiManager::showScaleBar(const std::string& viewName) {
    _post<Gui>(viewName, [](Gui& gui) {
        if (const auto bar = gui.getSystemGuiLayer()->getScaleBar()) {
            // The bar is hidden first, so that `show` is called on a hidden bar even when it was
            // visible already. `showCompass` has no such step.
            bar->hide();
            bar->show();
        }
    });
}

void MapGuiManager::hideScaleBar(const std::string& viewName) {
    _post<Gui>(viewName, [](Gui& gui) {
        if (const auto bar = gui.getSystemGuiLayer()->getScaleBar()) {
            bar->hide();
        }
    });
}

void MapGuiManager::setScaleBarPosition(const maps::GuiAlignment& origin, const maps::Point& offset,
                                        const std::string& viewName) {
    // Origin and offset belong together, so one command sets both; with two, another command could
    // come between them. The origin is ready at once, and the offset is scaled when the view is
    // known.
    _post<Gui>(viewName, [origin = toLayoutInfo(origin), offset](Gui& gui, const HostedView& view) {
        if (const auto bar = gui.getSystemGuiLayer()->getScaleBar()) {
            bar->setViewOrigin(origin);
            bar->setViewPosition(toScreenOffset(offset, ReferenceScale(view)));
        }
    });
}

void MapGuiManager::setScaleBarAutoDisappear(bool autoDisappear, const std::string& viewName) {
    _post<Gui>(viewName, [autoDisappear](Gui& gui) {
        if (const auto bar = gui.getSystemGuiLayer()->getScaleBar()) {
            bar->setAutoDisappear(autoDisappear);
        }
    });
}

void MapGuiManager::setScaleBarFadeInOutOptions(const maps::FadeInOutOptions& options,
                                                const std::string& viewName) {
    // The three times are copied into the engine's own struct before posting, so the command keeps
    // no reference to the host's options. They are passed on without conversion.
    const app::api::gui::FadeInOutOption option{.fadeInTime = options.fadeInTime,
                                                .fadeOutTime = options.fadeOutTime,
                                                .displayTime = options.displayTime};
    _post<Gui>(viewName, [option](Gui& gui) {
        if (const auto bar = gui.getSystemGuiLayer()->getScaleBar()) {
            bar->setFadeInOutOption(option);
        }
    });
}

void MapGuiManager::showCompass(const std::string& viewName) {
    _post<Gui>(viewName, [](Gui& gui) {
        if (const auto compass = gui.getSystemGuiLayer()->getCompass()) {
            compass->show();
        }
    });
}

void MapGuiManager::hideCompass(const std::string& viewName) {
    _post<Gui>(viewName, [](Gui& gui) {
        if (const auto compass = gui.getSystemGuiLayer()->getCompass()) {
            compass->hide();
        }
    });
}

void MapGuiManager::setCompassPosition(const maps::GuiAlignment& origin, const maps::Point& offset,
                                       const std::string& viewName) {
    _post<Gui>(viewName, [origin = toLayoutInfo(origin), offset](Gui& gui, const HostedView& view) {
        if (const auto compass = gui.getSystemGuiLayer()->getCompass()) {
            compass->setViewOrigin(origin);
            // Scaled as for the scale bar: an offset of (8, 12) at scale 2 reaches the compass as
            // (16, 24).
            compass->setViewPosition(toScreenOffset(offset, ReferenceScale(view)));
        }
    });
}

void MapGuiManager::setLogoPosition(const maps::GuiAlignment& origin, const maps::Point& offset,
                                    const std::string& viewName) {
    // Follows the same pattern as the scale bar and the compass. The position is the one thing
    // about the logo that this class lets the host change.
    _post<Gui>(viewName, [origin = toLayoutInfo(origin), offset](Gui& gui, const HostedView& view) {
        if (const auto logo = gui.getSystemGuiLayer()->getLogo()) {
            logo->setViewOrigin(origin);
            logo->setViewPosition(toScreenOffset(offset, ReferenceScale(view)));
        }
    });
}

template <class Operation>
void MapGuiManager::_onAnimation(const std::string& componentID, const std::string& guiName,
                                 std::int64_t guiType, const std::string& viewName,
                                 Operation operation) {
    // The search has three steps: the GUI by its type and name, the component by its ID, and the
    // cast to an animated image. A step that fails leaves a null pointer, and the operation is not
    // run. The arguments are copied because the command outlives the references.
    _post<Gui>(viewName, [componentID, guiName, guiType, operation](Gui& gui) {
        std::shared_ptr<app::api::gui::component::GuiComponentBase> found;
        // Type 0 stands for a sprite GUI, and any other value is taken for an info window.
        if (guiType == 0) {
            if (const auto sprite = FindSprite(gui, SpriteName(guiName))) {
                found = sprite->findComponent(componentID);
            }
        } else {
            const std::string engineName =
                std::string(MapGuiManager::kInfoWindowPrefix).append(guiName);
            const auto window = gui.getInfoWindowLayer()->getInfoWindow(engineName);
            // The same test of ids as in `FindSprite`. For the host's "menu" the window must carry
            // the id "iw_menu", or else its components are not searched.
            if (window && window->getId() == engineName) {
                found = window->findComponent(componentID);
            }
        }
        // The cast also turns away a component that exists under this ID but is of another kind.
        // Casting a null `found` gives null, so the failures above need no test of their own.
        if (const auto animation = std::dynamic_pointer_cast<AnimationBitmap>(found)) {
            operation(*animation);
        }
    });
}

void MapGuiManager::startAnimationBitmap(const std::string& componentID, const std::string& guiName,
                                         std::int64_t guiType, const std::string& viewName) {
    // This command and the three after it share the search in `_onAnimation` and differ only in
    // the call that they make on the animation found.
    _onAnimation(componentID, guiName, guiType, viewName,
                 [](AnimationBitmap& animation) { animation.start(); });
}

void MapGuiManager::stopAnimationBitmap(const std::string& componentID, const std::string& guiName,
                                        std::int64_t guiType, const std::string& viewName) {
    _onAnimation(componentID, guiName, guiType, viewName,
                 [](AnimationBitmap& animation) { animation.stop(); });
}

void MapGuiManager::resumeAnimationBitmap(const std::string& componentID,
                                          const std::string& guiName, std::int64_t guiType,
                                          const std::string& viewName) {
    _onAnimation(componentID, guiName, guiType, viewName,
                 [](AnimationBitmap& animation) { animation.resume(); });
}

void MapGuiManager::pauseAnimationBitmap(const std::string& componentID, const std::string& guiName,
                                         std::int64_t guiType, const std::string& viewName) {
    _onAnimation(componentID, guiName, guiType, viewName,
                 [](AnimationBitmap& animation) { animation.pause(); });
}

// Info windows. Each command does its work through `InfoWindowTasks` when it runs.

void MapGuiManager::createInfoWindow(std::shared_ptr<const maps::InfoWindowDescription> window,
                                     const std::string& viewName, Made made) {
    checkInitialized();
    if (!window) {
        return;
    }
    // Creating and updating take the same path. Only the task differs, and `_postWindow` needs a
    // window that is not null, which the test above ensures.
    _postWindow(std::move(window), viewName, std::move(made), &InfoWindowTasks::create);
}

void MapGuiManager::_postWindow(std::shared_ptr<const maps::InfoWindowDescription> window,
                                const std::string& viewName, Made made, WindowTask task) {
    // A description that the engine refuses is the host's to mend with an update: it keeps that
    // window.
    auto refused = std::make_shared<bool>(false);
    // Read before `window` is moved into the first lambda. The flag above is shared by both
    // lambdas: the first writes it after the task has run, and the second reads it for the answer.
    auto engineName = InfoWindowTasks::engineName(window->name);
    _postMaking<Gui>(
        viewName, std::move(made),
        [window = std::move(window), refused, task](Gui&, const HostedView& view) {
            *refused = !task(view, *window);
        },
        [refused, name = std::move(engineName)](const Gui& manager) {
            const auto layer = manager.getInfoWindowLayer();
            // A refused description counts as success for `made`: the task returns false,
            // `*refused` becomes true, and the layer is not asked. If the task accepted it, the
            // answer is whether the layer holds the window, so a window that could not be made
            // gives false.
            return *refused || (layer && layer->holdsInfoWindow(name));
        });
}

void MapGuiManager::updateInfoWindow(std::shared_ptr<const maps::InfoWindowDescription> window,
                                     const std::string& viewName, Made made) {
    checkInitialized();
    if (!window) {
        return;
    }
    _postWindow(std::move(window), viewName, std::move(made), &InfoWindowTasks::update);
}

void MapGuiManager::removeInfoWindow(const std::string& guiName, const std::string& viewName) {
    // The host's own name is passed without a prefix, here and in the other commands that go
    // through `InfoWindowTasks`.
    _post<Gui>(viewName,
               [guiName](Gui&, const HostedView& view) { InfoWindowTasks::remove(view, guiName); });
}

void MapGuiManager::showInfoWindow(const std::string& guiName, bool autoMove, bool callback,
                                   const std::string& viewName, CameraUntaken untaken) {
    // The callback is kept only if the camera is to move and the host asked to be told. With
    // `autoMove` true and `callback` false, an empty function takes its place, and the host's one
    // is not carried into the command.
    untaken = autoMove && callback ? _whileHosted(viewName, std::move(untaken)) : CameraUntaken();
    _post<Gui>(viewName, [guiName, autoMove, callback, untaken = std::move(untaken)](
                             Gui&, const HostedView& view) {
        InfoWindowTasks::show(view, guiName, autoMove, callback, untaken);
    });
}

void MapGuiManager::hideInfoWindow(const std::string& guiName, const std::string& viewName) {
    _post<Gui>(viewName,
               [guiName](Gui&, const HostedView& view) { InfoWindowTasks::hide(view, guiName); });
}

void MapGuiManager::moveInfoWindow(const std::string& guiName, const maps::MapPoint& position,
                                   std::uint64_t duration, const std::string& viewName) {
    // Keeps the low 32 bits of the duration: 500 stays 500, while 4294967796 also becomes 500.
    const auto milliseconds = static_cast<std::uint32_t>(duration);
    _post<Gui>(viewName, [guiName, position, milliseconds](Gui&, const HostedView& view) {
        InfoWindowTasks::moveAt(view, guiName, position, milliseconds);
    });
}

void MapGuiManager::setInfoWindowZOrder(const std::string& guiName, std::int32_t zOrder,
                                        const std::string& viewName) {
    _post<Gui>(viewName, [guiName, zOrder](Gui&, const HostedView& view) {
        InfoWindowTasks::setZOrder(view, guiName, zOrder);
    });
}

void MapGuiManager::setInfoWindowPosition(const std::string& guiName,
                                          const maps::MapPoint& position,
                                          const std::string& viewName) {
    _post<Gui>(viewName, [guiName, position](Gui&, const HostedView& view) {
        InfoWindowTasks::setPosition(view, guiName, position);
    });
}

bool MapGuiManager::getInfoWindowIsShow(const std::string& guiName, const std::string& viewName) {
    // Captures the name by reference, unlike the posted commands. The query has to have its answer
    // before this method returns, so the reference is still good while the lambda runs.
    return _query<Gui>(viewName, [&guiName](Gui&, const HostedView& view) {
        return InfoWindowTasks::isShow(view, guiName);
    });
}

// Info-window animators. Each task finds its animator when it runs: the stand-in for an unknown
// id, which never starts.

namespace {

/// Has `operation` run on the animator of an id.
template <class Operation>
auto OnAnimator(std::string animatorID, Operation operation) {
    return [animatorID = std::move(animatorID), operation = std::move(operation)](Gui& gui) {
        if (const auto animator = gui.getInfoWindowAnimator(animatorID)) {
            operation(*animator);
        }
    };
}

}  // namespace

void MapGuiManager::createInfoWindowAnimator(const std::string& animatorID,
                                             const maps::AnimationInterpolation& interpolation,
                                             std::uint64_t playCount, float pixelHeight,
                                             bool hideAtStop, const std::string& viewName,
                                             Made made) {
    _postMaking<Gui>(
        viewName, std::move(made),
        [=](Gui& gui, const HostedView& view) {
            // The record is built in the command because the height needs the view's scale: 20
            // points at scale 2 become 40.
            motion::InfoWindowDropAnimationData data;
            data.id = animatorID;
            data.interpolation = {
                .duration = interpolation.duration,
                .repeatCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(playCount)),
                .method = static_cast<math::interpolation::InterpolationMethod>(
                    static_cast<std::int32_t>(interpolation.method)),
            };
            data.hideAtStop = hideAtStop;
            // Points to the engine's units; the engine brings them to the screen.
            data.pixelHeight = ReferenceScale(view) * pixelHeight;
            gui.addInfoWindowDropAnimator(data);
        },
        [animatorID](const Gui& gui) { return gui.holdsInfoWindowAnimator(animatorID); });
}

void MapGuiManager::removeInfoWindowAnimator(const std::string& animatorID,
                                             const std::string& viewName) {
    _post<Gui>(viewName, [animatorID](Gui& gui) { gui.removeInfoWindowAnimator(animatorID); });
}

void MapGuiManager::clearAllInfoWindowAnimators(const std::string& viewName) {
    _post<Gui>(viewName, &Gui::clearAllInfoWindowAnimators);
}

void MapGuiManager::addInfoWindows(const std::vector<std::string>& guiNames,
                                   const std::string& animatorID, const std::string& viewName) {
    _post<Gui>(viewName, [guiNames, animatorID](Gui& gui) {
        const auto animator = gui.getInfoWindowAnimator(animatorID);
        const auto layer = gui.getInfoWindowLayer();
        // The animator and the layer are looked up once for the whole list, and without either of
        // them no window is added.
        if (!animator || !layer) {
            return;
        }
        for (const auto& name : guiNames) {
            // Names are taken in the host's order, and a name that is given twice is passed on
            // twice.
            animator->addInfoWindow(layer->getInfoWindow(InfoWindowTasks::engineName(name)));
        }
    });
}

void MapGuiManager::clearAllInfoWindowsInAnimator(const std::string& animatorID,
                                                  const std::string& viewName) {
    _post<Gui>(viewName, OnAnimator(animatorID, [](motion::IInfoWindowAnimator& animator) {
                   animator.clearInfoWindows();
               }));
}

void MapGuiManager::startAnimator(const std::string& animatorID, const std::string& viewName,
                                  Completion completion) {
    // Wrapped once, here; the engine shares it.
    motion::IInfoWindowAnimator::Completion task;
    // Without a completion `task` stays null, and the animator is started with that. Otherwise the
    // lambda below copies only the shared pointer, so copying the command does not copy the host's
    // function.
    if (completion) {
        task = std::make_shared<base::command::Task>(_whileHosted(viewName, std::move(completion)));
    }
    _post<Gui>(viewName, OnAnimator(animatorID, [task](motion::IInfoWindowAnimator& animator) {
                   animator.start(task);
               }));
}

void MapGuiManager::stopAnimator(const std::string& animatorID, const std::string& viewName) {
    _post<Gui>(viewName, OnAnimator(animatorID, [](motion::IInfoWindowAnimator& animator) {
                   animator.stop();
               }));
}

bool MapGuiManager::getIsStartAnimator(const std::string& animatorID, const std::string& viewName) {
    return _query<Gui>(viewName, [&animatorID](Gui& gui) {
        const auto animator = gui.getInfoWindowAnimator(animatorID);
        // False for a missing animator as well as for one that is not running; a caller cannot
        // tell the two apart.
        return animator && animator->isStart();
    });
}

}  // namespace orvex::bridge
