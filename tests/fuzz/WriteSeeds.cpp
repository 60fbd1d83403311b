// Writes the seeds that come from the readers' test samples into the corpora that are given, by
// name: `fuzz-write-seeds corpus/` from this folder. The rest of the seeds are the bundle's
// documents, pictures of tests/fixtures, and what the local map service answers; none is made here.

#include <cstdio>
#include <fstream>
#include <string>

#include "support/readers/Payloads.h"
#include "support/readers/ReadingView.h"

namespace {

using namespace orvex;
using service::payload::Coordinates;

void write(const std::string& root, const std::string& path, const std::string& bytes) {
    std::ofstream(root + "/" + path, std::ios::binary) << bytes;
    std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPORA\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    test::ReadingView map({.size = 64});
    const math::Vector3d center = map.toWorld(0, 0);
    const service::payload::Placement placement{{center.x, center.y, 0}, {5, 5, 1}};
    for (const auto& [coordinates, name] : {std::pair(Coordinates::Int8, "int8"),
                                            {Coordinates::Int16, "int16"},
                                            {Coordinates::Float32, "float32"}}) {
        for (const char* target : {"vector_tile", "vector_tile_reader"}) {
            write(root, std::string(target) + "/sample-vector-" + name,
                  test::makeVectorSample(coordinates));
            write(root, std::string(target) + "/sample-building-" + name,
                  test::makeBuildingSample(coordinates));
        }
    }
    for (const char* target : {"vector_tile", "vector_tile_reader"}) {
        write(root, std::string(target) + "/sample-raster-mesh",
              test::makeRasterMeshSample(placement));
    }
    write(root, "model/sample-model", test::makeModelSample(placement));
    write(root, "raster_tile/sample-quartered.png", test::makeQuarteredPng());
    return 0;
}
