// The next free designator while a numbering scope is open: the names a walk of every part gives,
// as parts are added, after a part is removed, and for prefixes first asked for late.
#include <gtest/gtest.h>

#include "AssociationDesign.h"

#include <string>
#include <vector>

#include "assembly/parts/PartRecord.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"

namespace {

class RefDesScopeTest : public assemblytest::AssociationDesignTest {
protected:
    RefDesScopeTest() : AssociationDesignTest("refdesscope") {}
    CPartBlock* Named(int id, const std::string& refDes)
    {
        CPartBlock* part = Part(id, -1);
        part->RefDes = refDes;
        return part;
    }
    // The names without a scope: every part read.
    std::string Walked(const std::string& prefix)
    {
        std::vector<std::string> names;
        for (const CPartBlock* part : m_table->GetPartBlocks())
            names.push_back(part->RefDes);
        return NextFreeRefDes(prefix, names);
    }
};

TEST_F(RefDesScopeTest, CountsOnAsAWalkOfEveryPartWould)
{
    Named(1, "R1");
    Named(2, "R3");
    Named(3, "RD2");
    Named(4, "R12x");
    CPartBlock* removed = nullptr;
    {
        CRefDesScope scope(*m_table);
        const struct Step {
            const char* add;  // a part added before the question; null: none
            const char* prefix;
            const char* expected;
        } steps[] = {
            {nullptr, "R", "R4"},    {nullptr, "RD", "RD3"}, {"R9", "R", "R10"},   {"RD7", "RD", "RD8"},
            {"R15", "RD", "RD8"},    {"R15", "R", "R16"},    {"C1", "C", "C2"},    {"RD11", "R", "R16"},
            {"1234567890", "", "1"}, {"42", "", "43"},
        };
        int id = 10;
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.prefix) + " after " + (s.add ? s.add : "nothing"));
            if (s.add)
                removed = Named(++id, s.add);
            EXPECT_EQ(NextFreeRefDes(m_table.get(), s.prefix), s.expected);
            EXPECT_EQ(NextFreeRefDes(m_table.get(), s.prefix), Walked(s.prefix));
        }
        // The last part added leaves: the list is shorter, so it is read again.
        m_table->RemoveBlock(removed);
        EXPECT_EQ(NextFreeRefDes(m_table.get(), ""), "1");
        EXPECT_EQ(NextFreeRefDes(m_table.get(), "R"), Walked("R"));
    }
    // Without the scope every part is read again: a rename counts at once.
    m_table->GetPartBlocks().front()->RefDes = "R99";
    EXPECT_EQ(NextFreeRefDes(m_table.get(), "R"), "R100");
}

}  // namespace
