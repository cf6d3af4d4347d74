/*
 * Keeps the candidate chooser behind a port whose fallback answers 0, so a pick with several hits
 * takes the first one without asking.
 */
#include "model/CandidateChoice.h"

#include "core/Port.h"

namespace {

class CFirstCandidate final : public ICandidateChoice {
public:
    int ChooseCandidate(const CDbSelectedList&) override { return 0; }
};

constinit TPort<ICandidateChoice, CFirstCandidate> candidateChoicePort;

}  // namespace

ICandidateChoice::~ICandidateChoice() = default;

ICandidateChoice& CandidateChoice() { return candidateChoicePort.Get(); }

void SetCandidateChoice(ICandidateChoice* choice) { candidateChoicePort.Install(choice); }
