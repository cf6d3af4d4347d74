/*
 * Checks that a conversion record shows its stencil shape's kind by the installed name table, in
 * its data line and in its description.
 */
#include <gtest/gtest.h>

#include <string>

#include "PasteCheckFixture.h"
#include "analysis/ErrorClasses.h"
#include "stencil/StencilShape.h"
#include "stencil/paste/StencilKindNames.h"

namespace {

TEST_F(PasteCheckTest, ConversionRecordsShowTheStencilLibrarysKindNames)
{
    // The table is set through a global pointer, so it is put back to null at the end.
    SetStencilKindNames(&ProgramStencilKindNames());
    CStencilInfoSingle record(tagSTENCILINFOSHAPE{"S", 3, 1000, 2000}, kPasteTop,
                              Flash(kPasteTop, 0, 0, Round(1000)), 1, 100);
    const std::string name = GetStencilShapeKindName(3);
    EXPECT_NE(record.FormatData(false).find("_Shape_(\"S\" " + name + " "), std::string::npos)
        << record.FormatData(false);
    EXPECT_NE(record.GetDescription(0).find("Stencil shape: S: " + name + " "), std::string::npos);
    SetStencilKindNames(nullptr);
}

}  // namespace
