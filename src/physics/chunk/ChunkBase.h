#pragma once

#include <algorithm>
#include <utility>

#include "base/object/ObjectBase.h"
#include "physics/chunk/IChunk.h"

namespace orvex::physics::chunk {

/// What every kind of chunk stores: its mesh, its slice of the mesh, its indices and its tags. Not
/// to be confused with the payload reader's `ChunkBase` (`geometry/serialization/vyr/ChunkBase.h`).
template <class I>
class ChunkBase : public base::object::ObjectBase<I> {
public:
    const ChunkIndices& getIndices() const override { return _indices; }
    void setIndices(const ChunkIndices& indices) override { _indices = indices; }
    void clearIndices() override { _indices.clear(); }

    const scene::IMesh* getMesh() const override { return _mesh; }
    void setMesh(const scene::IMesh* mesh) override { _mesh = mesh; }
    std::uint32_t getIndexOffset() const override { return _indexOffset; }
    void setIndexOffset(std::uint32_t offset) override { _indexOffset = offset; }
    std::uint32_t getIndexLength() const override { return _indexLength; }
    void setIndexLength(std::uint32_t length) override { _indexLength = length; }

    const std::string& getTagInfo(std::uint32_t key) const override {
        const auto tag = std::ranges::find(_tags, key, &Tag::first);
        return tag != _tags.end() ? tag->second : _emptyText();
    }

    void setTagInfo(std::uint32_t key, const std::string& text) override {
        const auto tag = std::ranges::find(_tags, key, &Tag::first);
        if (tag != _tags.end()) {
            tag->second = text;
        } else {
            _tags.emplace_back(key, text);
        }
    }

protected:
    using Tag = std::pair<std::uint32_t, std::string>;

    static const std::string& _emptyText() {
        static const std::string empty;
        return empty;
    }

    const scene::IMesh* _mesh = nullptr;
    std::uint32_t _indexOffset = 0;
    std::uint32_t _indexLength = 0;
    ChunkIndices _indices;
    std::vector<Tag> _tags;  // A tile has thousands of chunks, with two tags at most.
};

}  // namespace orvex::physics::chunk
