/*
 * Tests the entry functions from outside: what they return, which domains they append and whether
 * the mirror-first switch is put back. That switch is shared by the whole process, so the tests
 * that change it set it to false at the end. The caller owns the domains in the list and deletes
 * them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "GenCADTestSupport.h"
#include "core/Transform.h"
#include "libs/gencad/Ambery.h"
#include "libs/gencad/MirrorFirstGuard.h"
#include "pxdb/DbBase.h"
#include "support/TempFolder.h"

namespace {

int HostFormat(pxdb::CPcbDomain* d)
{
    pxdb::VARIABLE v;
    EXPECT_TRUE(d->GetHostInfo() && d->GetHostInfo()->Do(pxdb::DoAction::Get, pxdb::PropId::HostFormat, v));
    return (int)v.i;
}

// The pointers in the list dangle afterwards, so it must not be read again.
void DeleteAll(TList<pxdb::CPcbDomain*>& list)
{
    for (auto it = list.GetFirst(); it; ++it)
        delete *it;
}

}  // namespace

TEST(GenCADEntry, MissingFileGivesOneDomainWithTheMessage)
{
    TList<pxdb::CPcbDomain*> list;
    auto* earlier = new pxdb::CPcbDomain(StringId("earlier"));
    list.AddTail(earlier);
    const char* path = "no/such/dir/board.cad";
    for (bool before : {false, true}) {
        CTransform::SetMirrorFirst(before);
        EXPECT_FALSE(ParseGenCADFile(list, path, true));
        EXPECT_EQ(CTransform::GetMirrorFirst(), before);
    }
    // The earlier domain stays in front, and each of the two failed calls adds one of its own that
    // carries the message.
    ASSERT_EQ(list.GetCount(), 3);
    auto it = list.GetFirst();
    EXPECT_EQ(*it, earlier);
    ++it;
    pxdb::CPcbDomain* d = *it;
    EXPECT_STREQ(StringPtr(d->GetName()), path);
    EXPECT_EQ(gencadtest::LogOf(d), std::vector<std::string>{"Could not open 'no/such/dir/board.cad'"});
    EXPECT_EQ(HostFormat(d), 1);
    CTransform::SetMirrorFirst(false);
    DeleteAll(list);
}

TEST(GenCADEntry, ReadFileKeepsTheSettingAndTheDomain)
{
    pxtest::TempFolder dir;
    const std::string path = dir.Path() + "/b.cad";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is parsed.
    std::ofstream(path) << "$HEADER\nUNITS MM\n$ENDHEADER\n";
    TList<pxdb::CPcbDomain*> list;
    for (bool before : {true, false}) {
        CTransform::SetMirrorFirst(before);
        EXPECT_TRUE(ParseGenCADFile(list, path.c_str(), false));
        EXPECT_EQ(CTransform::GetMirrorFirst(), before);
    }
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(gencadtest::LogOf(*list.GetFirst()).empty());
    DeleteAll(list);
}

TEST(GenCADEntry, MirrorFirstComesBackWhenAnExceptionLeaves)
{
    // Trying both start values shows that the old value returns, not a fixed one.
    for (bool before : {false, true}) {
        CTransform::SetMirrorFirst(before);
        try {
            ambery::MirrorFirstGuard guard;
            EXPECT_TRUE(CTransform::GetMirrorFirst());
            throw std::runtime_error("out");
        } catch (const std::runtime_error&) {}
        EXPECT_EQ(CTransform::GetMirrorFirst(), before);
    }
    CTransform::SetMirrorFirst(false);
}

TEST(GenCADEntry, InitOnceAlwaysTrue)
{
    EXPECT_TRUE(InitAmberyDLL(nullptr));
    EXPECT_TRUE(InitAmberyDLL(nullptr));
}
