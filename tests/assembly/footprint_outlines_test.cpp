// The outline check after an import: outlines of at most two corners or without width or height
// are replaced by the default outline around the pins, with a new centroid.
#include <gtest/gtest.h>

#include "AssemblyFixture.h"

#include <memory>
#include <utility>
#include <vector>

#include "apertures/ApShapes.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintOutlines.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "geom/Polygon.h"

namespace {

class FootPrintOutlinesTest : public assemblytest::DesignAperturesTest {
protected:
    FootPrintOutlinesTest() : DesignAperturesTest("fpoutlines") {}
    void SetUp() override
    {
        DesignAperturesTest::SetUp();
        // Both pads use this round aperture, 2000 across, so they reach 1000 beyond their centres.
        // A failed assertion here keeps the test body from running.
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeRound, 2000, 2000, 0, 0));
    }
};

TEST_F(FootPrintOutlinesTest, OutlinesWithoutAnAreaGetTheDefault)
{
    using Corners = std::vector<TPt<int>>;
    struct Case {
        const char* what;
        Corners corners;
        bool replaced;
    };
    // The two corners span a real box and fail on their count alone, while the rows of three have
    // enough corners but no height or no width. The triangle is the smallest outline kept.
    const Case cases[] = {
        {"none", {}, true},
        {"two corners", {{-50000, -50000}, {50000, 50000}}, true},
        {"three in one row", {{-50000, 0}, {0, 0}, {50000, 0}}, true},
        {"three in one column", {{0, -50000}, {0, 0}, {0, 50000}}, true},
        {"a triangle", {{-50000, -50000}, {50000, -50000}, {0, 50000}}, false},
        {"a box", {{-50000, -50000}, {-50000, 50000}, {50000, 50000}, {50000, -50000}}, false},
    };
    for (const Case& c : cases) {
        // A new library for each case makes the returned count speak for this one footprint: 1 if
        // replaced, 0 if not.
        CFootPrintLibrary library;
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = "FP";
        fp->SetPins({Pin(0, 0, 10), Pin(20000, 0, 10)});
        // Clearing comes after SetPins, so the outline holds just the corners of the case.
        fp->ClearOutline();
        for (const TPt<int>& p : c.corners)
            fp->outline.AddCrn(p);
        // This point is far from the middle of the pins, (0 + 20000) / 2 = 10000, so a recomputed
        // centroid cannot be mistaken for the old one.
        fp->centroid = TPt<int>(777, 777);
        CFootPrint* added = library.AddFootPrint(std::move(fp));
        added->deleted = 1;  // deleted footprints are checked too
        EXPECT_EQ(ValidateOutlines(library), c.replaced ? 1 : 0) << c.what;
        if (c.replaced) {
            EXPECT_GE(added->outline.GetCount(), 4) << c.what;  // a box around the pads
            EXPECT_EQ(added->centroid, TPt<int>(10000, 0)) << c.what;
            const TRct<int> box = added->outline.GetExtents();
            // The pads end at 0 - 1000 and 20000 + 1000. The default outline may lie farther out,
            // hence bounds instead of exact values.
            EXPECT_LE(box.x1, -1000) << c.what;
            EXPECT_GE(box.x2, 21000) << c.what;
        } else {
            EXPECT_EQ(added->outline.GetCount(), static_cast<int>(c.corners.size())) << c.what;
            EXPECT_EQ(added->centroid, TPt<int>(777, 777)) << c.what;
        }
    }
}

}  // namespace
