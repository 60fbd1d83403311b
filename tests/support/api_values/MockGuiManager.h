#pragma once

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "public_api/values/protocols/MapGuiManagerProtocol.h"

namespace orvex::test {

/// Stands in for a map's GUI bridge manager.
struct MockGuiManager : bridge::MapGuiManagerProtocol {
    MockGuiManager();
    ~MockGuiManager() override;

    using Name = const std::string&;
    using Sprite = std::shared_ptr<const maps::SpriteGuiDescription>;
    using Origin = const maps::GuiAlignment&;
    using Offset = const maps::Point&;

    MOCK_METHOD(void, createSpriteGui, (Sprite, Name, Made));
    MOCK_METHOD(void, updateSpriteGui, (Sprite, Name, Made));
    MOCK_METHOD(void, removeSpriteGui, (Name, Name));
    MOCK_METHOD(void, showSpriteGui, (Name, Name));
    MOCK_METHOD(void, hideSpriteGui, (Name, Name));
    MOCK_METHOD(void, setSpriteGuiZOrder, (Name, std::int32_t, Name));
    MOCK_METHOD(void, setSpriteGuiOrigin, (Name, Origin, Name));
    MOCK_METHOD(void, setSpriteGuiPosition, (Name, Offset, Name));
    MOCK_METHOD(void, setSpriteGuiOrientation, (Name, double, Name));
    MOCK_METHOD(bool, getSpriteGuiIsShow, (Name, Name));
    MOCK_METHOD(void, setSpriteGuiLayerVisible, (bool, Name));
    MOCK_METHOD(bool, getSpriteGuiLayerVisible, (Name));
    MOCK_METHOD(void, clearAllSprites, (Name));
    MOCK_METHOD(void, setInfoWindowLayerVisible, (bool, Name));
    MOCK_METHOD(bool, getInfoWindowLayerVisible, (Name));
    MOCK_METHOD(void, clearAllInfoWindows, (Name));
    MOCK_METHOD(void, showScaleBar, (Name));
    MOCK_METHOD(void, hideScaleBar, (Name));
    MOCK_METHOD(void, setScaleBarPosition, (Origin, Offset, Name));
    MOCK_METHOD(void, setScaleBarAutoDisappear, (bool, Name));
    MOCK_METHOD(void, setScaleBarFadeInOutOptions, (const maps::FadeInOutOptions&, Name));
    MOCK_METHOD(void, showCompass, (Name));
    MOCK_METHOD(void, hideCompass, (Name));
    MOCK_METHOD(void, setCompassPosition, (Origin, Offset, Name));
    MOCK_METHOD(void, setLogoPosition, (Origin, Offset, Name));
    MOCK_METHOD(void, startAnimationBitmap, (Name, Name, std::int64_t, Name));
    MOCK_METHOD(void, stopAnimationBitmap, (Name, Name, std::int64_t, Name));
    MOCK_METHOD(void, resumeAnimationBitmap, (Name, Name, std::int64_t, Name));
    MOCK_METHOD(void, pauseAnimationBitmap, (Name, Name, std::int64_t, Name));

    using Window = std::shared_ptr<const maps::InfoWindowDescription>;
    MOCK_METHOD(void, createInfoWindow, (Window, Name, Made));
    MOCK_METHOD(void, updateInfoWindow, (Window, Name, Made));
    MOCK_METHOD(void, removeInfoWindow, (Name, Name));
    MOCK_METHOD(void, showInfoWindow, (Name, bool, bool, Name, bridge::CameraUntaken));
    MOCK_METHOD(void, hideInfoWindow, (Name, Name));
    MOCK_METHOD(void, moveInfoWindow, (Name, const maps::MapPoint&, std::uint64_t, Name));
    MOCK_METHOD(void, setInfoWindowZOrder, (Name, std::int32_t, Name));
    MOCK_METHOD(void, setInfoWindowPosition, (Name, const maps::MapPoint&, Name));
    MOCK_METHOD(bool, getInfoWindowIsShow, (Name, Name));

    MOCK_METHOD(void, createInfoWindowAnimator,
                (Name, const maps::AnimationInterpolation&, std::uint64_t, float, bool, Name,
                 Made));
    MOCK_METHOD(void, removeInfoWindowAnimator, (Name, Name));
    MOCK_METHOD(void, clearAllInfoWindowAnimators, (Name));
    MOCK_METHOD(void, addInfoWindows, (const std::vector<std::string>&, Name, Name));
    MOCK_METHOD(void, clearAllInfoWindowsInAnimator, (Name, Name));
    MOCK_METHOD(void, startAnimator, (Name, Name, Completion));
    MOCK_METHOD(void, stopAnimator, (Name, Name));
    MOCK_METHOD(bool, getIsStartAnimator, (Name, Name));
};

}  // namespace orvex::test
