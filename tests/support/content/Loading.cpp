/*
 * Turns asynchronous loads and reads into calls that wait, by running the manager's frames on the
 * calling thread until the callback has come. `await` does this for both `loadAndWait` and
 * `readAndWait`; `makeContentManager` lets the server configure the assets before it makes a
 * manager from them.
 */
#include "support/content/Loading.h"

#include "base/command/Command.h"
#include "content/reader/ITypeReader.h"
#include "support/content/Assets.h"

namespace orvex::test {
namespace {

using content::IObject;

/// Calls `start` with a callback, and runs frames until that has been called.
template <class Start>
std::shared_ptr<IObject> await(content::IContentManager& manager, Start start) {
    // Two layers tell no answer yet (an empty optional) from an answer of null. The callback
    // shares ownership, so one that comes after the deadline still writes to live memory.
    const auto answer = std::make_shared<std::optional<std::shared_ptr<IObject>>>();
    start([answer](const std::shared_ptr<IObject>& result) { *answer = result; });
    // A time-out and an answer of null look the same to the caller.
    return pumpUntil(manager, [&] { return answer->has_value(); }) ? **answer : nullptr;
}

}  // namespace

std::shared_ptr<content::IContentManager> makeContentManager(
    const TestServer& server, const content::ContentManagerOption& option) {
    const auto assets = makeMemoryAssets();
    server.configure(*assets);
    auto manager = content::factory::CreateAsyncContentManager(option, assets);
    manager->initialize();
    return manager;
}

std::shared_ptr<IObject> loadAndWait(content::IContentManager& manager,
                                     const content::LoadingOption& option) {
    return await(manager, [&](auto callback) { manager.load(option, callback); });
}

std::shared_ptr<IObject> readAndWait(content::IContentManager& manager,
                                     content::reader::ITypeReader& reader, std::string_view bytes,
                                     const content::LoadingOption& option) {
    return await(manager, [&](auto callback) {
        reader.setOption(std::make_shared<content::LoadingOption>(option));
        reader.read(content::ByteArray::CopyOf(bytes), std::make_shared<base::command::Command>(),
                    callback);
    });
}

std::string textOf(const std::shared_ptr<IObject>& object) {
    // Null for a null object as well as for one of another type.
    const auto bytes = std::dynamic_pointer_cast<content::ByteArray>(object);
    return bytes ? std::string(bytes->asText()) : "(no bytes)";
}

}  // namespace orvex::test
