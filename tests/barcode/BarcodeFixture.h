// A clean session with the program's stroke fonts (the annotation draws with them) and a scratch
// aperture list for the generated symbols.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/StrokeFont.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace bctest {

class BarcodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        LoadStrokeFonts(PRADELIX_TEST_DATA "/../../resources");
    }

    // The definition behind a generated D-code.
    const CGraphic* GraphicOf(int d) const
    {
        const CCustomAp* def = list.GetCustomAp(d);
        return def ? def->graphic : nullptr;
    }
    std::string NameOf(int d) const
    {
        const CCustomAp* def = list.GetCustomAp(d);
        return def ? def->name : std::string();
    }

    pxtest::TempFolder m_folder{"barcode"};
    CApertureList list{false};
};

}  // namespace bctest
