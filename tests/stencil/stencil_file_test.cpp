// The stencil information file: shapes, match criteria and the shape text records.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "core/Log.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "fab/ItemPolys.h"
#include "geom/Polygon.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "platform/Paths.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilSettings.h"
#include "support/CleanSession.h"

namespace {

// Checks that stencil shapes and match criteria survive being written to text and read back, and
// that the reader copes with old, duplicate and malformed records. Tests build a CStencilFile in
// memory, pass it through Save and Read or FormatText and ReadText, and compare the result with
// the source. The fixture installs its own aperture list, needed for building custom definitions,
// and a log sink that collects messages in m_log so that refusals can be checked by their text.
// TearDown puts the earlier sink back.
class StencilFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignApertureList(&m_list);
        m_log.clear();
        m_oldSink = SetLogSink([this](LOGENTRYTYPE, const std::string& text) { m_log += text + "\n"; });
    }
    void TearDown() override
    {
        // The sink installed in SetUp captures this, so it must be replaced before the fixture is
        // destroyed.
        SetLogSink(m_oldSink);
        SetDesignApertureList(nullptr);
        ResetSession();
    }
    CStencilShape Shape(const char* name, StencilShapeKind kind)
    {
        CStencilShape s;
        s.SetKindDefaults(kind, true, true, true);
        s.name = StringId(name);
        return s;
    }
    // Builds a square definition in the list and returns a separate heap copy of it, or null when
    // the build fails. The side argument is half the square's width: 3000 gives the 6000 x 6000
    // stated in the matching aperture records.
    CCustomAp* MakeDefinition(const char* name, int side)
    {
        CStencilShape maker;
        std::unique_ptr<CZandroPolyList> sq = RctToPolyList({-side, -side, side, side});
        int error = 0;
        const int index = maker.MakeCustomFromPolys(name, *sq, false, false, true, error);
        if (index < 0) return nullptr;
        // Copied so that giving it back the requested name leaves the list's own entry alone. Two
        // criteria can then both carry StencilCustom1.
        auto* copy = new CCustomAp(*m_list.GetCustomApAt(index));
        copy->name = name;  // the list made its own name unique
        return copy;
    }
    std::string Path(const char* name) const { return m_folder / name; }

    pxtest::TempFolder m_folder;
    CApertureList m_list{true};
    std::string m_log;
    LogSink m_oldSink;
};

// Builds a sample pattern with two apertures and one item of each kind: flash, draw, arc and
// polygon. The items refer to the apertures by position, 0 or 1. The polygon must stay last,
// because ExpectSameItems takes the last item as the polygon.
CStencilMatchCriteria PatternOf(int shapeIndex, const char* name)
{
    CStencilMatchCriteria c;
    c.shapeIndex = shapeIndex;
    c.name = name;
    c.apertures.push_back({"Rectangle", 40000, 20000, "SMT", 90000, "R,0.0157x0.0079"});
    c.apertures.push_back({"Round", 10000, 10000, "ThruHole", 0, "C,0.0039"});
    c.items.emplace_back(new CDbFlash({1000, -2000}, 0));
    c.items.emplace_back(new CDbDraw({0, 0}, {50000, 0}, 1, 0u));
    auto* arc = new CDbArc({10000, 0}, {0, 0}, {0, 10000}, true, 1, 0u);
    arc->SetDCode(1);
    c.items.emplace_back(arc);
    CPolygon outline;
    outline.AddCrn({0, 0});
    outline.AddCrn({40000, 0});
    outline.AddCrn({40000, 30000}, false, false);
    // An arc entry holds the centre, not a point on the outline: a half circle of radius 20,000
    // about (20000, 30000), from (40000, 30000) to (0, 30000).
    outline.AddCrn({20000, 30000}, true, true);
    outline.AddCrn({0, 30000});
    outline.Close(true);
    auto* poly = new CDbPoly(outline);
    auto v = std::make_unique<CPolygon>();
    v->AddCrn({5000, 5000});
    v->AddCrn({10000, 5000});
    v->AddCrn({10000, 10000});
    v->Close(true);
    // The void is moved into the polygon, so v is empty afterwards.
    poly->AddVoid(std::move(v));
    poly->SetDCode(0);
    c.items.emplace_back(poly);
    return c;
}

// Compares type, aperture and extents for each item, then the polygon's outline and void corner by
// corner, since equal extents would not reveal a lost arc. A failed ASSERT here leaves only this
// helper, and the calling test goes on.
void ExpectSameItems(const CStencilMatchCriteria& a, const CStencilMatchCriteria& b)
{
    ASSERT_EQ(a.items.size(), b.items.size());
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        EXPECT_EQ(a.items[i]->GetType(), b.items[i]->GetType()) << i;
        EXPECT_EQ(a.items[i]->GetDCodeValue(), b.items[i]->GetDCodeValue()) << i;
        EXPECT_EQ(a.items[i]->GetExtents(), b.items[i]->GetExtents()) << i;
    }
    // The cast gives null for another item type, which the ASSERT below catches before anything is
    // dereferenced.
    const auto* pa = dynamic_cast<const CDbPoly*>(a.items.back().get());
    const auto* pb = dynamic_cast<const CDbPoly*>(b.items.back().get());
    ASSERT_TRUE(pa && pb);
    EXPECT_EQ(pa->GetOutline()->GetCrns(), pb->GetOutline()->GetCrns());
    ASSERT_EQ(pb->GetVoidCount(), 1);
    EXPECT_EQ((*pa->GetVoids())[0]->GetCrns(), (*pb->GetVoids())[0]->GetCrns());
}

TEST_F(StencilFileTest, WrittenFileReadsBackTheSame)
{
    CStencilFile file;
    CStencilShape hp = Shape("Home", kShapeHomePlate);
    hp.Mod(kModInset).method = kModAbsolute;
    hp.Mod(kModInset).absolute = 4321;
    hp.chamferCorners = true;
    // Bits 0, 2 and 4, a mixed pattern that a reader falling back to all or no corners could not
    // reproduce.
    hp.corners = 0x15;
    file.shapes.push_back(hp);
    CStencilShape arr = Shape("Dots", kShapeArray);
    arr.rows = 3, arr.columns = 5, arr.row2Stagger = true, arr.areaPercentage = 66;
    arr.justifyPercent = 12.5;
    file.shapes.push_back(arr);
    CStencilMatchCriteria c = PatternOf(1, "two pads");
    c.customs.push_back(MakeDefinition("StencilCustom1", 3000));
    // The aperture refers to the definition by name, so this text must equal the name given to
    // MakeDefinition.
    c.apertures.push_back({"StencilCustom1", 6000, 6000, "SMT", 0, ""});
    file.AddMatchCriteria(c);
    file.AddMatchCriteria(PatternOf(0, ""));
    ASSERT_TRUE(file.Save(Path("StencilInfo.ini")));

    CStencilFile back;
    ASSERT_TRUE(back.Read(Path("StencilInfo.ini")));
    EXPECT_EQ(back.GetPath(), Path("StencilInfo.ini"));
    EXPECT_EQ(back.shapesRead, 2u);
    EXPECT_EQ(back.criteriaRead, 2u);
    ASSERT_EQ(back.shapes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_STREQ(StringPtr(back.shapes[i].name), StringPtr(file.shapes[i].name));
        EXPECT_TRUE(back.shapes[i].IsSameGeometry(file.shapes[i])) << i;
    }
    EXPECT_EQ(back.shapes[0].corners, 0x15u);
    EXPECT_EQ(back.shapes[1].rows, 3);
    EXPECT_TRUE(back.shapes[1].row2Stagger);
    // 12.5 has an exact binary form, so it can be compared without a tolerance once it has passed
    // through text.
    EXPECT_DOUBLE_EQ(back.shapes[1].justifyPercent, 12.5);
    ASSERT_EQ(back.criteria.size(), 2u);
    EXPECT_EQ(back.criteria[0].shapeIndex, 1);
    EXPECT_EQ(back.criteria[0].name, "two pads");
    EXPECT_EQ(back.criteria[1].name, "");
    EXPECT_EQ(back.criteria[0].apertures, c.apertures);
    ASSERT_EQ(back.criteria[0].customs.size(), 1u);
    EXPECT_EQ(back.criteria[0].customs[0]->name, "StencilCustom1");
    EXPECT_TRUE(back.criteria[0].customs[0]->graphic);
    ExpectSameItems(file.criteria[0], back.criteria[0]);
    ExpectSameItems(file.criteria[1], back.criteria[1]);
    // and written again, the same text
    EXPECT_EQ(back.FormatText({0, 1}), file.FormatText({0, 1}));
}

TEST_F(StencilFileTest, UniqueShapeNames)
{
    CStencilFile file;
    // The header repeats the name before each record. Two shapes called Pad in one text are both
    // kept, the second under a new name, so that a lookup by name stays unambiguous.
    ASSERT_TRUE(file.ReadText("shape2 Pad\n" + FormatShapeRecord(Shape("Pad", kShapeRound)) + "shape2 Pad\n" +
                                  FormatShapeRecord(Shape("Pad", kShapeSquare)),
                              "x"));
    ASSERT_EQ(file.shapes.size(), 2u);
    EXPECT_STREQ(StringPtr(file.shapes[0].name), "Pad");
    EXPECT_STREQ(StringPtr(file.shapes[1].name), "Pad2");
    EXPECT_EQ(file.shapes[1].kind, kShapeSquare);
    // Pad and Pad2 are taken. With true a number is appended even to the first candidate, giving
    // the free Pad1. With false the bare name is tried first, then Pad2, and Pad3 is the first
    // free one.
    EXPECT_EQ(file.MakeUniqueShapeName("Pad", true), "Pad1");
    EXPECT_EQ(file.MakeUniqueShapeName("Pad", false), "Pad3");
    EXPECT_EQ(file.MakeUniqueShapeName("Other", false), "Other");
    // a header at the very end is dropped
    CStencilFile tail;
    // A header with no record after it creates no shape, and a text that yields nothing makes
    // ReadText return false.
    EXPECT_FALSE(tail.ReadText("shape2 Lonely\n", "x"));
    EXPECT_TRUE(tail.shapes.empty());
}

TEST_F(StencilFileTest, SecondCriteriaCustomRenamed)
{
    CStencilFile file;
    file.shapes.push_back(Shape("A", kShapeRound));
    for (const char* n : {"first", "second"}) {
        CStencilMatchCriteria c;
        c.shapeIndex = 0;
        c.name = n;
        c.customs.push_back(MakeDefinition("StencilCustom1", 3000));
        c.apertures.push_back({"StencilCustom1", 6000, 6000, "SMT", 0, ""});
        c.items.emplace_back(new CDbFlash({0, 0}, 0));
        file.AddMatchCriteria(c);
    }
    ASSERT_EQ(file.criteria.size(), 2u);  // criteria holding definitions never compare equal
    CStencilFile back;
    ASSERT_TRUE(back.ReadText(file.FormatText({0, 1}), "x"));
    ASSERT_EQ(back.criteria.size(), 2u);
    EXPECT_EQ(back.criteria[0].customs[0]->name, "StencilCustom1");
    // Both criteria were written with the same definition name. On reading, the first keeps it and
    // the second gets a suffix.
    EXPECT_EQ(back.criteria[1].customs[0]->name, "StencilCustom1_1");
    // The aperture record has to follow the rename, otherwise the second pattern would point at
    // the first one's definition.
    EXPECT_EQ(back.criteria[1].apertures[0].shapeName, "StencilCustom1_1");
}

TEST_F(StencilFileTest, EqualCriteriaAddedOnce)
{
    CStencilFile file;
    file.AddMatchCriteria(PatternOf(0, "p"));
    file.AddMatchCriteria(PatternOf(0, "p"));
    EXPECT_EQ(file.criteria.size(), 1u);
    // The name takes part in the comparison, so the same pattern called q is a new entry, and its
    // index is its position in the list.
    file.AddMatchCriteria(PatternOf(0, "q"));
    EXPECT_EQ(file.criteria.size(), 2u);
    EXPECT_EQ(file.criteria[1].index, 1);
}

TEST_F(StencilFileTest, RemovingShapeRenumbersCriteria)
{
    CStencilFile file;
    for (const char* n : {"S0", "S1", "S2"}) file.shapes.push_back(Shape(n, kShapeRound));
    // Pushed directly, because AddMatchCriteria would merge the two equal patterns for shape 1.
    for (int i : {0, 1, 2, 1}) file.criteria.push_back(PatternOf(i, "c"));
    // Criteria for shapes 0, 1, 2, 1: the two that used shape 1 go with it, and the one for shape
    // 2 now names shape 1, since S2 has moved down.
    file.RemoveShape(1);
    ASSERT_EQ(file.shapes.size(), 2u);
    EXPECT_STREQ(StringPtr(file.shapes[1].name), "S2");
    ASSERT_EQ(file.criteria.size(), 2u);
    EXPECT_EQ(file.criteria[0].shapeIndex, 0);
    EXPECT_EQ(file.criteria[1].shapeIndex, 1);
    EXPECT_EQ(file.FindMatchCriteriaForShape(1), 1);
    // An index outside the list leaves the shapes unchanged.
    file.RemoveShape(7);
    EXPECT_EQ(file.shapes.size(), 2u);
}

TEST_F(StencilFileTest, ContourCornerLines)
{
    CStencilFile file;
    file.shapes.push_back(Shape("A", kShapeRound));
    // One aperture and one polygon of five corners. The coordinates are hexadecimal, so 3e8 is
    // 1000 and 1f4 is 500. The letters mark an arc entry and its clockwise direction, and a plain
    // corner has just N.
    const std::string text = "shape2 A\n" + FormatShapeRecord(file.shapes[0]) +
                             "match 0 0 1 1 corners\nRound 2710 2710 SMT 0 \npoly 0 0\n5 1 0\n0 3e8 N\n1f4 3e8 Y Y\n"
                             "3e8 3e8 N\n3e8 0 N\n0 0 N\n";
    CStencilFile back;
    ASSERT_TRUE(back.ReadText(text, "x"));
    ASSERT_EQ(back.criteria.size(), 1u);
    const auto* poly = dynamic_cast<const CDbPoly*>(back.criteria[0].items[0].get());
    ASSERT_TRUE(poly);
    const auto& crns = poly->GetOutline()->GetCrns();
    ASSERT_GE(crns.size(), 5u);
    EXPECT_FALSE(crns[0].IsArc());
    EXPECT_EQ(crns[1].Loc(), (TPt<int>{500, 1000}));
    EXPECT_TRUE(crns[1].IsArc());
    EXPECT_TRUE(crns[1].IsCW());
    // The arc flag belongs to the one entry and must not carry over to the corner that follows.
    EXPECT_FALSE(crns[2].IsArc());
}

TEST_F(StencilFileTest, OldShapeRecords)
{
    struct Case {
        int version;
        const char* record;
        StencilShapeKind kind;
        bool reverse;
        int rows;
    } cases[] = {
        // version 0, 15 numbers: the switches after the fifteenth keep a new record's values
        {0, "10 0 0 0 0 0 0 10 10 0 0 0 0 0 1 Aperture: <None>", kShapeRectangle, false, 4},
        {0, "10 0 0 0 0 0 0 10 10 0 0 0 0 0 1 1 Aperture: <None>", kShapeRectangle, true, 4},
        // version 1, 42 numbers
        {1,
         "15 0 0 0 0 0 0 1.5 2.5 0 0 0 0 1 1 0 0 1 0 0 1 1 0 1 0.0 0.0 40 100 1 0 75 3 2 0 0 0 ffffffff ffffffff ff "
         "0 0 0 Aperture: <None>",
         kShapeArray, false, 2},
    };
    for (const auto& c : cases) {
        // A fresh shape for each case, because fields that a short record does not mention are
        // expected to show a new shape's values, such as 4 rows.
        CStencilShape s;
        ASSERT_TRUE(ParseShapeRecord(s, c.version, c.record, nullptr)) << c.record;
        EXPECT_EQ(s.kind, c.kind) << c.record;
        // The second case differs from the first by a sixteenth number, which is the one that sets
        // this switch.
        EXPECT_EQ(s.reverseDirection, c.reverse) << c.record;
        EXPECT_EQ(s.rows, c.rows) << c.record;
        // "Aperture: <None>" reads as -1, no aperture chosen.
        EXPECT_EQ(s.apertureDCode, -1);
    }
    CStencilShape s;
    // A record without any numbers is refused, as is an empty one.
    EXPECT_FALSE(ParseShapeRecord(s, 2, "Aperture: <None>", nullptr));
    EXPECT_FALSE(ParseShapeRecord(s, 0, "", nullptr));
}

TEST_F(StencilFileTest, HostileMatchRecordsRefused)
{
    CStencilFile file;
    file.shapes.push_back(Shape("A", kShapeRound));
    const std::string head = "shape2 A\n" + FormatShapeRecord(file.shapes[0]);
    struct Case {
        const char* text;
        const char* logged;
    } cases[] = {
        {"match 5 0 0 0 far\n", "names shape 5 of 1"},
        {"match 0 0 0 99999999 huge\n", "announces"},
        {"match 0 0 1 1 bad index\nRound 10 10 SMT 0 \nflash 3 0 0\n", "uses aperture 3 of 1"},
        {"match 0 0 1 1 corners\nRound 10 10 SMT 0 \npoly 0 0\n-5 1 0\n", "-5 corners"},
        {"match 0 0 1 1 corners\nRound 10 10 SMT 0 \npoly 0 0\n99999999 1 0\n", "99999999 corners"},
    };
    for (const auto& c : cases) {
        // Cleared for each case so that the message found below comes from this record and not an
        // earlier one.
        m_log.clear();
        CStencilFile back;
        // A refused record costs only itself: the reader picks up again at the next match line, so
        // the good record after it is still read and the call succeeds.
        EXPECT_TRUE(back.ReadText(head + c.text + "match 0 0 0 0 good\n", "x")) << c.text;
        ASSERT_EQ(back.criteria.size(), 1u) << c.text;
        EXPECT_EQ(back.criteria[0].name, "good") << c.text;
        EXPECT_NE(m_log.find(c.logged), std::string::npos) << c.text << m_log;
    }
}

TEST_F(StencilFileTest, FailedWriteKeepsOldFile)
{
    const std::string path = Path("keep.ini");
    {
        // The inner block ends the stream's life, which flushes and closes the file before it is
        // read below.
        std::ofstream out(path);
        out << "old\n";
    }
    CStencilFile file;
    file.shapes.push_back(Shape("A", kShapeRound));
    EXPECT_FALSE(file.Write(Path("missing/dir/StencilInfo.ini"), {}));
    EXPECT_NE(m_log.find("Could not create"), std::string::npos);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "old\n");
}

TEST_F(StencilFileTest, DefaultPathAndNamedShape)
{
    SetApplicationDataFolder(m_folder.Path());
    // An empty stored path makes the resolver fall back to StencilInfo.ini in the application data
    // folder, and it then remembers that path in the settings.
    GetStencilConversionSettings().filePath.clear();
    const std::string def = ResolveStencilInfoPath("");
    EXPECT_EQ(def, m_folder / "StencilInfo.ini");
    EXPECT_EQ(GetStencilConversionSettings().filePath, def);
    CStencilFile file;
    file.shapes.push_back(Shape("Mine", kShapeOblong));
    ASSERT_TRUE(file.Save(""));
    CStencilFile loaded;
    ASSERT_TRUE(LoadStencilInfoFile(loaded, ""));
    CStencilConversionSettings settings;
    settings.filePath = def;
    CStencilFile work;
    // The work file starts empty, so finding Mine shows that the call loaded the file named in
    // filePath before copying the shape into the settings.
    ASSERT_TRUE(settings.ApplyNamedShape(work, "Mine"));
    EXPECT_EQ(settings.shape.kind, kShapeOblong);
    EXPECT_FALSE(settings.ApplyNamedShape(work, "Nobody"));
    // The data folder is global and pointed into this fixture's temporary folder, so it is reset
    // for the tests that follow.
    SetApplicationDataFolder("");
}

}  // namespace
