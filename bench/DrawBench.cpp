#include <benchmark/benchmark.h>

#include "graphics/renderable/Renderable.h"
#include "support/gles/Stage.h"

namespace orvex {
namespace {

constexpr int kMeshes = 100;
constexpr int kRenderablesPerMesh = 20;

/// What a pass costs for each renderable, as in a screen full of tiles. The index ranges are empty,
/// so the time is that of binding and not of the rasteriser.
void BindRenderables(benchmark::State& state) {
    test::Stage stage;
    stage.addPass("tiles");
    for (int mesh = 0; mesh < kMeshes; ++mesh) {
        const auto model = std::make_shared<math::Matrix4d>();
        model->setTranslation({double(mesh), 0, 0});
        const auto buffers = stage.addQuad("unseen", 0);
        for (int part = 0; part < kRenderablesPerMesh; ++part) {
            const auto renderable = std::make_shared<graphics::renderable::RenderableCustomMesh>(
                model, buffers->getVertexBuffer({}), buffers->getIndexBuffer());
            renderable->setIndexLength(0);
            stage.view.layers["tiles"].push_back(renderable);
        }
    }
    for (auto _ : state) {
        stage.technique->render(false);
    }
    state.SetItemsProcessed(state.iterations() * kMeshes * kRenderablesPerMesh);
}
BENCHMARK(BindRenderables);

}  // namespace
}  // namespace orvex
