#pragma once

#include "physics/chunk/ChunkBase.h"

namespace orvex::physics::chunk {

/// A chunk of geometry, with a name, an id and a bound of its own.
class GeometryChunk : public ChunkBase<IChunk> {
public:
    /// Forgets the mesh, the slice, the tags and the name. The id, geometry and bound stay.
    void reset() override;

    const std::shared_ptr<IBoundingVolume>& getBound() const override { return _bound; }
    void setName(const std::string& name) override { _name = name; }
    const std::string& getName() const override { return _name; }
    void setId(const std::string& id) override { _id = id; }
    const std::string& getId() const override { return _id; }

protected:
    /// Takes the contents of `indices`, if given.
    GeometryChunk(std::shared_ptr<IBoundingVolume> bound, ChunkIndices* indices);

    std::shared_ptr<IBoundingVolume> _bound;

private:
    std::string _name;
    std::string _id;
};

/// A chunk that owns its vertices.
class Chunk final : public GeometryChunk {
public:
    explicit Chunk(std::shared_ptr<IBoundingVolume> bound);

    /// Takes the contents of both lists and leaves them empty. `bound` is kept as it is given.
    Chunk(ChunkVertices* vertices, ChunkIndices* indices, std::shared_ptr<IBoundingVolume> bound);

    const ChunkVertices& getVertices() const override { return _vertices; }

    /// Also fits the bound around the vertices.
    void setVertices(const ChunkVertices& vertices) override;
    void clearVertices() override;

private:
    ChunkVertices _vertices;
};

/// One of several chunks of a mesh that index the same vertices.
class SharedVerticesChunk final : public GeometryChunk {
public:
    SharedVerticesChunk(std::shared_ptr<IBoundingVolume> bound,
                        std::shared_ptr<ChunkVertices> vertices);

    /// Takes the contents of `indices` and leaves it empty.
    SharedVerticesChunk(std::shared_ptr<ChunkVertices> vertices, ChunkIndices* indices,
                        std::shared_ptr<IBoundingVolume> bound);

    const ChunkVertices& getVertices() const override { return *_vertices; }
    void setVertices(const ChunkVertices&) override {}

    /// Empties the list for every chunk that shares it.
    void clearVertices() override;

private:
    std::shared_ptr<ChunkVertices> _vertices;
};

}  // namespace orvex::physics::chunk
