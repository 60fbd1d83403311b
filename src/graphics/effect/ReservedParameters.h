#pragma once

#include <cstdint>
#include <vector>

#include "base/toolkit/Rectangle.h"
#include "graphics/IDrawableView.h"
#include "graphics/effect/EffectParameterType.h"
#include "graphics/effect/ParameterValue.h"

namespace orvex::graphics::effect {

/// The matrices that follow from a model transform and the camera, kept across passes and frames
/// while the camera stays where it was. A tile's layers share one transform and are drawn in
/// several passes, so most draws find their products here instead of forming them again.
///
/// A transform is found by its address and then checked against the numbers it held when its
/// products were made, so one that changes, or a new one made where an old one lay, is worked out
/// afresh. Everything is forgotten as soon as a pass runs with other camera matrices.
class ModelParameterCache {
public:
    /// The products of one transform; each is formed the first time it is asked for.
    struct Entry {
        enum Product : std::uint8_t { kMvp = 1, kM = 2, kMv = 4 };

        const math::Matrix4d* transform = nullptr;
        std::uint32_t generation = 0;
        std::uint8_t products = 0;
        math::Matrix4d model;
        math::Matrix4f mvp;
        math::Matrix4f m;
        math::Matrix4f mv;
    };

    /// Forgets every entry unless the camera matrices are those that the entries were made with.
    void useCamera(const math::Matrix4d& viewMatrix, const math::Matrix4d& viewProjection,
                   const math::Vector3d& center);

    /// The entry of the transform at that address, emptied if it is new or its numbers changed.
    Entry& find(const math::Matrix4d& transform);

    /// Forgets every entry.
    void clear();

private:
    /// Slots of the open table; it is emptied when half of them are taken.
    static constexpr std::uint32_t kSlots = 256;

    std::vector<Entry> _entries;
    std::uint32_t _generation = 1;
    std::uint32_t _used = 0;
    bool _hasCamera = false;
    math::Matrix4d _viewMatrix;
    math::Matrix4d _viewProjection;
    math::Vector3d _center;
};

/// Computes the shader parameters that follow from a view and a model transform. It holds the
/// camera as it was at construction, so a pass makes one each time it runs.
///
/// World positions are too large for floats. Every product is formed in double, after the reference
/// centre has been subtracted, and only the result is narrowed.
class ReservedParameters {
public:
    /// `targetViewport` is the part of the bound render target that is drawn into.
    /// With a `cache`, the products of the model transform are looked up there and kept there.
    ReservedParameters(const IDrawableView& view, const base::toolkit::RectangleI& targetViewport,
                       ModelParameterCache* cache = nullptr);

    /// The values that are the same for every draw of the pass. False for any other type.
    bool tryGetViewValue(EffectParameterType type, ParameterValue& out) const;

    /// The values that depend on the model transform. False for any other type.
    bool tryGetModelValue(EffectParameterType type, const math::Matrix4d& model,
                          ParameterValue& out) const;

    /// Whether the products of model transforms are kept in a cache, so that a draw can look its
    /// transform up once with `findProducts` and take every product from `getProduct`.
    bool keepsProducts() const { return _cache != nullptr; }
    static bool IsProduct(EffectParameterType type);

    /// The cache's entry of `model`. Only where `keepsProducts`.
    ModelParameterCache::Entry& findProducts(const math::Matrix4d& model) const;

    /// The product of type `type` (see `IsProduct`) of the entry's transform, formed the first
    /// time.
    const math::Matrix4f& getProduct(ModelParameterCache::Entry& entry,
                                     EffectParameterType type) const;

private:
    math::Matrix4d _relativeToCenter(const math::Matrix4d& model) const;
    math::Vector4f _getLenseVector() const;
    bool _tryGetProduct(EffectParameterType type, const math::Matrix4d& model,
                        ParameterValue& out) const;
    math::Matrix4f _computeProduct(EffectParameterType type, const math::Matrix4d& model) const;

    LenseState _lense;
    math::Matrix4d _viewMatrix;
    math::Matrix4d _viewProjection;
    math::Vector3d _center;
    base::toolkit::RectangleI _viewport;
    base::toolkit::RectangleI _targetViewport;
    ModelParameterCache* _cache;
};

}  // namespace orvex::graphics::effect
