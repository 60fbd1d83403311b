#include "scene/layer/policy/TileRequests.h"

#include "base/command/ICommand.h"
#include "content/IContentManager.h"
#include "content/LoadingOption.h"
#include "scene/layer/policy/TileFamily.h"
#include "scene/node/shape/IShape.h"

namespace orvex::scene::layer::policy {

void TileRequests::start(content::IContentManager& manager, const content::LoadingOption& option,
                         Callback callback) {
    auto onLoaded = [this, key = option.tileKey, callback = std::move(callback)](
                        const std::shared_ptr<base::object::IObject>& result) {
        if (const auto request = _commands.extract(key)) {
            const bool wasExecuted =
                request.mapped()->getStatus() == base::command::CommandStatus::Executed;
            callback({key, std::dynamic_pointer_cast<IShape>(result), !wasExecuted});
        }
    };
    // A tile that the server fails to give for a while is asked for again for as long as it is
    // in flight here, which is as long as it is wanted.
    content::LoadingOption request = option;
    request.retriesPassingFailures = true;
    request.retriesUnreadAnswers = true;
    // The entry first, so that a request is either started and kept or neither. A key that is
    // asked for already keeps its first command.
    const auto [entry, isNew] = _commands.try_emplace(option.tileKey, nullptr);
    if (!isNew) {
        manager.load(request, std::move(onLoaded));
        return;
    }
    try {
        entry->second = manager.load(request, std::move(onLoaded));
    } catch (...) {
        _commands.erase(entry);
        throw;
    }
}

bool TileRequests::cancel(const TileKey& key) {
    const auto request = _commands.extract(key);
    if (request) {
        request.mapped()->cancel();
    }
    return !request.empty();
}

void TileRequests::cancelIf(const std::function<bool(const TileKey&)>& isObsolete) {
    std::erase_if(_commands, [&](const auto& request) {
        return isObsolete(request.first) && request.second->cancel();
    });
}

void TileRequests::cancelAll() {
    for (const auto& [key, command] : std::exchange(_commands, {})) {
        command->cancel();
    }
}

bool TileRequests::containsFamilyOf(const TileKey& key) const {
    return anyOfFamily(_commands, key, [](const TileKey&) { return true; });
}

bool TileRequests::containsDescendantOf(const TileKey& key) const {
    return anyOfFamily(_commands, key,
                       [&](const TileKey& member) { return member.level > key.level; });
}

}  // namespace orvex::scene::layer::policy
