#pragma once

#include <memory>
#include <string>

#include "base/object/IObject.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::geometry::raster {

/// The named icons of a styles set. It takes no lock: icons are added before the set is shared.
class IIconManager : public base::object::IObject {
public:
    /// Replaces an earlier image of that name.
    virtual void addImage(const std::string& name, std::shared_ptr<image::ImageData> image) = 0;
    /// The image under `name`, else a transparent pixel (nothing, before `initialize`).
    virtual std::shared_ptr<image::ImageData> getImage(const std::string& name) const = 0;

    virtual void initialize() = 0;
    /// Forgets the named images.
    virtual void release() = 0;
};

}  // namespace orvex::geometry::raster
