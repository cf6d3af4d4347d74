// IDF files read into records: header checks, record names from section words and owners, loops
// with arcs and full circles, cutouts, holes and placements, and the messages of bad data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "core/StringTable.h"
#include "geom/Polygon.h"
#include "io/idf/IdfReader.h"
#include "model/PolyItem.h"
#include "model/UserProp.h"
#include "platform/RegularFile.h"
#include "support/TempFolder.h"

namespace {

// This header states version 3.0 and THOU, so coordinates in the sections appended to it are
// thousandths of an inch. The expectations count 2540 units to each: 62 becomes 157480 and 100
// becomes 254000. The text ends after .END_HEADER and its newline, so a section can follow
// directly.
const char* kHead3 = ".HEADER\nBOARD_FILE 3.0 \"Sample CAD\" 2027/01/02 1\nboard THOU\n.END_HEADER\n";

// Runs the constructor and Read inside one try, so an error from either is returned as its text.
// An empty result means only that no CIdfError was thrown, because the value Read returns is not
// looked at.
std::string Message(const std::string& text)
{
    try {
        CImportIDF idf(text, true);
        idf.Read();
    } catch (const CIdfError& e) {
        return e.what();
    }
    return "";
}

// Null stands both for a polygon without a property list and for a list without the name. A test
// that goes on to use the property must therefore check the pointer first.
const CUserProp* Prop(const CDbPoly& p, const char* name)
{
    const CPropertyList* list = p.GetPropertyList();
    return list ? list->Find(StringId(name)) : nullptr;
}

}  // namespace

TEST(IdfReader, RecordNamesFromOwnersAndSides)
{
    // Each line is a loop label, x, y and an arc angle. With all angles 0 the edges are straight,
    // and the last point repeats the first to close the triangle.
    const std::string loop = "0 0 0 0\n0 100 0 0\n0 100 100 0\n0 0 0 0\n";
    // Five sections with four distinct names. PLACE_OUTLINE on TOP for ECAD comes twice, with the
    // BOTTOM one between, to show that a later section joins the record that already has its name.
    CImportIDF idf(std::string(kHead3) + ".BOARD_OUTLINE MCAD\n62\n" + loop + ".END_BOARD_OUTLINE\n" +
                       ".BOARD_OUTLINE UNOWNED\n62\n" + loop + ".END_BOARD_OUTLINE\n" + ".PLACE_OUTLINE ECAD\nTOP\n" +
                       loop + ".END_PLACE_OUTLINE\n.PLACE_OUTLINE ECAD\nBOTTOM\n" + loop +
                       ".END_PLACE_OUTLINE\n.PLACE_OUTLINE ECAD\nTOP\n" + loop + ".END_PLACE_OUTLINE\n",
                   true);
    // The first argument comes back below as the target layer of the board outline. The second is
    // the layer that HolesPlacementsKeepoutsAndVScore expects on its VSCORE record.
    ASSERT_TRUE(idf.Read(4, -1));
    std::vector<std::string> names;
    for (const auto& r : idf.Records())
        names.push_back(r->name);
    // Records stand in the order in which their names first appear. The owner UNOWNED adds no
    // suffix, so the second outline is plain BOARD_OUTLINE and stays apart from the MCAD one.
    EXPECT_EQ(names, (std::vector<std::string>{"BOARD_OUTLINE - MCAD", "BOARD_OUTLINE", "PLACE_OUTLINE - TOP - ECAD",
                                               "PLACE_OUTLINE - BOTTOM - ECAD"}));
    EXPECT_EQ(idf.FindRecord("PLACE_OUTLINE - TOP - ECAD")->polygons.size(), 2u);
    EXPECT_EQ(idf.FindRecord("BOARD_OUTLINE")->targetLayer, 4);
    const CDbPoly& p = *idf.FindRecord("BOARD_OUTLINE")->polygons[0];
    ASSERT_TRUE(Prop(p, ".thickness"));
    EXPECT_EQ(Prop(p, ".thickness")->GetInteger(), 62 * 2540);
    // The number line of a board outline becomes .thickness, while a place outline gets .height,
    // here even though its line names a side and no height.
    EXPECT_EQ(Prop(p, ".height"), nullptr);
    EXPECT_TRUE(Prop(*idf.FindRecord("PLACE_OUTLINE - TOP - ECAD")->polygons[0], ".height"));
}

TEST(IdfReader, LoopsArcsAndCutouts)
{
    // The note and the blank line stand between the thickness and the first point, so they must be
    // skipped and not taken for loop data. The labels 0, 1 and 2 then give three polygons.
    CImportIDF idf(std::string(kHead3) + ".BOARD_OUTLINE\n62\n# a note\n\n0 0 0 0\n0 100 0 0\n0 100 100 0\n0 0 0 0\n" +
                       "1 50 50 0\n1 60 50 360\n2 10 10 0\n2 30 10 180\n2 10 10 0\n.END_BOARD_OUTLINE\n",
                   true);
    ASSERT_TRUE(idf.Read());
    const auto& polys = idf.FindRecord("BOARD_OUTLINE")->polygons;
    ASSERT_EQ(polys.size(), 3u);
    const CPolygon& tri = *polys[0]->GetOutline();
    // The repeated closing point counts as a corner, so a triangle has four.
    EXPECT_EQ(tri.GetCount(), 4);
    for (const CPolyCrn& c : tri.GetCrns())
        EXPECT_TRUE(c.Loc().x % 254000 == 0 && c.Loc().y % 254000 == 0);
    EXPECT_FALSE(polys[0]->IsRaster());
    EXPECT_EQ(Prop(*polys[0], ".cutout"), nullptr);

    const CPolygon& circle = *polys[1]->GetOutline();
    // Two points of which the second has angle 360 are a full circle: the first is the centre, the
    // second lies on the rim. The circle starts at 60 * 2540 = 152400, 50 * 2540 = 127000, and the
    // middle corner is an arc whose location is the centre.
    ASSERT_EQ(circle.GetCount(), 3);
    EXPECT_EQ(circle.GetCrn(0).Loc(), TPt<int>(152400, 127000));
    EXPECT_TRUE(circle.GetCrn(1).IsArc());
    EXPECT_EQ(circle.GetCrn(1).Loc(), TPt<int>(127000, 127000));
    // Loops with a label other than 0 are cutouts. They carry the property .cutout and a void
    // outline, while loop 0 was checked above to lack the property.
    ASSERT_TRUE(Prop(*polys[1], ".cutout"));
    EXPECT_STREQ(StringPtr(Prop(*polys[1], ".cutout")->GetString()), "yes");
    EXPECT_TRUE(circle.GetFlags() & POLY_VOID);

    // A half circle of 180 degrees from (10, 10) to (30, 10) turns about (20, 10); the straight
    // line back closes it.
    const CPolygon& half = *polys[2]->GetOutline();
    // The corners are the start, the arc's centre, the arc's end and the closing point. The centre
    // is worked out from the chord and the angle, hence the tolerance: 20 * 2540 = 50800, give or
    // take 25 units, about a hundredth of a thou.
    ASSERT_EQ(half.GetCount(), 4);
    EXPECT_TRUE(half.GetCrn(1).IsArc());
    EXPECT_NEAR(half.GetCrn(1).Loc().x, 50800, 25);
    EXPECT_NEAR(half.GetCrn(1).Loc().y, 25400, 25);
}

TEST(IdfReader, HolesPlacementsKeepoutsAndVScore)
{
    // With MM in the header one millimetre is 100000 units, so the diameter 0.8 becomes 80000 and
    // the keepout height 2.5 becomes 250000.
    CImportIDF idf(std::string(".HEADER\nBOARD_FILE 3.0 \"x\" d 1\nb MM\n.END_HEADER\n") +
                       ".DRILLED_HOLES ECAD\n0.8 1 2 PTH J1 PIN ECAD\n0.3 3 4 NPTH BOARD VIA ECAD\n.END_DRILLED_HOLES\n" +
                       ".PLACEMENT\nDIP8 NE555 U1\n5 6 0 90.5 BOTTOM PLACED\n.END_PLACEMENT\n" +
                       ".PLACE_KEEPOUT ECAD\nTOP 2.5\n0 0 0 0\n0 1 0 0\n0 1 1 0\n0 0 0 0\n.END_PLACE_KEEPOUT\n" +
                       ".PLACE_REGION\nTOP vscore\n0 0 0 0\n0 1 0 0\n0 1 100 0\n0 0 0 0\n.END_PLACE_REGION\n",
                   true);
    ASSERT_TRUE(idf.Read(-1, 7));
    const auto* holes = idf.FindRecord("DRILLED_HOLES - ECAD");
    ASSERT_TRUE(holes);
    ASSERT_EQ(holes->holes.size(), 2u);
    EXPECT_TRUE(holes->hasHoles);
    EXPECT_EQ(holes->holes[0].diameter, 80000);
    EXPECT_EQ(holes->holes[0].x, 100000);
    EXPECT_TRUE(holes->holes[0].plated);
    EXPECT_FALSE(holes->holes[1].plated);
    EXPECT_EQ(holes->holes[1].type, "VIA");
    const auto* place = idf.FindRecord("PLACEMENT");
    ASSERT_TRUE(place);
    ASSERT_EQ(place->placements.size(), 1u);
    // Rotations are kept in thousandths of a degree, so 90.5 becomes 90500 without losing the half
    // degree.
    EXPECT_EQ(place->placements[0].rotation, 90500);
    EXPECT_FALSE(place->placements[0].top);
    EXPECT_EQ(place->placements[0].refDes, "U1");
    const auto* keepout = idf.FindRecord("PLACE_KEEPOUT - TOP - ECAD");
    ASSERT_TRUE(keepout);
    EXPECT_TRUE(keepout->fill);
    EXPECT_EQ(Prop(*keepout->polygons[0], ".keepout_height")->GetInteger(), 250000);
    // The region whose line reads TOP vscore is found under VSCORE instead of a name made from its
    // section word and side, and it takes the second argument of Read as its layer.
    const auto* vscore = idf.FindRecord("VSCORE");
    ASSERT_TRUE(vscore);
    EXPECT_TRUE(vscore->vscore);
    EXPECT_EQ(vscore->targetLayer, 7);
}

// KiCad writes part names in double quotes: the names arrive without them, and a quoted name
// with a blank is one field. Holes start on a new NC layer of their own.
TEST(IdfReader, QuotedNamesLoseTheirQuotes)
{
    // Were "J 2" split at its blank, the type would read 2 and the owner MTG. The third hole line
    // ends after the type, which must give an empty owner and no error.
    CImportIDF idf(std::string(kHead3) +
                       ".DRILLED_HOLES\n30 100 200 PTH \"R1\" PIN ECAD\n30 100 300 NPTH \"J 2\" MTG ECAD\n"
                       "40 1 1 PTH BOARD VIA\n.END_DRILLED_HOLES\n"
                       ".PLACEMENT\n\"Resistor_SMD:R_0603\" \"10k 1%\" \"R1\"\n100 200 0 90 TOP PLACED\n.END_PLACEMENT\n",
                   true);
    ASSERT_TRUE(idf.Read());
    const auto* holes = idf.FindRecord("DRILLED_HOLES");
    ASSERT_TRUE(holes);
    EXPECT_EQ(holes->targetLayer, CImportIDF::kNewNcLayer);
    ASSERT_EQ(holes->holes.size(), 3u);
    EXPECT_EQ(holes->holes[0].part, "R1");
    EXPECT_EQ(holes->holes[0].type, "PIN");
    EXPECT_EQ(holes->holes[0].y, 200 * 2540);
    EXPECT_EQ(holes->holes[1].part, "J 2");
    EXPECT_EQ(holes->holes[1].type, "MTG");
    EXPECT_EQ(holes->holes[1].owner, "ECAD");
    EXPECT_FALSE(holes->holes[1].plated);
    EXPECT_EQ(holes->holes[2].part, "BOARD");
    EXPECT_EQ(holes->holes[2].owner, "");
    const auto* place = idf.FindRecord("PLACEMENT");
    ASSERT_TRUE(place);
    ASSERT_EQ(place->placements.size(), 1u);
    // A placement takes two lines: package, part number and reference first, then position,
    // rotation, side and status. The blank in "10k 1%" would otherwise push R1 out of its field.
    EXPECT_EQ(place->placements[0].package, "Resistor_SMD:R_0603");
    EXPECT_EQ(place->placements[0].partNumber, "10k 1%");
    EXPECT_EQ(place->placements[0].refDes, "R1");
    EXPECT_EQ(place->placements[0].rotation, 90000);
}

TEST(IdfReader, BadDataGivesItsMessage)
{
    // Rows that begin with kHead3 get past the header check, so their message comes from the
    // section after it. An empty message means the text must read without an error, which includes
    // an empty file.
    const struct {
        std::string file;
        const char* message;
    } cases[] = {
        {"", ""},
        {"BOARD_FILE\n", "No HEADER section found."},
        {".HEADER\n", "Missing HEADER data."},
        {".HEADER\nBOARD_FILE 3.0 x\n", "Unexpected data encountered in .HEADER section"},
        {".HEADER\nLIBRARY_FILE 3.0 x d 1\nb THOU\n", "IDF file type LIBRARY_FILE not supported."},
        {".HEADER\nBOARD_FILE 4.0 x d 1\nb THOU\n", "Unsupported version specified in .HEADER section"},
        // versions 2 and 3 by their integer part
        {".HEADER\nBOARD_FILE 1.9 x d 1\nb THOU\n", "Unsupported version specified in .HEADER section"},
        {".HEADER\nBOARD_FILE 2.0 x d 1\nb THOU\n.END_HEADER\n", ""},
        {".HEADER\nBOARD_FILE 3.9 x d 1\nb THOU\n.END_HEADER\n", ""},
        {".HEADER\nBOARD_FILE 3.0 x d 1\n", "Missing data encountered in .HEADER section"},
        {".HEADER\nBOARD_FILE 3.0 x d 1\nb\n", "Unexpected data encountered in .HEADER section"},
        {std::string(kHead3) + ".BOARD_OUTLINE\n", "Missing data encountered in .BOARD_OUTLINE section outline"},
        {std::string(kHead3) + ".BOARD_OUTLINE\n62\n0 0 0\n", "Unexpected data encountered in .BOARD_OUTLINE section outline"},
        {std::string(kHead3) + ".BOARD_OUTLINE\n62\n0 1e30 0 0\n", "Unexpected data encountered in .BOARD_OUTLINE section outline"},
        // An arc turns at most once either way.
        {std::string(kHead3) + ".BOARD_OUTLINE\n62\n0 0 0 0\n0 100 0 360\n.END_BOARD_OUTLINE\n", ""},
        {std::string(kHead3) + ".BOARD_OUTLINE\n62\n0 0 0 0\n0 100 0 -360\n.END_BOARD_OUTLINE\n", ""},
        {std::string(kHead3) + ".BOARD_OUTLINE\n62\n0 0 0 0\n0 100 0 360.5\n",
         "Unexpected data encountered in .BOARD_OUTLINE section outline"},
        {std::string(kHead3) + ".BOARD_OUTLINE\n62\n0 0 0 0\n0 100 0 -360.5\n",
         "Unexpected data encountered in .BOARD_OUTLINE section outline"},
        {std::string(kHead3) + ".BOARD_OUTLINE\n62\n0 0 0 0\n0 100 0 3.9e94\n",
         "Unexpected data encountered in .BOARD_OUTLINE section outline"},
        {std::string(kHead3) + ".DRILLED_HOLES\n1 2\n", "Unexpected data encountered in .DRILLED_HOLES section outline"},
        {std::string(kHead3) + ".PLACEMENT\nA B C\n", "Missing data encountered in .PLACEMENT section outline"},
        {std::string(kHead3) + ".PLACEMENT\nA B C\n1 2 3 4 TOP\n", "Missing data encountered in .PLACEMENT section outline"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Message(c.file), c.message) << c.file;
    try {
        // Without the second argument the string is a path and not the file's text. The
        // constructor itself must throw, since the next statement already counts as a failure.
        CImportIDF idf(std::string("/nonexistent/board.emn"));
        ADD_FAILURE();
    } catch (const CIdfError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/board.emn"), std::string::npos);
    }
}

// Nothing waits on a FIFO or reads a device until memory ends; a file past the imports' bound is
// not read.
TEST(IdfReader, SpecialAndOversizedFilesAreRefused)
{
    pxtest::TempFolder folder("idf");
    const std::string fifo = folder / "board.emn";
    // Nobody writes to this FIFO, so a plain blocking open for reading would wait forever and the
    // test would hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = folder / "huge.emn";
    // The temporary stream creates the file and closes it at the end of the statement, because
    // resize_file needs an existing file. Growing it to one byte past the bound needs no data
    // written.
    std::ofstream{huge};
    std::filesystem::resize_file(huge, kMaxImportFileBytes + 1);
    const struct {
        std::string path;
        std::string message;
    } cases[] = {{fifo, "Can't open " + fifo}, {"/dev/zero", "Can't open /dev/zero"}, {huge, "File too large: " + huge}};
    for (const auto& c : cases) {
        try {
            CImportIDF idf(c.path);
            ADD_FAILURE() << c.path;
        } catch (const CIdfError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}
