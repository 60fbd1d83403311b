#pragma once

#include <json/forwards.h>

#include <memory>
#include <string>

#include "app/config/builder/ViewResult.h"
#include "content/reader/TypeReaderBase.h"

namespace orvex::content::reader {

/// Reads a panorama view document, at once and on the frame thread. A document that can't make a
/// whole view is answered with the null data. Each kind of device derives its own reader, which
/// builds the technique.
class JsonTypeReaderToPanoramaViewResultBase : public TypeReaderBase {
public:
    JsonTypeReaderToPanoramaViewResultBase(view::IRenderView* view, const std::string& contentType);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;
    std::shared_ptr<IObject> getNullData() const override { return _nullData; }
    void release() override;

protected:
    using Technique = std::shared_ptr<graphics::effect::IEffectTechnique>;

    /// The technique of that name; null if the device has none for panoramas.
    virtual Technique _makeTechnique(const std::string& name) const = 0;

    view::IRenderView* _view;

private:
    using ViewResult = app::config::builder::PanoramaViewResult;

    std::shared_ptr<ViewResult> _makeViewResult(const ByteArray& bytes) const;
    std::shared_ptr<scene::ITerrain> _makeTerrainSysytem(const Json::Value& entry) const;
    static void _makeLayerData(app::config::ConfigData& config, const Json::Value& entry);

    std::shared_ptr<ViewResult> _nullData = std::make_shared<ViewResult>();
};

/// For the OpenGL ES device. On a Vulkan device it makes no technique, so no view.
class JsonTypeReaderToPanoramaViewResult final : public JsonTypeReaderToPanoramaViewResultBase {
public:
    using JsonTypeReaderToPanoramaViewResultBase::JsonTypeReaderToPanoramaViewResultBase;

private:
    Technique _makeTechnique(const std::string& name) const override;
};

/// For the Metal device: the technique's draw passes get pipelines of their "metal" sources.
class JsonTypeReaderToMetalPanoramaViewResult final
    : public JsonTypeReaderToPanoramaViewResultBase {
public:
    using JsonTypeReaderToPanoramaViewResultBase::JsonTypeReaderToPanoramaViewResultBase;

private:
    Technique _makeTechnique(const std::string& name) const override {
        return _makeTechniqueForMetal(name);
    }
    Technique _makeTechniqueForMetal(const std::string& name) const;
};

}  // namespace orvex::content::reader

namespace orvex::content::factory::PanoramaViewReaderFactory {

std::shared_ptr<reader::ITypeReader> CreateJsonTypeReaderToPanoramaViewResult(
    view::IRenderView* view, const std::string& contentType);
std::shared_ptr<reader::ITypeReader> CreateJsonTypeReaderToMetalPanoramaViewResult(
    view::IRenderView* view, const std::string& contentType);

}  // namespace orvex::content::factory::PanoramaViewReaderFactory
