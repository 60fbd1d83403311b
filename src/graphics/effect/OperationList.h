#pragma once

#include <map>
#include <memory>
#include <string>

#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"

namespace orvex::graphics::effect {

/// The passes and commands of one render pass, on any device.
class OperationList {
public:
    using Operations = IEffectTechnique::Operations;
    using Passes = IEffectTechnique::Passes;

    void addPass(std::shared_ptr<IEffectPass> pass);
    void addCommand(std::shared_ptr<IGraphicsCommand> command);

    /// Both release the operation, even if it is not in this list.
    void removePass(std::shared_ptr<IEffectPass> pass);
    void removeCommand(std::shared_ptr<IGraphicsCommand> command);

    /// Releases every operation, in order, and forgets it.
    void clearOperations();

    /// By z-order. Operations of equal z-order keep their sequence: the two passes of a dim screen
    /// share one, and the second needs what the first drew.
    void sortOperations();

    const Operations& getOperations() const { return _operations; }

    /// The passes of that name, in order of adding.
    const Passes& getPasses(const std::string& name) const;

    /// The list that stands for no passes.
    static const Passes& NoPasses();

private:
    Operations _operations;
    std::map<std::string, Passes> _passesByName;
};

}  // namespace orvex::graphics::effect
