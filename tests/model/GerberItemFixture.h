// A one-layer design with a round D10 and a rectangular D11, and true-size extents off.
#pragma once

#include <gtest/gtest.h>

#include "ItemTestHost.h"
#include "apertures/Aperture.h"
#include "model/GerberItems.h"

class CGerberItemFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        SetTrueSizeExtents(false);
        host.apertures.SetShape(10, ApShapeRound, 1000, 0, 0, 0);
        host.apertures.SetShape(11, ApShapeRectangle, 4000, 2000, 0, 0);
    }
    void TearDown() override { SetTrueSizeExtents(false); }
    CTestItemHost host{1};
};
