// The test-side ODB++(X) collector on a real file: the element names it looks for are the ones
// another program's ODB++(X) file uses.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/OdbxCollector.h"

namespace {

// Relative to a directory one level below the one that holds shared, so it is tried from several
// starting points.
const char* kRealFile = "../shared/testdata/odb/allegro-parallella-parasdr-odbx/parasdr_odb++.xml";

// Climbs from the working directory through its ancestors and returns the first match, so the test
// can start from a nested build directory. An empty string means no ancestor had the file, and the
// caller then skips.
std::string RealFile()
{
    for (std::filesystem::path base = std::filesystem::current_path(); !base.empty(); base = base.parent_path()) {
        const auto p = base / kRealFile;
        if (std::filesystem::exists(p))
            return p.string();
        // The root is its own parent, as with "/", so without this the loop would never reach an
        // empty path.
        if (base == base.parent_path())
            break;
    }
    return {};
}

}  // namespace

TEST(OdbxCollector, ReadsTheSectionsOfARealFile)
{
    const std::string path = RealFile();
    if (path.empty())
        GTEST_SKIP() << "testdata not found";
    const pxtest::OdbxDocument d = pxtest::CollectOdbx(path);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.header["DATE"], "20140822");
    // Fatal on a mismatch, because layers[3] is indexed next.
    ASSERT_EQ(d.layers.size(), 17u);
    EXPECT_EQ(d.layers[3].layer["NAME"], "top");
    EXPECT_EQ(d.layers[3].layer["TYPE"], "SIGNAL");
    EXPECT_FALSE(d.symbols.empty());
    EXPECT_EQ(d.symbols[0].name, "smd_3j1qju");
    EXPECT_FALSE(d.components.empty());
    EXPECT_FALSE(d.components[0]["X"].empty());
    EXPECT_FALSE(d.packages.empty());
    EXPECT_FALSE(d.pins.empty());
    // Either kind of net is enough; this fails only when both lists are empty.
    EXPECT_FALSE(d.logicalNets.empty() && d.physicalNets.empty());
    const pxtest::OdbxLayer* top = d.Layer("top");
    ASSERT_NE(top, nullptr);
    EXPECT_FALSE(top->features.empty());
    EXPECT_FALSE(top->features[0].set.attrs.empty());
}

TEST(OdbxCollector, BadXmlIsAnErrorNotACrash)
{
    // Empty text, an unclosed root, tags closed out of order and bytes that are not markup.
    for (const char* text : {"", "<ODX>", "<ODX><CAD_LYR_F LYR_NAME='x'><CAD_S><HOLE><OB X='1'/></ODX>", "\x01\x02"}) {
        const pxtest::OdbxDocument d = pxtest::CollectOdbxText(text);
        EXPECT_FALSE(d.ok) << text;
        EXPECT_FALSE(d.error.empty()) << text;
    }
}
