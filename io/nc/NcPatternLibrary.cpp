/*
 * Hands out the pattern loader held in a port; until one is installed, a fallback answers -1 to
 * each load, so callers need no null check.
 */
#include "io/nc/NcPatternLibrary.h"

#include "core/Port.h"

namespace {

class CNoNcPatternLibrary final : public INcPatternLibrary {
public:
    int LoadPattern(CApertureList&) override { return -1; }
};

constinit TPort<INcPatternLibrary, CNoNcPatternLibrary> ncPatternLibraryPort;

}  // namespace

INcPatternLibrary::~INcPatternLibrary() = default;

INcPatternLibrary& NcPatternLibrary() { return ncPatternLibraryPort.Get(); }

void SetNcPatternLibrary(INcPatternLibrary* library) { ncPatternLibraryPort.Install(library); }
