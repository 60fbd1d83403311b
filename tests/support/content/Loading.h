#pragma once

#include <memory>
#include <string>

#include "content/IContentManager.h"
#include "support/base/WaitUntil.h"
#include "support/content/TestServer.h"

namespace orvex::test {

/// An initialised content manager that trusts the server and caches in its directory.
std::shared_ptr<content::IContentManager> makeContentManager(
    const TestServer& server, const content::ContentManagerOption& option = {});

/// Runs frames of the manager until `condition` holds; false if it never does.
template <class Condition>
[[nodiscard]] bool pumpUntil(content::IContentManager& manager, Condition condition) {
    return waitUntil([&] {
        manager.excute();
        return condition();
    });
}

/// Loads asynchronously and runs frames until the callback; null if it never comes.
std::shared_ptr<content::IObject> loadAndWait(content::IContentManager& manager,
                                              const content::LoadingOption& option);

/// Has a reader that is registered with the manager read these bytes, and waits for its answer.
std::shared_ptr<content::IObject> readAndWait(content::IContentManager& manager,
                                              content::reader::ITypeReader& reader,
                                              std::string_view bytes,
                                              const content::LoadingOption& option = {});

/// The text of a `ByteArray`, or "(no bytes)" for anything else.
std::string textOf(const std::shared_ptr<content::IObject>& object);

}  // namespace orvex::test
