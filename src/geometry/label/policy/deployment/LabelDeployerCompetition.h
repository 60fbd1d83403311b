#pragma once

#include <string>
#include <vector>

#include "base/object/ObjectBase.h"
#include "geometry/label/policy/PolicyData.h"
#include "geometry/label/policy/deployment/ILabelDeployer.h"
#include "physics/bvh/ILabelBVHNode.h"

namespace orvex::geometry::label {
class ILabelPart;
}

namespace orvex::geometry::label::policy::deployment {

/// First come, first served: each label claims its place on the screen unless a competitor has
/// been there first. One that loses a place it had is handed to the policy for its exit.
class LabelDeployerCompetition final : public base::object::ObjectBase<ILabelDeployer> {
public:
    /// `policy` owns the deployer. An unknown competition type throws `std::out_of_range`.
    LabelDeployerCompetition(ILabelPolicy& policy, const PolicyData& data);

    void deploy(const std::vector<Candidate>& candidates, view::IRenderView* view,
                CompetitionInformation* competition) override;
    const std::vector<ILabel*>& getIconRenderableLabels() const override { return _icons; }
    const std::vector<ILabel*>& getTextRenderableLabels() const override { return _texts; }
    void clear() override;

private:
    struct Rule {
        bool upper = false;
        bool same = false;
        bool lower = false;
    };

    static Rule _getRule(CompetitionType type);

    void _chooseCompetitors();
    void _doDeployingIconWithText(const std::vector<Candidate>& candidates);
    void _doDeployingIconFirstWithText(const std::vector<Candidate>& candidates);
    void _doDeployingIconWithoutText(const std::vector<Candidate>& candidates);
    void _doDeployingIcons(const std::vector<Candidate>& candidates);
    bool _doDeployingIcon(const Candidate& candidate);
    void _doDeployingTextUnitPoi(ILabel* label);
    void _doDeployingTextUnitIcon(ILabel* label);
    bool _doDeployingText(ILabel* label);
    bool _claim(ILabelPart& part);

    ILabelPolicy& _policy;
    const std::string _name;
    const Rule _rule;
    const CompetitionUnit _unit;

    CompetitionInformation* _competition = nullptr;
    physics::bvh::CompetitorNames _competitors;
    std::vector<std::string> _chosen;  ///< Where the names are chosen before they replace those.
    float _boundScale = 1.0f;          ///< Labels keep further apart in a tilted view.
    std::vector<ILabel*> _icons;
    std::vector<ILabel*> _texts;
};

}  // namespace orvex::geometry::label::policy::deployment
