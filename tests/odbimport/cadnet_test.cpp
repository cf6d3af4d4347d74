// The CADnet netlist of an ODB++ step: header, units, nets, points and the reader's messages.
#include <gtest/gtest.h>

#include <string>

#include "apertures/Aperture.h"
#include "core/Session.h"
#include "io/odb/read/CadnetNetlist.h"
#include "libs/odb/Quenby.h"
#include "platform/Paths.h"
#include "platform/archive/Archive.h"
#include "support/TempFolder.h"

namespace {

// Feeds small netlist texts to ReadCadnetNetlistText and compares the nets, points and error text
// it fills in, then goes through ReadCadnetNetlist for files on disk. Every read gets a
// CadnetNetlist of its own, so nothing carries over from one case to the next. Lengths are
// compared as integers, 2540000 to the inch and 100000 to the millimetre. The test on real jobs
// unpacks each archive, looks for the netlist inside and checks totals; it is skipped when an
// archive is not there.
const char* kHead = "H optimize N staggered N\n$0 $NONE$\n$1 GND\n$2 VCC\n$3 EMPTY\n";

// Besides good records the text holds a "#" line and a blank one, which must neither end the read
// nor count as points. The points of a net need not stand together: GND's second one comes last in
// the text.
TEST(CadnetTest, NetsAndPoints)
{
    CadnetNetlist n;
    std::string error;
    ASSERT_TRUE(ReadCadnetNetlistText(std::string(kHead) +
                                          "1 0.01 1 2 T e e staggered 0 0 0\n"
                                          "#\n"
                                          "0 0.01 3 3 T\n"
                                          "2 0 1 1 B 0.02 0.03 e e\n"
                                          "2 0.005 0 0 X\n"
                                          "  \n"
                                          "1 0.01 -1 -2 D\n",
                                      n, error))
        << error;
    // kHead has no UNITS line, and without one the coordinates are inches.
    EXPECT_FALSE(n.metric);
    // $NONE$'s points are left out; a net without points does not appear.
    ASSERT_EQ(n.nets.size(), 2u);
    EXPECT_EQ(n.nets[0].name, "GND");
    EXPECT_EQ(n.nets[0].serial, 1);
    ASSERT_EQ(n.nets[0].points.size(), 2u);
    // 1 inch * 2540000; y is 2 inches, so 5080000.
    EXPECT_EQ(n.nets[0].points[0].x, 2540000);
    EXPECT_EQ(n.nets[0].points[0].y, 5080000);
    EXPECT_EQ(n.nets[0].points[0].side, 1);
    // The radius field goes into the size as it stands, not doubled: 0.01 * 2540000 = 25400.
    EXPECT_EQ(n.nets[0].points[0].size, 25400);
    EXPECT_EQ(n.nets[0].points[1].side, 2);
    ASSERT_EQ(n.nets[1].points.size(), 2u);
    // Radius 0: the width is the size.
    EXPECT_EQ(n.nets[1].points[0].size, 50800);
    // Side codes: T gives 1, B gives 0, D gives 2. The next point's side letter X is none of these
    // and is taken like D, not refused.
    EXPECT_EQ(n.nets[1].points[0].side, 0);
    EXPECT_EQ(n.nets[1].points[1].side, 2);
    // Six records are read, less the one of net 0 ($NONE$).
    EXPECT_EQ(n.PointCount(), 4u);
}

// The mask word after the end/mid word, and the pad's shape from its radius or its size pair.
TEST(CadnetTest, ExposureAndPadShape)
{
    // A record is net, radius, x, y, side, then a width and height if the radius is 0, then the
    // end/mid word and the mask word. The size pair moves the words two fields on, which the two
    // records with radius 0 check. Mask words map e to 1, p to 2, s to 3 and c to 4. A pair of
    // unequal sides gives a rectangle, 0.02 by 0.03 inch being 50800 by 76200; equal sides give a
    // square, whose height stays 0.
    struct Case {
        const char* record;
        int exposure, shape, size, height;
    } cases[] = {
        {"1 0.01 1 2 T e e staggered 0 0 0", 1, ApShapeRound, 25400, 0},
        {"1 0.01 1 2 T m p", 2, ApShapeRound, 25400, 0},
        {"1 0.01 1 2 B e s", 3, ApShapeRound, 25400, 0},
        {"1 0.01 1 2 D e c", 4, ApShapeRound, 25400, 0},
        {"1 0 1 2 T 0.02 0.03 e p", 2, ApShapeRectangle, 50800, 76200},
        {"1 0 1 2 T 0.02 0.02 m e", 1, ApShapeSquare, 50800, 0},
        // Without the words, or with one the reader does not know: covered.
        {"1 0.01 1 2 T", 4, ApShapeRound, 25400, 0},
        {"1 0.01 1 2 T e", 4, ApShapeRound, 25400, 0},
        {"1 0.01 1 2 T e x", 4, ApShapeRound, 25400, 0},
    };
    for (const Case& c : cases) {
        CadnetNetlist n;
        std::string error;
        ASSERT_TRUE(ReadCadnetNetlistText(std::string("H\n$1 A\n") + c.record + "\n", n, error)) << c.record << error;
        // Must stop the test on failure, since the next line indexes the first net and its first
        // point.
        ASSERT_EQ(n.PointCount(), 1u) << c.record;
        const CadnetPoint& p = n.nets[0].points[0];
        EXPECT_EQ(p.exposure, c.exposure) << c.record;
        EXPECT_EQ(p.shape, c.shape) << c.record;
        EXPECT_EQ(p.size, c.size) << c.record;
        EXPECT_EQ(p.height, c.height) << c.record;
    }
}

// The same coordinate 1 is read under each units line. UNITS=MMX shows that the whole word has to
// match: it is no error, but the file stays in inches.
TEST(CadnetTest, UnitsWord)
{
    struct Case {
        const char* units;
        bool metric;
        int x;
    } cases[] = {{"UNITS=MM", true, 100000}, {"UNITS=INCH", false, 2540000}, {"UNITS=MMX", false, 2540000}};
    for (const Case& c : cases) {
        CadnetNetlist n;
        std::string error;
        ASSERT_TRUE(ReadCadnetNetlistText(std::string("H\n") + c.units + "\n$1 A\n1 0.1 1 1 T\n", n, error))
            << c.units << error;
        EXPECT_EQ(n.metric, c.metric) << c.units;
        ASSERT_EQ(n.nets.size(), 1u);
        EXPECT_EQ(n.nets[0].points[0].x, c.x) << c.units;
    }
}

// Each text breaks at one place and must give exactly the message for it. A net number is out of
// range when it is negative, too large or not declared by a "$" line, as 7 is here. A header and
// nets without a single point record count as a premature end. With radius 0 the size needs both
// numbers, so a lone 0.1 is not enough.
TEST(CadnetTest, BadInputSaysWhatAndKeepsNothing)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "Expecting file to begin with an \"H\" statement."},
        {"$1 A\n", "Expecting file to begin with an \"H\" statement."},
        {"H\n$1 A\n", "Premature end of file."},
        {"H\n$1\n1 0 0 0 T\n", "Missing net name."},
        {"H\n$2000000000 A\n1 0 0 0 T\n", "Net number out of range."},
        {"H\n$-1 A\n1 0 0 0 T\n", "Net number out of range."},
        {"H\n$1 A\n7 0.1 0 0 T\n", "Net number out of range."},
        {"H\n$1 A\n-1 0.1 0 0 T\n", "Net number out of range."},
        {"H\n$1 A\n1\n", "Expecting feature radius."},
        {"H\n$1 A\n1 0.1 0\n", "Expecting feature coordinate."},
        {"H\n$1 A\n1 0.1 0 0\n", "Expecting access side."},
        {"H\n$1 A\n1 0 0 0 T 0.1\n", "Expecting feature size."},
        // One bad record after good ones loses only this read.
        {"H\n$1 A\n1 0.1 0 0 T\n1 0.1 0 0 T\n1 x\n", "Expecting feature radius."},
    };
    for (const Case& c : cases) {
        CadnetNetlist n;
        // A net from an earlier read is put in first, so the check for an empty list shows that a
        // failed read clears its output and does not merely leave it alone.
        n.nets.push_back(CadnetNet{9, "old", {}});
        std::string error;
        EXPECT_FALSE(ReadCadnetNetlistText(c.text, n, error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
        EXPECT_TRUE(n.nets.empty()) << c.text;
    }
    // A file that cannot be opened is reported through the same error string as bad text.
    CadnetNetlist n;
    std::string error;
    EXPECT_FALSE(ReadCadnetNetlist("/nonexistent/netlist", n, error));
    EXPECT_EQ(error, "File open failed.");
}

// An empty step name gives an empty path, not one with a gap between its folders.
TEST(CadnetTest, PathOfAStep)
{
    EXPECT_EQ(CadnetNetlistPath("/job", "pcb"), "/job/steps/pcb/netlists/cadnet/netlist");
    EXPECT_EQ(CadnetNetlistPath("/job", ""), "");
}

// The real jobs' netlists.
TEST(CadnetTest, SharedTestData)
{
    struct Sample {
        const char* archive;
        std::size_t nets, points;
        // Counted in the files' own fields: every record's mask word is "e"; the pads with a
        // size pair, squares among them.
        std::size_t exposed, sized, squares;
    } samples[] = {
        {"odb/allegro-parallella-buddy/buddy_odb_rev1.zip", 1769, 6574, 6574, 392, 32},
        {"odb/allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip", 1222, 5686, 5686, 3059, 6},
    };
    for (const Sample& s : samples) {
        const std::string path = std::string(PRADELIX_SHARED_TESTDATA) + "/" + s.archive;
        // GTEST_SKIP leaves the whole test, so a missing first archive also skips the second.
        if (!FileExists(path))
            GTEST_SKIP() << "no " << path;
        pxtest::TempFolder folder("cadnet");
        ASSERT_TRUE(
            pxarchive::ExtractArchive(path, pxarchive::ArchiveKind::Zip, pxarchive::TarFilter::None, folder.Path()).ok);
        // The job at the archive's top or in its one folder.
        auto found = FindPathNoCase(folder.Path(), "steps/stp/netlists/cadnet/netlist");
        std::string first;
        if (!found && GetFirstDirectory(folder.Path(), first) >= 1)
            found = FindPathNoCase(folder.Path() + "/" + first, "steps/stp/netlists/cadnet/netlist");
        // Both lookups may have failed; the path is dereferenced below, so the test has to end
        // here then.
        ASSERT_TRUE(found) << s.archive;
        CadnetNetlist n;
        std::string error;
        ASSERT_TRUE(ReadCadnetNetlist(*found, n, error)) << s.archive << ": " << error;
        EXPECT_EQ(n.nets.size(), s.nets) << s.archive;
        EXPECT_EQ(n.PointCount(), s.points) << s.archive;
        std::size_t exposed = 0, sized = 0, squares = 0;
        for (const CadnetNet& net : n.nets)
            for (const CadnetPoint& p : net.points) {
                // The comparison adds 1 or 0. As each record's mask word is "e", this total must
                // equal the number of points.
                exposed += p.exposure == 1;
                // Any shape but round came from a size pair, so squares are counted here too: the
                // first job's 392 include its 32 squares.
                sized += p.shape != ApShapeRound;
                squares += p.shape == ApShapeSquare;
            }
        EXPECT_EQ(exposed, s.exposed) << s.archive;
        EXPECT_EQ(sized, s.sized) << s.archive;
        EXPECT_EQ(squares, s.squares) << s.archive;
    }
}

}  // namespace
