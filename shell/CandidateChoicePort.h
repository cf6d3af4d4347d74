// The program's choice among the items one pick hits: "Choose Selection" in the window, the list
// question of the UI port without one (a headless run takes its scripted row; none is Cancel).
#pragma once

#include "model/CandidateChoice.h"

class CProgramCandidateChoice final : public ICandidateChoice {
public:
    int ChooseCandidate(const CDbSelectedList& candidates) override;
};
