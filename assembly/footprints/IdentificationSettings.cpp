/*
 * Reads the footprint identification settings from one profile section. The rotation step and the
 * custom-pad check go through ReadSettingOnce and a session value, so a later profile change does
 * not reach them once read; the naming settings ask the profile at each call.
 */
#include "assembly/footprints/IdentificationSettings.h"

#include "appsvc/Options.h"
#include "core/Session.h"

namespace {

constexpr const char* kIdentificationSection = "Part Identification";

// A setting read on first use and kept for the session; -1: not read yet.
int ReadSettingOnce(int& cache, const char* key, int fallback)
{
    // A setting stored as -1 looks unread, so it is returned correctly but fetched again each
    // time.
    if (cache == -1)
        cache = ProfileGetInt(kIdentificationSection, key, fallback);
    return cache;
}

int& MinRoundIncrement()
{
    // Returned by reference so that ReadSettingOnce writes into the session value itself.
    static CSessionValue<int> v(SessionTier::Domain, "assembly.minRoundApAngleIncrement", -1);
    return *v;
}

int& CustomsVsIntrinsics()
{
    static CSessionValue<int> v(SessionTier::Domain, "assembly.checkCustomsVsIntrinsics", -1);
    return *v;
}

}  // namespace

int GetMinRoundApAngleIncrement() { return ReadSettingOnce(MinRoundIncrement(), "FP Id Min Round Ap Angle Increment", 2000); }

int GetCheckCustomsVsIntrinsics() { return ReadSettingOnce(CustomsVsIntrinsics(), "Check Customs Vs Intrinsics", 0); }

std::string GetFPNameSuffixPrefix() { return ProfileGetString(kIdentificationSection, "FP Name Suffix Prefix", ""); }

bool IsFPNameSuffixAlphabetic() { return ProfileGetInt(kIdentificationSection, "FP Name Suffix Alphabetic", 0) != 0; }

bool IsBGADoubleLetterRows() { return ProfileGetInt(kIdentificationSection, "BGA Pins AA, BB, ...", 0) != 0; }
