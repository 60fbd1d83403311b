#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/AppFwd.h"
#include "app/api/shape/animation/ShapeAnimationData.h"

namespace orvex::app::api::shape::animation {

class IShapeAnimator;
class ShapeAnimatorBase;
class NullShapeAnimator;

/// The shape animators of one manager, by id, and the stand-in for an unknown id, which is enabled.
/// Frame thread only.
class ShapeAnimatorTable {
public:
    ShapeAnimatorTable();
    ~ShapeAnimatorTable();

    /// Makes the stand-in.
    void initialize(IAppEngine* engine, view::IRenderView* renderView);
    /// Releases every animator, the stand-in too.
    void release();

    /// An id in use keeps its animator, which is answered. A new one is initialized and enabled.
    /// Without waves none is made, and the stand-in is answered. Null once released.
    std::shared_ptr<IShapeAnimator> addCircleWaveAnimator(IAppEngine* engine,
                                                          view::IRenderView* renderView,
                                                          const PerLevelCircleWaveDatas& data);
    /// The stand-in for an unknown id; null once released.
    std::shared_ptr<IShapeAnimator> getAnimator(const std::string& id) const;
    bool holds(const std::string& id) const { return _animators.contains(id); }
    /// Releases it, which stops it if it runs.
    void removeAnimator(const std::string& id);
    void clearAllAnimators();

private:
    std::map<std::string, std::shared_ptr<ShapeAnimatorBase>> _animators;
    std::shared_ptr<NullShapeAnimator> _nullAnimator;
};

}  // namespace orvex::app::api::shape::animation
