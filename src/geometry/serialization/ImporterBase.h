#pragma once

#include "base/object/ObjectBase.h"
#include "geometry/serialization/IImporter.h"

namespace orvex::geometry::serialization {

/// All of an importer but its format.
class ImporterBase : public base::object::ObjectBase<IImporter> {
public:
    void import(const std::shared_ptr<ByteArray>& bytes,
                const std::shared_ptr<base::io::Uri>& uri) override;

    const std::shared_ptr<IShapeData>& getShapeData() const override { return _shapeData; }

    void serVersion(std::uint32_t version) override { _version = version; }
    std::uint32_t getVersion() const override { return _version; }

    void setContentManager(content::IContentManager* contentManager) override {
        _contentManager = contentManager;
    }

protected:
    /// `bytes` is a view of the payload that lasts for this call only.
    virtual std::shared_ptr<IShapeData> _doImport(ByteArray& bytes) = 0;

    content::IContentManager* _contentManager = nullptr;

private:
    std::uint32_t _version = 0;
    std::shared_ptr<IShapeData> _shapeData;
};

}  // namespace orvex::geometry::serialization
