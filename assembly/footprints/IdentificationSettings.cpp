#include "assembly/footprints/IdentificationSettings.h"

#include "appsvc/Options.h"
#include "core/Session.h"

namespace {

constexpr const char* kSection = "Part Identification";

// A setting read on first use and kept for the session; -1: not read yet.
int ReadOnce(int& cache, const char* key, int fallback)
{
    if (cache == -1)
        cache = ProfileGetInt(kSection, key, fallback);
    return cache;
}

int& MinRoundIncrement()
{
    static CSessionValue<int> v(SessionTier::Domain, "assembly.minRoundApAngleIncrement", -1);
    return *v;
}

int& CustomsVsIntrinsics()
{
    static CSessionValue<int> v(SessionTier::Domain, "assembly.checkCustomsVsIntrinsics", -1);
    return *v;
}

}  // namespace

int GetMinRoundApAngleIncrement() { return ReadOnce(MinRoundIncrement(), "FP Id Min Round Ap Angle Increment", 2000); }

int GetCheckCustomsVsIntrinsics() { return ReadOnce(CustomsVsIntrinsics(), "Check Customs Vs Intrinsics", 0); }

std::string GetFPNameSuffixPrefix() { return ProfileGetString(kSection, "FP Name Suffix Prefix", ""); }

bool IsFPNameSuffixAlphabetic() { return ProfileGetInt(kSection, "FP Name Suffix Alphabetic", 0) != 0; }

bool IsBGADoubleLetterRows() { return ProfileGetInt(kSection, "BGA Pins AA, BB, ...", 0) != 0; }
