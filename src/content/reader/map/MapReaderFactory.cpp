/*
 * Makes the readers of map content and returns each as a shared `ITypeReader`, so that callers
 * need not include the concrete classes. The functions keep no state: each call makes a new reader
 * from its arguments. `CreateVyrTypeReaderToShape` exists in both namespaces and makes a different
 * class in each, so the qualifier decides which one a caller gets. The definitions are qualified
 * too, so one whose signature differs from its declaration fails to compile and does not become a
 * new overload.
 */
#include "content/reader/map/MapReaderFactory.h"

#include "content/reader/map/FlatTileGridTypeReaderToShape.h"
#include "content/reader/map/ImageTypeReaderToTexture2d.h"
#include "content/reader/map/ImageTypeReaderToTileShape.h"
#include "content/reader/map/JsonTypeReaderToLabelsShape.h"
#include "content/reader/map/ModelReaders.h"
#include "content/reader/map/VyrTypeReaderToShape.h"
#include "content/reader/map/VyrTypeReaderToTileShape.h"
#include "scene/layer/IVyrLayer.h"

namespace orvex::content::factory {
namespace {

using Image = std::shared_ptr<image::ImageData>;
using Reader = std::shared_ptr<reader::ITypeReader>;
using view::IRenderView;

}  // namespace

Reader ReaderFactory::CreateQsmTypeReaderToShape(IRenderView* view,
                                                 const std::string& contentType) {
    return std::make_shared<reader::QsmTypeReaderToShape>(view, contentType);
}

// Takes neither a layer nor a colour for empty tiles, unlike the function of the same name in
// `MapReaderFactory`.
Reader ReaderFactory::CreateVyrTypeReaderToShape(IRenderView* view,
                                                 const std::string& contentType) {
    return std::make_shared<reader::VyrTypeReaderToShape>(view, contentType);
}

Reader ReaderFactory::CreateImageTypeReaderToTexture2d(IRenderView* view, bool pack) {
    return std::make_shared<reader::ImageTypeReaderToTexture2d>(view, pack);
}

// The name is ignored, because the reader sets its own content type: two calls with different
// names give readers of the same type, "label".
Reader ReaderFactory::CreatePoiTypeReaderToShape(IRenderView* view, const std::string&) {
    return std::make_shared<reader::JsonTypeReaderToLabelsShape>(view);
}

Reader MapReaderFactory::CreateQsbTypeReaderToShape(IRenderView* view, const Image& texture,
                                                    const std::string& contentType) {
    // The constructor uploads `texture` at once, so the view must have its graphics device by this
    // call.
    return std::make_shared<reader::QsbTypeReaderToShape>(view, texture, contentType);
}

// The last three arguments are all strings, so a swapped pair would still compile. The order is
// content type, line styles, label styles.
Reader MapReaderFactory::CreateFlatTileGridTypeReaderToShape(IRenderView* view,
                                                             const std::string& contentType,
                                                             const std::string& lineStylesName,
                                                             const std::string& labelStylesName) {
    return std::make_shared<reader::FlatTileGridTypeReaderToShape>(view, contentType,
                                                                   lineStylesName, labelStylesName);
}

Reader MapReaderFactory::CreateImageTypeReaderToTerrainTileShape(IRenderView* view,
                                                                 const Image& emptyImage,
                                                                 const std::string& contentType,
                                                                 bool pack) {
    // The constructor takes `pack` before the content type, the reverse of this function's order.
    return std::make_shared<reader::ImageTypeReaderToTileShape>(view, emptyImage, pack,
                                                                contentType);
}

Reader MapReaderFactory::CreateImageTypeReaderToOverlayTileShape(IRenderView* view,
                                                                 const Image& /*emptyImage*/,
                                                                 const Image& overlayImage,
                                                                 const std::string& contentType) {
    // The empty image is not passed on, so a null one gives the same reader.
    return std::make_shared<reader::ImageTypeReaderToOverlayTileShape>(view, overlayImage,
                                                                       contentType);
}

Reader MapReaderFactory::CreateVyrTypeReaderToShape(IRenderView* view,
                                                    const std::shared_ptr<scene::ILayer>& layer,
                                                    const std::string& contentType,
                                                    const std::string& layerType,
                                                    const image::Color& emptyColor) {
    // The cast gives null for a null layer and for one that is not an `IVyrLayer`. The reader is
    // made in either case, and gets that null in place of the layer.
    return std::make_shared<reader::VyrTypeReaderToTileShape>(
        view, std::dynamic_pointer_cast<scene::layer::IVyrLayer>(layer), contentType, layerType,
        emptyColor);
}

}  // namespace orvex::content::factory
