#pragma once

#include <memory>
#include <string>

#include "app/AppInfo.h"
#include "app/config/builder/StyleResult.h"
#include "content/reader/TypeReaderBase.h"
#include "scene/SceneFwd.h"

namespace orvex::content::reader {

/// Reads a style document, at once and on the frame thread. One that is malformed is logged and
/// answered with the null data.
class JsonTypeReaderToStyleResult final : public TypeReaderBase {
public:
    JsonTypeReaderToStyleResult(view::IRenderView* view, const std::string& contentType,
                                app::DeviceType deviceType);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;
    std::shared_ptr<IObject> getNullData() const override { return _nullData; }

private:
    using StyleResult = app::config::builder::StyleResult;

    std::shared_ptr<StyleResult> _makeStyleResult(const ByteArray& bytes) const;

    view::IRenderView* _view;
    const std::shared_ptr<StyleResult> _nullData = std::make_shared<StyleResult>();
    app::DeviceType _deviceType;
};

}  // namespace orvex::content::reader

namespace orvex::content::factory::MapReaderFactory {

std::shared_ptr<reader::ITypeReader> CreateJsonTypeReaderToStyleResult(
    view::IRenderView* view, const std::string& contentType, app::DeviceType deviceType);

}  // namespace orvex::content::factory::MapReaderFactory
