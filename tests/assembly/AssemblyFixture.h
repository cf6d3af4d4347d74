// A clean session whose design aperture list is the fixture's own, for the footprint tests: pins
// take their pads from it as hidden D-codes.
#pragma once

#include <gtest/gtest.h>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "core/TPt.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace assemblytest {

class DesignAperturesTest : public ::testing::Test {
protected:
    explicit DesignAperturesTest(const char* folder) : m_folder(folder) {}
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignApertureList(&m_apertures);
    }
    void TearDown() override
    {
        SetDesignApertureList(nullptr);
        ResetSession();
    }
    int Hidden(const CAperture& ap) { return m_apertures.FindOrAddHidden(ap, true, false); }
    // A pin at (x, y) whose pad is the D-code, placed as it is.
    static CPin Pin(int x, int y, int dcode)
    {
        CPin p;
        p.location = TPt<int>(x, y);
        p.aperture = dcode;
        p.placedAperture = dcode;
        return p;
    }

    pxtest::TempFolder m_folder;
    CApertureList m_apertures;
};

}  // namespace assemblytest
