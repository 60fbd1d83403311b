#pragma once

#include <memory>
#include <string>
#include <vector>

#include "physics/PhysicsFwd.h"

namespace orvex::geometry::label {

/// What the policies of a view know of each other within one frame. Owned by the label manager.
struct CompetitionInformation {
    /// The policies placed so far that later ones may have to give way to.
    std::vector<std::string> competitionNames;
    /// The policies placed so far whose labels can be picked.
    std::vector<std::string> clickableNames;
    /// Who has claimed which part of the screen.
    std::shared_ptr<physics::ILabelBVHNode> hierarchy;
};

}  // namespace orvex::geometry::label
