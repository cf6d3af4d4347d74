// Attribute sets: inline and separate values, lookups that add, copies, truth values.
#include <gtest/gtest.h>

#include "core/Log.h"
#include "libs/ipc2581/SAXAttributes.h"
#include "platform/xml/XmlReader.h"

using Mivvet::CSAXAttribute;
using Mivvet::CSAXAttributes;

// Pins down how CSAXAttribute and CSAXAttributes hold, copy and look up names with their values,
// mostly on sets filled by hand; one test lets the XML reader deliver the attributes through a
// handler. Access by name adds an attribute it does not find, while Find and access by position
// leave the set as it is. The order of lookups and counts within a test therefore matters.
TEST(Ipc2581Attributes, ShortValuesStayInlineLongOnesGetTheirOwnBuffer)
{
    const CSAXAttribute a79(StringId("n"), std::string(79, 'a').c_str(), 0);
    EXPECT_FALSE(a79.IsSeparate());
    EXPECT_EQ(a79.GetCapacity(), 80);
    // 79 characters and the terminator just fill the inline capacity of 80; one character more
    // needs a buffer of 81.
    const CSAXAttribute a80(StringId("n"), std::string(80, 'b').c_str(), 0);
    EXPECT_TRUE(a80.IsSeparate());
    EXPECT_EQ(a80.GetCapacity(), 81);
    EXPECT_EQ(std::string(a80.GetValue()), std::string(80, 'b'));
    const CSAXAttribute cut(StringId("n"), "abcdef", 3);
    EXPECT_STREQ(cut.GetValue(), "abc");
}

TEST(Ipc2581Attributes, MissingLookupsAddOneEmptyAttribute)
{
    CSAXAttributes set;
    set.Add(StringId("a"), "1");
    const STRID missing = StringId("missing");
    EXPECT_EQ(set.Find(missing), -1);
    CSAXAttribute& first = set[missing];
    EXPECT_STREQ(first.GetValue(), "");
    // The second lookup has to find the entry the first one added; otherwise the count below would
    // be 3.
    EXPECT_EQ(&set[missing], &first);
    EXPECT_EQ(set.GetNumberAttributes(), 2);
    EXPECT_EQ(set.Find(missing), 1);
}

TEST(Ipc2581Attributes, CopiesAreIndependent)
{
    const std::string longValue(200, 'x');
    auto* source = new CSAXAttributes;
    source->Add(StringId("long"), longValue.c_str());
    source->Add(StringId("short"), "s");
    CSAXAttributes copy = *source;
    CSAXAttributes assigned;
    assigned.Add(StringId("gone"), "g");
    assigned = *source;
    delete source;
    // With the source already deleted, a value buffer still shared with it would be read here
    // after it was freed.
    for (CSAXAttributes* s : {&copy, &assigned}) {
        ASSERT_EQ(s->GetNumberAttributes(), 2);
        EXPECT_EQ(std::string((*s)[StringId("long")].GetValue()), longValue);
        EXPECT_STREQ((*s)[1].GetValue(), "s");
        EXPECT_EQ(s->Find(StringId("gone")), -1);
    }
}

TEST(Ipc2581Attributes, PrefixedNamesAreKeptUnderTheirLocalName)
{
    struct Catch : pxxml::IXmlHandler {
        CSAXAttributes set;
        bool StartElement(const char*, const pxxml::XmlAttributes& a) override
        {
            set.SetAttributes(a);
            return true;
        }
        bool EndElement(const char*) override { return true; }
    } h;
    // The two xmlns declarations do not count as attributes, which leaves three. Of the two named
    // n, the lookup by name gives the first.
    ASSERT_TRUE(pxxml::ParseXmlBuffer("<r xmlns:a=\"u1\" xmlns:b=\"u2\" a:n=\"1\" b:n=\"2\" m=\"3\"/>", h).ok);
    ASSERT_EQ(h.set.GetNumberAttributes(), 3);
    EXPECT_EQ(h.set[0].GetName(), StringId("n"));
    EXPECT_EQ(h.set[1].GetName(), StringId("n"));
    EXPECT_STREQ(h.set[StringId("n")].GetValue(), "1");
    EXPECT_STREQ(h.set[StringId("m")].GetValue(), "3");
}

TEST(Ipc2581Attributes, PositionsPastTheEndAreReportedAndEmpty)
{
    CSAXAttributes set;
    set.Add(StringId("a"), "1");
    const long before = GetLogAssumeCount();
    EXPECT_STREQ(set[1].GetValue(), "");
    EXPECT_STREQ(set[-1].GetValue(), "");
    EXPECT_EQ(GetLogAssumeCount(), before + 2);
    EXPECT_EQ(set.GetNumberAttributes(), 1);
}
