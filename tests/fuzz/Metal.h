#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Documents.h"
#include "Fuzz.h"
#include "app/config/builder/MetalRenderingInfoMaker.h"
#include "graphics/metal/MetalGraphicsDevice.h"

namespace orvex::fuzz {

/// A bare map view on the Metal device over the headless one, made once for the process, with the
/// built bundle under resources that an input may set.
struct MetalView {
    std::shared_ptr<BundleWithOverrides> bundle = std::make_shared<BundleWithOverrides>();
    test::TestEngine engine{{.width = 32,
                             .height = 32,
                             .assets = BundleWithOverrides::makeAssets(bundle),
                             .device = test::TestDevice::Metal}};
    std::shared_ptr<view::IRenderView> view = engine.addBareView();

    /// Builds the technique of that name from the bundle as `set` has left it, with no document
    /// kept from before.
    void makeTechnique(const std::string& name) {
        BundleWithOverrides::reinstall(*view->getAssetManager(), bundle);
        app::config::builder::MetalRenderingInfoMaker::MakeTechnique(*view, name);
        releaseRetiredBuffers();
    }

    /// Reads a document with a reader of this view, as the documents of the map service are read.
    void read(content::reader::ITypeReader& reader, std::string_view bytes) {
        readNow(reader, bytes);
        releaseRetiredBuffers();
    }

private:
    /// Frees the buffers that what was built has let go of. A frame would, once the GPU is done
    /// with them; without frames they pile up.
    void releaseRetiredBuffers() {
        static_cast<graphics::MetalGraphicsDevice&>(*view->getGraphicsDevice())
            .getResourceManager()
            ->clearResources();
    }
};

inline MetalView& metalView() {
    static auto* const made = new MetalView;
    return *made;
}

/// Reads an input with a `Reader` of the Metal view, made once for the process with the content
/// type.
template <typename Reader>
void readOnMetal(const char* contentType, const std::uint8_t* data, std::size_t size) {
    MetalView& made = metalView();
    static Reader reader(made.view.get(), contentType);
    made.read(reader, textOf(data, size));
}

}  // namespace orvex::fuzz
