#include "model/CandidateChoice.h"

#include "core/Port.h"

namespace {

class CFirstCandidate final : public ICandidateChoice {
public:
    int ChooseCandidate(const CDbSelectedList&) override { return 0; }
};

constinit TPort<ICandidateChoice, CFirstCandidate> port;

}  // namespace

ICandidateChoice::~ICandidateChoice() = default;

ICandidateChoice& CandidateChoice() { return port.Get(); }

void SetCandidateChoice(ICandidateChoice* choice) { port.Install(choice); }
