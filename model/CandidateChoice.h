// The choice among several items that one pick hits, when the command gave no chooser of its own:
// the program asks the user ("Choose Selection"). Without it the first candidate is taken.
#pragma once

#include "model/Browse.h"

class ICandidateChoice {
public:
    virtual ~ICandidateChoice();
    // The candidate's position in the list, or -1 when the user cancelled.
    virtual int ChooseCandidate(const CDbSelectedList& candidates) = 0;
};

ICandidateChoice& CandidateChoice();
// Null uninstalls.
void SetCandidateChoice(ICandidateChoice* choice);
