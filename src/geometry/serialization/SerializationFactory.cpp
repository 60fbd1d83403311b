/*
 * Hides the concrete importers and shape data of both formats behind shared pointers to their
 * interfaces, so that callers compile against forward declarations alone. Each call makes a new
 * object, and nothing is kept between calls.
 */
#include "geometry/serialization/SerializationFactory.h"

#include "geometry/serialization/qsm/QsmImporter.h"
#include "geometry/serialization/qsm/QsmShapeData.h"
#include "geometry/serialization/vyr/TileShapeData.h"
#include "geometry/serialization/vyr/VyrImporter.h"

namespace orvex::geometry::factory {

SerializationFactory::Importer SerializationFactory::CreateVyrImporter(
    view::IRenderView& view, const scene::TileKey& tile, const std::string& stylesSetName,
    std::shared_ptr<const base::command::ICommand> command) {
    // `command` is taken by value and moved on, which spares a second change of its reference
    // count; it is null where the caller gave none.
    return std::make_shared<serialization::vyr::VyrImporter>(view, tile, stylesSetName,
                                                             std::move(command));
}

SerializationFactory::Importer SerializationFactory::CreateQsmImporter(
    bool keepTextureData, std::shared_ptr<const base::command::ICommand> command) {
    return std::make_shared<serialization::qsm::QsmImporter>(keepTextureData, std::move(command));
}

SerializationFactory::ShapeData SerializationFactory::CreateVectorShapeData() {
    return std::make_shared<serialization::vyr::VectorShapeData>();
}

SerializationFactory::ShapeData SerializationFactory::CreateQsmShapeData() {
    return std::make_shared<serialization::qsm::QsmShapeData>();
}

}  // namespace orvex::geometry::factory
