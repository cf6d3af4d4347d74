/*
 * Checks the table that turns an error type number into its display name and its interned string
 * id. Unused and out-of-range numbers give an empty name.
 */
#include <gtest/gtest.h>

#include "analysis/ErrorTypes.h"

namespace {

TEST(ErrorTypes, NamesByTypeNumber)
{
    struct Case {
        int type;
        const char* name;
    } cases[] = {
        {50, "Missing Drill"},  // two distinct types share the name
        {144, "Missing Drill"},
        {2, "Min Air Gap"},
        {47, "Drill to Bottom Mask"},
        {65, "Via/Drill Annulus"},
        {179, "Stencil Information (Single)"},
        {184, "Paste to Paste"},
        {0, ""},  // unused numbers
        {29, ""},
        {92, ""},
        {187, ""},
        {188, ""},  // outside the table
        {-1, ""},
    };
    // Called first so that the names are interned before StringPresent looks them up.
    ErrorTypeNames();  // interned from here on
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorTypeName(c.type), c.name) << c.type;
        EXPECT_EQ(ErrorTypeNameId(c.type), StringPresent(c.name)) << c.type;
    }
    // Both types share one name, so they must share one non-zero string id.
    EXPECT_EQ(ErrorTypeNameId(50), ErrorTypeNameId(144));
    EXPECT_NE(ErrorTypeNameId(50), 0u);
    EXPECT_EQ(StringPtr(ErrorTypeNames()[111]), std::string("EP Alignment"));
}

}  // namespace
