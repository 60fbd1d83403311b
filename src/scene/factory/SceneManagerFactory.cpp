/*
 * Builds the default scene manager for a view and attaches the content manager, null included,
 * before the caller receives it.
 */
#include "scene/factory/SceneManagerFactory.h"

#include "scene/SceneManager.h"

namespace orvex::scene::factory {

std::shared_ptr<ISceneManager> CreateDefaultSceneManager(
    view::IRenderView* view, const std::shared_ptr<content::IContentManager>& contentManager) {
    auto manager = std::make_shared<DefaultSceneManager>(view);
    manager->setContentManager(contentManager);
    return manager;
}

}  // namespace orvex::scene::factory
