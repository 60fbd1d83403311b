#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/api/ApiManagerBase.h"
#include "base/concurrency/Spinlock.h"
#include "base/container/ByteArray.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::geometry::font {
class IFontManager;
}

namespace orvex::app::api {

/// The images and fonts that the host gives to a view. Images stay until the view goes, and may be
/// added and looked up on any thread.
class ExternalResourceManager final : public NamedApiManager<ExternalResourceManager> {
public:
    using Image = std::shared_ptr<image::ImageData>;
    using Bytes = std::shared_ptr<base::container::ByteArray>;

    static constexpr std::string_view _Name = "external_resource_manager";
    using NamedApiManager::NamedApiManager;

    /// Shares `image`. False if the name is taken.
    bool addImage(const std::string& name, const Image& image);

    /// The same from an image file's bytes. False too if they can't be decoded.
    bool addImage(const std::string& name, const Bytes& encoded);

    bool hasImage(const std::string& name) const;

    /// For an unknown name, always the same transparent pixel. Null after `release`.
    Image getImage(const std::string& name) const;

    /// Both pass the request on to the font manager, and return true. The font manager keeps the
    /// font for as long as the view lives, as the host may draw with it at any time.
    bool loadFont(const std::string& name);
    bool loadFontFromMemory(const std::string& name, const Bytes& bytes);

private:
    void _doInitialize() override;
    void _doRelease() override;

    /// Claims the font, once, from the engine's font manager, which it answers. Needs the lock.
    geometry::font::IFontManager& _claimFont(const std::string& name);

    /// Against any thread of the host's that adds or looks up an image while the frame thread
    /// does, or releases the view.
    mutable base::concurrency::Spinlock _lock;
    Image _placeholder;
    std::map<std::string, Image> _images;
    /// By font: what keeps it among the font manager's.
    std::map<std::string, std::shared_ptr<const void>> _fontClaims;
};

}  // namespace orvex::app::api
