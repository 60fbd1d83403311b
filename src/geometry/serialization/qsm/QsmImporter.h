#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/command/ICommand.h"
#include "geometry/serialization/ImporterBase.h"
#include "geometry/serialization/SearializationUtils.h"

namespace orvex::geometry::serialization::qsm {

class QsmShapeData;
struct VectorData;

/// Imports one 3D model. A mesh that could not be drawn safely is left out, and so is a range that
/// passes its mesh's indices or that would have the model draw more than `kMaxDrawOverlap` times
/// the indices of the meshes read before it, with one error line for the model. A model whose
/// textures take more than `kPayloadImageBudget` is refused whole; a texture that finds no room
/// among the pictures of the process is left out with the ranges that it colours, and the shape
/// says what it lacked, so that it is asked for again. Once `command`, the request's,
/// is cancelled, no further chunk is read: its textures take a worker a few hundred milliseconds
/// together at most.
class QsmImporter final : public ImporterBase {
public:
    explicit QsmImporter(bool keepTextureData,
                         std::shared_ptr<const base::command::ICommand> command = nullptr)
        : _keepTextureData(keepTextureData), _command(std::move(command)) {}

private:
    /// The model so far.
    struct Import {
        std::shared_ptr<QsmShapeData> model;
        /// One for each mesh chunk. A mesh that was left out keeps its number, as a null.
        std::vector<VectorData*> meshes = {};
        image::BitmapBudget textures{kPayloadImageBudget};
        DrawBudget draws{"renderables", "indices"};

        VectorData* findMesh(std::uint16_t number) const;
    };

    std::shared_ptr<IShapeData> _doImport(ByteArray& bytes) override;

    static void _readMesh(ByteArray& bytes, Import& import);
    static void _readEntities(ByteArray& bytes, Import& import);
    static void _readRenderable(ByteArray& bytes, Import& import);
    void _readTexture(ByteArray& bytes, Import& import) const;

    /// Throws `std::runtime_error` for a code that names no layout.
    static const Layout& _getComponent(std::uint16_t code);

    bool _isCancelled() const { return _command && _command->isCancelled(); }

    bool _keepTextureData;
    std::shared_ptr<const base::command::ICommand> _command;
};

}  // namespace orvex::geometry::serialization::qsm
