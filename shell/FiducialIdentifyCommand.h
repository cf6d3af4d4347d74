// Assembly > Fiducials > Identify (command 3154): flashes of the top and bottom copper picked one
// by one and marked as board fiducials (named) or part fiducials (by reference designator) through
// the "Fiducial Identification" dialog; the navigator starts the same pick for one part, where
// every flash picked becomes that part's fiducial without a dialog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct tagVIEWEVENT;

class CFiducialIdModel;
class CPartBlock;

inline constexpr int kCmdFiducialIdentify = 3154;

void FiducialIdentifyCommand();
// The pick for one part; the number of fiducials marked for it so far (0 at the start).
int IdentifyPartFiducials(const CPartBlock& part);
// The fiducials marked in the part's pick so far; the part's designator ("" outside it).
int PartFiducialsMarked();
std::string PartFiducialsRefDes();
// The parts of each side held while the command runs.
std::size_t FiducialSideParts(bool top);

int RestartFiducialPick(std::intptr_t argument);
void EndFiducialPick(std::intptr_t argument);
int FiducialPickInput(const tagVIEWEVENT& event);

// The dialog over the model until its OK passes or Cancel; true once a flash was marked.
// Installed by the program window; without one the model's OK as it stands.
class IFiducialIdView {
public:
    virtual ~IFiducialIdView() = default;
    virtual bool Show(CFiducialIdModel& dialog) = 0;
};
void SetFiducialIdView(IFiducialIdView* view);  // null uninstalls

void RegisterFiducialIdentifyCommand();
