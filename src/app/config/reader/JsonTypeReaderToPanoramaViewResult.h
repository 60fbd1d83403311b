#pragma once

#include <json/forwards.h>

#include <memory>
#include <string>

#include "app/config/builder/ViewResult.h"
#include "content/reader/TypeReaderBase.h"

namespace orvex::content::reader {

/// Reads a panorama view document, at once and on the frame thread, for the OpenGL ES device. A
/// document that can't make a whole view is answered with the null data.
class JsonTypeReaderToPanoramaViewResult final : public TypeReaderBase {
public:
    JsonTypeReaderToPanoramaViewResult(view::IRenderView* view, const std::string& contentType);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;
    std::shared_ptr<IObject> getNullData() const override { return _nullData; }
    void release() override;

private:
    using ViewResult = app::config::builder::PanoramaViewResult;

    std::shared_ptr<ViewResult> _makeViewResult(const ByteArray& bytes) const;
    std::shared_ptr<scene::ITerrain> _makeTerrainSysytem(const Json::Value& entry) const;
    static void _makeLayerData(app::config::ConfigData& config, const Json::Value& entry);

    view::IRenderView* _view;
    std::shared_ptr<ViewResult> _nullData = std::make_shared<ViewResult>();
};

}  // namespace orvex::content::reader

namespace orvex::content::factory::PanoramaViewReaderFactory {

std::shared_ptr<reader::ITypeReader> CreateJsonTypeReaderToPanoramaViewResult(
    view::IRenderView* view, const std::string& contentType);

}  // namespace orvex::content::factory::PanoramaViewReaderFactory
