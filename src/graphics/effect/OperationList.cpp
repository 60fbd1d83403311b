/*
 * Holds the operations of a render pass in drawing sequence, with a second index of the passes by
 * name. Adding, removing and clearing a pass must change both, or a lookup by name would return
 * passes that are no longer drawn.
 */
#include "graphics/effect/OperationList.h"

#include <algorithm>
#include <utility>

namespace orvex::graphics::effect {

void OperationList::addPass(std::shared_ptr<IEffectPass> pass) {
    // The index takes a copy first, because the move on the next line leaves `pass` empty.
    _passesByName[pass->getName()].push_back(pass);
    _operations.push_back(std::move(pass));
}

void OperationList::addCommand(std::shared_ptr<IGraphicsCommand> command) {
    _operations.push_back(std::move(command));
}

void OperationList::removePass(std::shared_ptr<IEffectPass> pass) {
    if (const auto named = _passesByName.find(pass->getName()); named != _passesByName.end()) {
        std::erase(named->second, pass);
        // An emptied entry is dropped, so references from `getPasses` end with the last pass of
        // that name.
        if (named->second.empty()) {
            _passesByName.erase(named);
        }
    }
    removeCommand(std::move(pass));
}

void OperationList::removeCommand(std::shared_ptr<IGraphicsCommand> command) {
    // The by-value parameter keeps the command alive after the list lets go of it, so `release`
    // can still be called.
    std::erase(_operations, command);
    command->release();
}

void OperationList::clearOperations() {
    for (const auto& operation : _operations) {
        operation->release();
    }
    _operations.clear();
    _passesByName.clear();
}

void OperationList::sortOperations() {
    std::ranges::stable_sort(_operations, {}, &IGraphicsCommand::getZOrder);
}

const OperationList::Passes& OperationList::getPasses(const std::string& name) const {
    const auto named = _passesByName.find(name);
    return named != _passesByName.end() ? named->second : NoPasses();
}

const OperationList::Passes& OperationList::NoPasses() {
    static const Passes none;
    return none;
}

}  // namespace orvex::graphics::effect
