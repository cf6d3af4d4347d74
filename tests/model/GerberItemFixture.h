// A one-layer design with a round D10 and a rectangular D11, and true-size extents off.
#pragma once

#include <gtest/gtest.h>

#include "FakeDesign.h"
#include "apertures/Aperture.h"
#include "model/GerberItems.h"

class CGerberItemFixture : public CFakeDesignTest {
protected:
    void SetUp() override
    {
        CFakeDesignTest::SetUp();
        design.apertures.SetShape(10, ApShapeRound, 1000, 0, 0, 0);
        design.apertures.SetShape(11, ApShapeRectangle, 4000, 2000, 0, 0);
    }
};
