#include "public_api/values/protocols/PoiKeyFrames.h"

#include <algorithm>

namespace orvex::bridge {

namespace {

using Frames = std::vector<std::shared_ptr<maps::AnimationKeyFrame>>;

TransformKeyFrame Copy(const maps::TransformAnimationKeyFrame& frame) {
    return {frame.translation(), frame.rotation(), frame.scale(), frame.alpha(),
            frame.interpolation()};
}

ScaleKeyFrame Copy(const maps::ScaleAnimationKeyFrame& frame) {
    return {frame.scale(), frame.interpolation()};
}

AlphaKeyFrame Copy(const maps::AlphaAnimationKeyFrame& frame) {
    return {frame.alpha(), frame.interpolation()};
}

ScaleAlphaKeyFrame Copy(const maps::ScaleAlphaAnimationKeyFrame& frame) {
    return {frame.scale(), frame.alpha(), frame.interpolation()};
}

template <class Kind>
auto CopyAll(const Frames& keyFrames) {
    std::vector<decltype(Copy(std::declval<const Kind&>()))> copies;
    copies.reserve(keyFrames.size());
    for (const auto& frame : keyFrames) {
        if (const auto* ofKind = dynamic_cast<const Kind*>(frame.get())) {
            copies.push_back(Copy(*ofKind));
        }
    }
    return copies;
}

}  // namespace

PoiKeyFrames CopyKeyFrames(const Frames& keyFrames) {
    const auto first = std::ranges::find_if(keyFrames, [](const auto& frame) { return !!frame; });
    if (first == keyFrames.end()) {
        return {};
    }
    const maps::AnimationKeyFrame* frame = first->get();
    if (dynamic_cast<const maps::TransformAnimationKeyFrame*>(frame)) {
        return CopyAll<maps::TransformAnimationKeyFrame>(keyFrames);
    }
    if (dynamic_cast<const maps::ScaleAnimationKeyFrame*>(frame)) {
        return CopyAll<maps::ScaleAnimationKeyFrame>(keyFrames);
    }
    if (dynamic_cast<const maps::AlphaAnimationKeyFrame*>(frame)) {
        return CopyAll<maps::AlphaAnimationKeyFrame>(keyFrames);
    }
    if (dynamic_cast<const maps::ScaleAlphaAnimationKeyFrame*>(frame)) {
        return CopyAll<maps::ScaleAlphaAnimationKeyFrame>(keyFrames);
    }
    return {};
}

}  // namespace orvex::bridge
