/*
 * Checks that interning gives a text one stable handle that leads back to that text, both through
 * the shared StringId, StringPtr and StringPresent calls and through private CStringTable objects.
 * The shared table may already hold other names, so those tests check ranges and agreement, while
 * a private table starts empty and its exact handle numbers can be checked. Handle 0 stands for no
 * text, and looking up a text with Present doesn't register it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CoreTestSupport.h"
#include "core/StringTable.h"

namespace {

class StringTableTest : public CoreTest {};

TEST_F(StringTableTest, HandlesAreAboveTheLargestNetLabel)
{
    const char* names[] = {"GND", "VCC", "Net-(U1-Pad3)", "a", "GND"};
    // "GND" comes twice, so a text that is already registered goes through the same checks as a
    // new one.
    for (const char* n : names) {
        STRID id = StringId(n);
        EXPECT_GT(id, 16777214u) << n;
        EXPECT_LE(id, 0x7fffffffu) << n;
        EXPECT_GT(static_cast<std::int32_t>(id), 16777214) << n;  // read as signed 32-bit
        EXPECT_STREQ(StringPtr(id), n);
    }
    EXPECT_EQ(StringId("GND"), StringId(std::string("GND")));
    EXPECT_NE(StringId("GND"), StringId("gnd"));  // case sensitive
}

TEST_F(StringTableTest, NoneAndAbsent)
{
    EXPECT_EQ(StringId(""), 0u);
    EXPECT_EQ(StringId(static_cast<const char*>(nullptr)), 0u);
    EXPECT_STREQ(StringPtr(0), "");
    EXPECT_EQ(StringPresent("never-registered-name-7731"), 0u);
    STRID id = StringId("now-registered-7731");
    EXPECT_EQ(StringPresent("now-registered-7731"), id);
    // Counted just before the bad lookup, so the test shows that an unknown handle logs exactly
    // one error as well as giving an empty text.
    long before = GetLogErrorCount();
    EXPECT_STREQ(StringPtr(5), "");  // a handle never given
    EXPECT_EQ(GetLogErrorCount(), before + 1);
}

TEST_F(StringTableTest, LengthBoundedInput)
{
    const char buf[] = {'A', 'B', 'C', 'D'};  // no terminator
    // Only 3 of the 4 bytes may be used; "ABCD" or a read past the array would mean the length was
    // ignored.
    STRID id = StringId(buf, 3);
    EXPECT_STREQ(StringPtr(id), "ABC");
    const char withNul[] = {'X', 'Y', '\0', 'Z'};
    // The length is an upper bound: 4 bytes are offered, but the NUL at index 2 ends the text as
    // "XY".
    EXPECT_STREQ(StringPtr(StringId(withNul, 4)), "XY");
}

TEST_F(StringTableTest, PrivateTable)
{
    CStringTable t(16384, 200);
    EXPECT_EQ(t.Present("5"), 0u);
    STRID a = t.Id("5");
    STRID b = t.Id("5N1");
    EXPECT_EQ(a, STRID_FIRST);
    EXPECT_EQ(b, STRID_FIRST + 1);
    EXPECT_EQ(t.Present("5"), a);
    EXPECT_STREQ(t.Ptr(b), "5N1");
    CStringTable copy(t);
    EXPECT_EQ(copy.Present("5N1"), b);
    // Clearing the source after the copy shows that the two share no entries: t drops to 0 while
    // the copy keeps its 2.
    t.Clear();
    EXPECT_EQ(t.GetCount(), 0u);
    EXPECT_EQ(copy.GetCount(), 2u);
    EXPECT_STREQ(copy.GetClassName(), "CStringTable");
}

TEST_F(StringTableTest, ManyTextsKeepTheirHandlesThroughTheIndexGrowing)
{
    // Texts that differ in one character, and prefixes of each other, past several growths.
    CStringTable t;
    std::vector<STRID> ids;
    for (int i = 0; i < 20000; ++i) {
        ids.push_back(t.Id("Poly_" + std::to_string(i)));
        // New texts get consecutive handles, so Poly_0 has STRID_FIRST and Poly_19999 has
        // STRID_FIRST + 19999, however often the index has grown.
        EXPECT_EQ(ids.back(), STRID_FIRST + (STRID)i);
    }
    for (int i = 0; i < 20000; ++i) {
        const std::string text = "Poly_" + std::to_string(i);
        // Id on a known text must find the old handle; a lost index entry would register the text
        // again under a new one.
        ASSERT_EQ(t.Id(text), ids[(std::size_t)i]) << text;
        ASSERT_EQ(t.Present(text), ids[(std::size_t)i]) << text;
        ASSERT_EQ(t.Ptr(ids[(std::size_t)i]), text);
    }
    EXPECT_EQ(t.Present("Poly_20000"), 0u);
    // A prefix of every stored text, yet never added itself, so a comparison that stops too early
    // would show here.
    EXPECT_EQ(t.Present("Poly_"), 0u);
    EXPECT_EQ(t.GetCount(), 20000u);
    CStringTable copy(t);
    EXPECT_EQ(copy.Present("Poly_19999"), ids.back());
    t.Clear();
    EXPECT_EQ(t.Present("Poly_1"), 0u);
    // Clear restarts the numbering: Poly_1 had STRID_FIRST + 1 before and now, as the first text
    // added, gets STRID_FIRST.
    EXPECT_EQ(t.Id("Poly_1"), STRID_FIRST);
}

TEST_F(StringTableTest, ConcurrentInterningAgrees)
{
    constexpr int kThreads = 4, kNames = 500;
    // Sized before the threads start, so each thread writes only its own row and the vectors need
    // no lock.
    std::vector<std::vector<STRID>> ids(kThreads, std::vector<STRID>(kNames));
    std::vector<std::thread> th;
    for (int t = 0; t < kThreads; ++t)
        th.emplace_back([t, &ids] {
            for (int i = 0; i < kNames; ++i)
                ids[t][i] = StringId("conc-" + std::to_string(i));
        });
    for (auto& x : th)
        x.join();
    // Which thread registers a name first varies from run to run, so the rows are compared with
    // each other and not with fixed numbers.
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(ids[t], ids[0]);
    for (int i = 0; i < kNames; ++i)
        EXPECT_EQ(StringPtr(ids[0][i]), "conc-" + std::to_string(i));
}

}  // namespace
