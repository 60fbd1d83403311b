/*
 * Turns a camera and a model transform into the float values that shaders take.
 * `ReservedParameters` copies the camera when constructed and hands it to the optional cache,
 * which empties itself if the camera differs. A draw then finds the entry of its transform and
 * takes products from it, each computed on first request. Without a cache the same computation
 * runs on every request, so both ways give equal results.
 */
#include "graphics/effect/ReservedParameters.h"

#include <cstring>

namespace orvex::graphics::effect {

using math::Matrix4d;
using math::Matrix4f;
using math::Vector4f;

namespace {

Vector4f Narrow(double x, double y, double z, double w) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
            static_cast<float>(w)};
}

// The fourth component is 1, which marks a position, so that a matrix applied to it also
// translates it.
Vector4f NarrowPoint(const math::Vector3d& point) {
    return Narrow(point.x, point.y, point.z, 1.0);
}

template <class Value>
bool Give(const Value& value, ParameterValue& out) {
    out.set(value);
    return true;
}

/// Bit for bit, so that a transform whose numbers are unchanged gives exactly the products it gave.
template <class Value>
bool SameBits(const Value& a, const Value& b) {
    // Values that are equal but differ in bits, such as 0.0 and -0.0, count as changed; that costs
    // only a new computation.
    return std::memcmp(&a, &b, sizeof(Value)) == 0;
}

// The low four address bits are dropped, the multiplication mixes the rest, and the upper half of
// the 64-bit result is masked to the table. The mask works only for a power of two: 256 slots give
// 255.
std::uint32_t SlotOf(const Matrix4d* transform, std::uint32_t slots) {
    const auto address = reinterpret_cast<std::uintptr_t>(transform);
    return static_cast<std::uint32_t>((address >> 4) * 0x9E3779B97F4A7C15ull >> 32) & (slots - 1);
}

}  // namespace

void ModelParameterCache::useCamera(const Matrix4d& viewMatrix, const Matrix4d& viewProjection,
                                    const math::Vector3d& center) {
    // The centre is compared as well as the matrices, because every cached product has it
    // subtracted.
    if (_hasCamera && SameBits(_viewMatrix, viewMatrix) &&
        SameBits(_viewProjection, viewProjection) && SameBits(_center, center)) {
        return;
    }
    clear();
    _hasCamera = true;
    _viewMatrix = viewMatrix;
    _viewProjection = viewProjection;
    _center = center;
}

// Open addressing with linear probing. A slot is taken only if its generation is the current one,
// so the probe stops at the transform's own entry or at the first free slot. It must end, since at
// most half the slots are ever taken. The table is allocated on first use and not resized after
// that, but a later call may give the same slot to another transform.
ModelParameterCache::Entry& ModelParameterCache::find(const Matrix4d& transform) {
    static_assert((kSlots & (kSlots - 1)) == 0);
    if (_entries.empty()) {
        _entries.resize(kSlots);
    }
    std::uint32_t slot = SlotOf(&transform, kSlots);
    while (_entries[slot].generation == _generation && _entries[slot].transform != &transform) {
        slot = (slot + 1) & (kSlots - 1);
    }
    Entry* entry = &_entries[slot];
    if (entry->generation == _generation) {
        // The address matches but the numbers may not, if the matrix was edited or another now
        // lies there. Resetting the mask makes all three products stale at once.
        if (!SameBits(entry->model, transform)) {
            entry->model = transform;
            entry->products = 0;
        }
        return *entry;
    }
    // With 256 slots the 129th distinct transform empties the table. The home slot must then be
    // taken again: the free slot found before may lie further along, and a later probe would stop
    // at the empty home slot and miss the entry.
    if (_used >= kSlots / 2) {
        clear();
        entry = &_entries[SlotOf(&transform, kSlots)];
    }
    ++_used;
    entry->transform = &transform;
    entry->generation = _generation;
    entry->products = 0;
    entry->model = transform;
    return *entry;
}

// Raising the generation frees every slot without touching the entries. Generation 0 is kept for
// slots that were never filled, so the counter starts at 1 and skips 0 when it wraps.
void ModelParameterCache::clear() {
    _used = 0;
    if (++_generation == 0) {
        // After a wrap an old entry could pass for a current one.
        for (Entry& entry : _entries) {
            entry.generation = 0;
        }
        _generation = 1;
    }
}

// The initialisers rely on the declaration order of the members: `_lense` and `_viewMatrix` must
// come before `_viewProjection`. As the cache is bound to this camera here, an object must be
// finished with it before one with another camera is made on the same cache.
ReservedParameters::ReservedParameters(const IDrawableView& view,
                                       const base::toolkit::RectangleI& targetViewport,
                                       ModelParameterCache* cache)
    : _lense(view.getLenseState()),
      _viewMatrix(view.getReferenceViewMatrix()),
      _viewProjection(_lense.projection * _viewMatrix),
      _center(view.getReferenceCenter()),
      _viewport(view.getViewportRectangle()),
      _targetViewport(targetViewport),
      _cache(cache) {
    if (_cache) {
        _cache->useCamera(_viewMatrix, _viewProjection, _center);
    }
}

bool ReservedParameters::tryGetViewValue(EffectParameterType type, ParameterValue& out) const {
    switch (type) {
        case EffectParameterType::P:
            return Give(Matrix4f(_lense.projection), out);
        case EffectParameterType::V:
            return Give(Matrix4f(_viewMatrix), out);
        case EffectParameterType::Vp:
            return Give(Matrix4f(_viewProjection), out);
        case EffectParameterType::InvP:
            return Give(Matrix4f(_lense.projection).inverse(), out);
        case EffectParameterType::InvV:
            return Give(Matrix4f(_viewMatrix).inverse(), out);
        case EffectParameterType::RefCenter:
            return Give(NarrowPoint(_center), out);
        // One texel of the target as a fraction of its size: 800 by 400 gives (0.00125, 0.0025, 0,
        // 0).
        case EffectParameterType::TexelIncrement:
            return Give(Narrow(1.0 / _targetViewport.width, 1.0 / _targetViewport.height, 0, 0),
                        out);
        // Uses the view's own rectangle, not the target's: 1000 by 500 gives (0.001, 0.002, 1000,
        // 500).
        case EffectParameterType::Viewport:
            return Give(Narrow(1.0 / _viewport.width, 1.0 / _viewport.height, _viewport.width,
                               _viewport.height),
                        out);
        case EffectParameterType::CameraLense:
            return Give(_getLenseVector(), out);
        default:
            return false;
    }
}

bool ReservedParameters::tryGetModelValue(EffectParameterType type, const Matrix4d& model,
                                          ParameterValue& out) const {
    switch (type) {
        case EffectParameterType::Mvp:
        case EffectParameterType::M:
        case EffectParameterType::Mv:
            return _tryGetProduct(type, model, out);
        // Unlike `M`, this keeps the absolute translation, so large positions are rounded to float
        // here.
        case EffectParameterType::PureM:
            return Give(Matrix4f(model), out);
        // Subtracting before narrowing keeps small offsets: 16777217 - 16777216 gives 1, whereas
        // as floats both would be 16777216 and give 0.
        case EffectParameterType::Translation:
            return Give(NarrowPoint(model.getTranslation() - _center), out);
        case EffectParameterType::Scale:
            return Give(Narrow(model(0, 0), model(1, 1), model(2, 2), model(3, 3)), out);
        default:
            return false;
    }
}

bool ReservedParameters::_tryGetProduct(EffectParameterType type, const Matrix4d& model,
                                        ParameterValue& out) const {
    if (!_cache) {
        return Give(_computeProduct(type, model), out);
    }
    return Give(getProduct(findProducts(model), type), out);
}

bool ReservedParameters::IsProduct(EffectParameterType type) {
    return type == EffectParameterType::Mvp || type == EffectParameterType::M ||
           type == EffectParameterType::Mv;
}

ModelParameterCache::Entry& ReservedParameters::findProducts(const Matrix4d& model) const {
    return _cache->find(model);
}

// `type` must satisfy `IsProduct`; any other would be filed as `kMv`. The mask records what is
// formed: after `Mvp` and `M` it is 3, so a request for `Mv` finds 3 & 4 == 0, computes it and
// leaves 7.
const Matrix4f& ReservedParameters::getProduct(ModelParameterCache::Entry& entry,
                                               EffectParameterType type) const {
    using Entry = ModelParameterCache::Entry;
    const Entry::Product product = type == EffectParameterType::Mvp ? Entry::kMvp
                                   : type == EffectParameterType::M ? Entry::kM
                                                                    : Entry::kMv;
    Matrix4f& kept = product == Entry::kMvp ? entry.mvp : product == Entry::kM ? entry.m : entry.mv;
    if (!(entry.products & product)) {
        // Works from the entry's own copy of the transform, which `find` has just matched bit for
        // bit.
        kept = _computeProduct(type, entry.model);
        entry.products |= product;
    }
    return kept;
}

Matrix4f ReservedParameters::_computeProduct(EffectParameterType type,
                                             const Matrix4d& model) const {
    switch (type) {
        case EffectParameterType::Mvp:
            return Matrix4f(_viewProjection * _relativeToCenter(model));
        case EffectParameterType::Mv:
            return Matrix4f(_viewMatrix * _relativeToCenter(model));
        default:
            return Matrix4f(_relativeToCenter(model));
    }
}

// The translation is in the fourth column, so subtracting there equals moving the affine model by
// minus the centre. A model at x = 1000005 with the centre at 1000000 gets x = 5.
Matrix4d ReservedParameters::_relativeToCenter(const Matrix4d& model) const {
    Matrix4d relative = model;
    relative(0, 3) -= _center.x;
    relative(1, 3) -= _center.y;
    relative(2, 3) -= _center.z;
    return relative;
}

// With `fov` 0.5 and `aspectRatio` 2, the vector starts (1, 0.5) if `useFovY` is set and (0.5, 1)
// if not; near and far follow.
Vector4f ReservedParameters::_getLenseVector() const {
    const double otherFov = _lense.fov * _lense.aspectRatio;
    return _lense.useFovY ? Narrow(otherFov, _lense.fov, _lense.near, _lense.far)
                          : Narrow(_lense.fov, otherFov, _lense.near, _lense.far);
}

}  // namespace orvex::graphics::effect
