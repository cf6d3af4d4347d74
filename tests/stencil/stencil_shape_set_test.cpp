// Shape sets: names, merging, the "$StencilShapeSets" section and shape-set files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "core/Session.h"
#include "fab/ItemPolys.h"
#include "libs/polygon/ZandroPoly.h"
#include "core/StringTable.h"
#include "platform/Clock.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilShapeSet.h"
#include "support/CleanSession.h"
#include "platform/UiPort.h"
#include "model/DbItem.h"

namespace {

// Apertures and names live in the design list and the session's string table, so a shape holds
// only a D-code and a string id. Both must therefore be in place before a test builds, reads or
// writes shapes.
class StencilShapeSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignApertureList(&m_list);
    }
    void TearDown() override
    {
        // The clock is put back here and not in the test that sets it, so it is also restored when
        // an ASSERT leaves that test early.
        SetClock(nullptr);
        SetDesignApertureList(nullptr);
        ResetSession();
    }
    // The name is set after the kind defaults. Ownership goes to the caller, which moves the shape
    // into a set.
    static std::unique_ptr<CStencilShape> Shape(const char* name, StencilShapeKind kind)
    {
        auto s = std::make_unique<CStencilShape>();
        s->SetKindDefaults(kind, true, true, true);
        s->name = StringId(name);
        return s;
    }
    // Binary mode keeps line ends as they were written, so the header comparison sees the exact
    // characters.
    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    pxtest::TempFolder m_folder;
    CApertureList m_list{true};
};

TEST_F(StencilShapeSetTest, DefaultNamesCountOn)
{
    StencilShapeSets sets;
    sets.push_back(std::make_unique<CStencilShapeSet>("StencilShapeSet_1"));
    sets.push_back(std::make_unique<CStencilShapeSet>("StencilShapeSet_2"));
    // Building a set from the list picks the next free default name; _1 and _2 are taken, so it
    // becomes _3.
    EXPECT_EQ(CStencilShapeSet(sets).name, "StencilShapeSet_3");
    EXPECT_EQ(MakeUniqueShapeSetName(sets, "Base", false), "Base");
    sets.push_back(std::make_unique<CStencilShapeSet>("Base"));
    // a taken base goes on with 2, never 1
    EXPECT_EQ(MakeUniqueShapeSetName(sets, "Base", false), "Base2");
    // The last argument forces a number and starts it at 1, even though Base2 would be the choice
    // without it.
    EXPECT_EQ(MakeUniqueShapeSetName(sets, "Base", true), "Base1");
    EXPECT_EQ(CStencilShapeSet(StencilShapeSets()).name, "StencilShapeSet_1");
}

TEST_F(StencilShapeSetTest, EmptyNamesRead)
{
    // The text starts behind the $StencilShapeSets line, where ReadShapeSets expects to be. The
    // first $End closes the set and the second the section. The names x and y never reach the
    // text, because a shape's name stands on its $Shape2 line and not in the record.
    const std::string text = "\t$StencilShapeSet \"\"\n\t\t$Shape2 \"\"\n\t\t\t" +
                             FormatShapeRecord(*Shape("x", kShapeRound)) + "\t\t$Shape2 \"\"\n\t\t\t" +
                             FormatShapeRecord(*Shape("y", kShapeSquare)) + "\t$End\n$End\n";
    StencilShapeSets sets;
    CApTextFile src(text);
    StencilRenames renames;
    ASSERT_TRUE(ReadShapeSets(sets, src, renames, false));
    ASSERT_EQ(sets.size(), 1u);
    // Blank names are filled in with numbered defaults, and shapes count on within their set.
    EXPECT_EQ(sets[0]->name, "DefShapeSet1");
    ASSERT_EQ(sets[0]->shapes.size(), 2u);
    EXPECT_STREQ(StringPtr(sets[0]->shapes[0]->name), "DefShape1");
    EXPECT_STREQ(StringPtr(sets[0]->shapes[1]->name), "DefShape2");
    EXPECT_EQ(sets[0]->shapes[1]->kind, kShapeSquare);
}

TEST_F(StencilShapeSetTest, UnknownWordFailsSection)
{
    const std::string entry = "\t$StencilShapeSet \"A\"\n\t$End\n";
    struct Case {
        std::string text;
        bool ok;
        // The count is checked on failure too, because sets completed before the error stay in the
        // list. After a stray word the second entry is not read, so one set remains; a set with an
        // unknown word inside it is not added at all.
        std::size_t sets;
    } cases[] = {
        {entry + "$End\n", true, 1},
        {entry + "\t$Stray \"x\"\n" + entry + "$End\n", false, 1},
        {entry, false, 1},  // no end
        {"\t$StencilShapeSet \"B\"\n\t\t$Junk 1\n\t$End\n$End\n", false, 0},
    };
    for (const auto& c : cases) {
        StencilShapeSets sets;
        CApTextFile src(c.text);
        StencilRenames renames;
        EXPECT_EQ(ReadShapeSets(sets, src, renames, false), c.ok) << c.text;
        EXPECT_EQ(sets.size(), c.sets) << c.text;
    }
}

TEST_F(StencilShapeSetTest, MergeModes)
{
    // Pad differs between the two sets and Same does not. Mode 0 takes the other set's Pad, mode 1
    // keeps the own one, and mode 2 keeps both by bringing the other in as Pad2. Same is not
    // duplicated in any mode, which is why the count goes to 3 and not 4.
    struct Case {
        int mode;
        std::size_t shapes;
        StencilShapeKind padKind;
        std::size_t renames;
    } cases[] = {{0, 2, kShapeSquare, 0}, {1, 2, kShapeRound, 0}, {2, 3, kShapeRound, 1}};
    for (const auto& c : cases) {
        CStencilShapeSet mine("Mine"), theirs("Theirs");
        mine.shapes.push_back(Shape("Pad", kShapeRound));
        mine.shapes.push_back(Shape("Same", kShapeOblong));
        theirs.shapes.push_back(Shape("Pad", kShapeSquare));
        theirs.shapes.push_back(Shape("Same", kShapeOblong));
        StencilNameMaps renames;
        mine.Merge(theirs, c.mode, renames);
        ASSERT_EQ(mine.shapes.size(), c.shapes) << c.mode;
        EXPECT_EQ(mine.FindShape(StringId("Pad"))->kind, c.padKind) << c.mode;
        ASSERT_EQ(renames.size(), c.renames);
        // Only mode 2 records a rename. The list lets a caller redirect whatever still refers to
        // the old name, as the import does for its match criteria.
        if (c.mode == 2) {
            EXPECT_STREQ(StringPtr(renames[0].oldName), "Pad");
            EXPECT_STREQ(StringPtr(renames[0].newName), "Pad2");
            EXPECT_EQ(mine.FindShape(StringId("Pad2"))->kind, kShapeSquare);
        }
    }
}

TEST_F(StencilShapeSetTest, ShapeSetFileHeaderAndRoundTrip)
{
    // The clock is static because its pointer stays installed until TearDown, which runs after the
    // locals of the test body are gone.
    static CFixedClock fixed(CFixedClock::MakeTime(2027, 1, 2, 3, 4, 5), 0);
    SetClock(&fixed);
    StencilShapeSets sets;
    auto set = std::make_unique<CStencilShapeSet>("Every kind");
    // One shape per kind value, up to and including the undefined kind, so that each kind has to
    // survive writing and reading.
    for (int k = 0; k <= kShapeUndefined; ++k) {
        auto s = Shape(("K" + std::to_string(k)).c_str(), k);
        // This kind refers to an aperture, so it needs a hidden D-code that exists in the design
        // list before it can be written.
        if (k == kShapeAperture) s->SetAperture(m_list.FindOrAddHidden(CApOblong(30000, 10000, ApTypeSMT), true, false));
        // Pane and rows are varied, with rows running through 2, 3 and 4, so a field that is lost
        // or taken from the neighbouring shape shows up.
        s->windowPane = k == kShapeRectangle;
        s->rows = 2 + k % 3;
        set->shapes.push_back(std::move(s));
    }
    sets.push_back(std::move(set));
    const std::string path = m_folder / "every.shp";
    ASSERT_TRUE(ExportShapeSet(sets, path, "Every kind"));
    EXPECT_FALSE(ExportShapeSet(sets, m_folder / "none.shp", "Nobody"));
    const std::string text = ReadAll(path);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix. The day is padded to two columns, hence the two blanks before the 2.
    EXPECT_EQ(text.rfind("Stencil Shape Set:\tPradelix(tm) 16.9\nVersion\t16.9\nCreated\tSat Jan  2 03:04:05 2027\n\n"
                         "$StencilShapeSet \"Every kind\"\n",
                         0),
              0u)
        << text.substr(0, 200);

    StencilShapeSets loaded;
    ASSERT_TRUE(LoadShapeSetFile(loaded, path, false, 0));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->name, "Every kind");
    ASSERT_EQ(loaded[0]->shapes.size(), sets[0]->shapes.size());
    for (std::size_t i = 0; i < loaded[0]->shapes.size(); ++i) {
        EXPECT_TRUE(loaded[0]->shapes[i]->IsSameGeometry(*sets[0]->shapes[i])) << i;
        // Ids can be compared directly because both sets use the same string table, where equal
        // text has the same id.
        EXPECT_EQ(loaded[0]->shapes[i]->name, sets[0]->shapes[i]->name) << i;
    }
    // the section too
    const std::string section = WriteShapeSets(sets, "\t", false, false);
    EXPECT_EQ(section.rfind("\t$StencilShapeSets\n\t\t$StencilShapeSet \"Every kind\"\n\t\t\t$Shape2 \"K0\"\n\t\t\t\t", 0),
              0u);
    // The line that opens the section is cut off, since ReadShapeSets starts with the entries
    // after it.
    CApTextFile src(section.substr(section.find('\n') + 1));
    StencilShapeSets again;
    StencilRenames renames;
    ASSERT_TRUE(ReadShapeSets(again, src, renames, false));
    ASSERT_EQ(again.size(), 1u);
    // Comparing the written text also covers fields that a geometry comparison might pass over.
    EXPECT_EQ(again[0]->Write("", false, false), sets[0]->Write("", false, false));
}

// This kind of file holds shapes but no set name, so the set takes the file name without folder
// and extension.
TEST_F(StencilShapeSetTest, StencilInfoFileLoadsAsSetNamedAfterIt)
{
    CStencilFile info;
    CStencilShape s;
    s.SetKindDefaults(kShapeOblong, true, true, true);
    s.name = StringId("Ob");
    info.shapes.push_back(s);
    const std::string path = m_folder / "MyStencils.ini";
    ASSERT_TRUE(info.Write(path, {}));
    StencilShapeSets sets;
    ASSERT_TRUE(LoadShapeSetFile(sets, path, false, 0));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]->name, "MyStencils");
    ASSERT_EQ(sets[0]->shapes.size(), 1u);
    EXPECT_EQ(sets[0]->shapes[0]->kind, kShapeOblong);
    // loading again merges into the set of that name
    ASSERT_TRUE(LoadShapeSetFile(sets, path, true, 2));
    EXPECT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]->shapes.size(), 1u);
    EXPECT_FALSE(LoadShapeSetFile(sets, "", false, 0));
    EXPECT_FALSE(LoadShapeSetFile(sets, m_folder / "absent.shp", false, 0));
}

TEST_F(StencilShapeSetTest, ListOperations)
{
    StencilShapeSets sets;
    for (const char* n : {"One", "Two", "Three"}) {
        auto set = std::make_unique<CStencilShapeSet>(n);
        set->shapes.push_back(Shape("P", kShapeRound));
        set->shapes.push_back(Shape("Q", kShapeSquare));
        sets.push_back(std::move(set));
    }
    StencilShapeSets copy;
    CopyShapeSets(copy, sets);
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_NE(copy[0]->shapes[0]->id, sets[0]->shapes[0]->id);  // copies take new ids
    // Marks work on two levels: the whole set Two goes, while Three stays and loses only its first
    // shape. That leaves One and Three, so Three moves to index 1.
    copy[1]->deleteMark = 1;
    copy[2]->shapes[0]->deleteMark = 1;
    DeleteMarkedShapeSets(copy);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[1]->shapes.size(), 1u);
    // Renaming is done in three steps: begin, write the new names into pendingName, then apply.
    // Names that were not touched in between remain, so a rename can be prepared for sets and
    // shapes together.
    BeginShapeSetRenames(copy);
    copy[0]->pendingName = StringId("Uno");
    copy[0]->shapes[1]->pendingName = StringId("Q2");
    ApplyShapeSetRenames(copy);
    EXPECT_EQ(copy[0]->name, "Uno");
    EXPECT_STREQ(StringPtr(copy[0]->shapes[1]->name), "Q2");
    CStencilShapeSet replacement("THREE");
    // THREE replaces Three, so this look-up ignores case. The contents are replaced as well, and
    // as the replacement has no shapes the set ends up empty.
    EXPECT_TRUE(ReplaceOrAddShapeSet(copy, replacement, false));
    EXPECT_EQ(copy[1]->name, "THREE");
    EXPECT_TRUE(copy[1]->shapes.empty());
    CStencilShapeSet fresh("Four");
    // With the last argument false an unknown name is refused and the list is left alone; with
    // true it is appended, taking the size from 2 to 3.
    EXPECT_FALSE(ReplaceOrAddShapeSet(copy, fresh, false));
    EXPECT_TRUE(ReplaceOrAddShapeSet(copy, fresh, true));
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_TRUE(FindShapeSet(copy, StringId("Four")));
    // FindShapeSet does distinguish case, unlike ReplaceOrAddShapeSet above.
    EXPECT_FALSE(FindShapeSet(copy, StringId("four")));
    // natural order
    CStencilShapeSet sorted("S");
    // Digits are compared as numbers; as plain text Pad10 would come before Pad2.
    for (const char* n : {"Pad10", "Pad2", "Pad1"}) sorted.shapes.push_back(Shape(n, kShapeRound));
    sorted.SortShapes();
    EXPECT_STREQ(StringPtr(sorted.shapes[0]->name), "Pad1");
    EXPECT_STREQ(StringPtr(sorted.shapes[2]->name), "Pad10");
    // geometry look-up
    CStencilShape probe;
    probe.SetKindDefaults(kShapeSquare, true, true, true);
    // The probe's name does not matter for the match. The result points to the shape inside the
    // set and not to a copy, so it stays owned by the set.
    EXPECT_EQ(sets[0]->FindOrAddShape(probe, false), sets[0]->shapes[1].get());
    probe.SetKindDefaults(kShapeOblong, true, true, true);
    // Without permission to add, a missing geometry gives null and leaves the set alone; with it,
    // the third shape is created.
    EXPECT_EQ(sets[0]->FindOrAddShape(probe, false), nullptr);
    EXPECT_NE(sets[0]->FindOrAddShape(probe, true), nullptr);
    EXPECT_EQ(sets[0]->shapes.size(), 3u);
}

}  // namespace

namespace {

// Answers the import's questions from a preset value and writes down what it was asked and told,
// so a test can compare whole exchanges as short strings.
class CRecordingImport : public IStencilImportPort {
public:
    bool AskNameConflict(const std::string& original, const std::string& proposed, tagSHAPESETCONFLICT& a) override
    {
        asked = original + " -> " + proposed;
        a = answer;
        // False tells the import to give up; each other action goes on with the answer that was
        // filled in.
        return a.action != tagSHAPESETCONFLICT::Cancel;
    }
    void ConvertMatchCriteria(const CStencilFile& file, const std::string& setName,
                              const StencilNameMaps& renames) override
    {
        // The string is the set name, the number of criteria and then each rename, for example
        // "Lib 1 Pad>Pad2".
        converted = setName + " " + std::to_string(file.criteria.size());
        for (const auto& r : renames) converted += std::string(" ") + StringPtr(r.oldName) + ">" + StringPtr(r.newName);
    }
    tagSHAPESETCONFLICT answer;
    std::string asked, converted;
};

// Adds the port and a file with one shape and one criterion to the base fixture. The base SetUp
// must run first, as the shapes built here need its session, and TearDown goes in the opposite
// order.
class StencilImportTest : public StencilShapeSetTest {
protected:
    void SetUp() override
    {
        StencilShapeSetTest::SetUp();
        SetStencilImportPort(&m_port);
        CStencilFile info;
        CStencilShape pad;
        pad.SetKindDefaults(kShapeSquare, true, true, true);
        pad.name = StringId("Pad");
        info.shapes.push_back(pad);
        CStencilMatchCriteria c;
        // The criterion refers to its shape by position in info.shapes, so the shape has to be
        // added at index 0 first.
        c.shapeIndex = 0;
        c.apertures.push_back({"Round", 1000, 1000, "SMT", 0, ""});
        info.AddMatchCriteria(c);
        m_path = m_folder / "Lib.ini";
        ASSERT_TRUE(info.Save(m_path));
    }
    void TearDown() override
    {
        SetStencilImportPort(nullptr);
        StencilShapeSetTest::TearDown();
    }
    CRecordingImport m_port;
    std::string m_path;
};

TEST_F(StencilImportTest, NewSetAsksToConvert)
{
    StencilShapeSets sets;
    // The answer is queued before the call because the import asks its question while it runs.
    HeadlessUiPort().PushAnswer(IdYes);
    CStencilShapeSet* set = ImportStencilFile(sets, m_path);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->name, "Lib");
    EXPECT_EQ(m_port.converted, "Lib 1");
    EXPECT_TRUE(m_port.asked.empty());
    // answered No: the set comes, nothing is converted
    m_port.converted.clear();
    // A fresh list is used so that Lib is new again and the import does not run into a name
    // conflict.
    StencilShapeSets other;
    HeadlessUiPort().PushAnswer(IdNo);
    ASSERT_TRUE(ImportStencilFile(other, m_path));
    EXPECT_TRUE(m_port.converted.empty());
    EXPECT_FALSE(ImportStencilFile(other, m_folder / "absent.ini"));
}

TEST_F(StencilImportTest, NameConflicts)
{
    // Each round starts with the sets Lib and Lib2. The first three fields are the answer given to
    // the conflict question and the rest is what must follow. Replace and Merge stay at two sets,
    // Rename makes a third, and Cancel returns null and converts nothing.
    struct Case {
        int action;
        int mode;
        const char* newName;
        bool result;
        std::size_t sets;
        const char* resultName;
        const char* converted;
    } cases[] = {
        {tagSHAPESETCONFLICT::Cancel, 0, "", false, 2, "", ""},
        {tagSHAPESETCONFLICT::Replace, 0, "", true, 2, "Lib", "Lib 1"},
        {tagSHAPESETCONFLICT::Rename, 0, "Lib2", true, 3, "Lib22", "Lib22 1"},  // Lib2 is taken: its own 2
        {tagSHAPESETCONFLICT::Merge, 2, "", true, 2, "Lib", "Lib 1 Pad>Pad2"},
    };
    for (const auto& c : cases) {
        StencilShapeSets sets;
        auto lib = std::make_unique<CStencilShapeSet>("Lib");
        lib->shapes.push_back(Shape("Pad", kShapeRound));
        sets.push_back(std::move(lib));
        sets.push_back(std::make_unique<CStencilShapeSet>("Lib2"));
        m_port.answer = {c.action, c.mode, c.newName};
        m_port.converted.clear();
        HeadlessUiPort().PushAnswer(IdYes);
        CStencilShapeSet* set = ImportStencilFile(sets, m_path);
        // The proposal is the forced-number form of the name, so it starts at 1 although Lib2 is
        // also present.
        EXPECT_EQ(m_port.asked, "Lib -> Lib1") << c.action;
        EXPECT_EQ(set != nullptr, c.result) << c.action;
        EXPECT_EQ(sets.size(), c.sets) << c.action;
        if (set) {
            EXPECT_EQ(set->name, c.resultName) << c.action;
        }
        EXPECT_EQ(m_port.converted, c.converted) << c.action;
        // An answer that was not used, as may happen when the import is cancelled, must not be
        // left for the next round.
        HeadlessUiPort().Clear();
    }
}

}  // namespace

namespace {

TEST_F(StencilShapeSetTest, ShapeSetFileCarriesCustomApertures)
{
    CStencilShape maker;
    // The rectangle runs from -4000 to 4000 and from -2000 to 2000, which is the 8000 by 4000
    // given to CreateAperture below.
    std::unique_ptr<CZandroPolyList> sq = RctToPolyList({-4000, -2000, 4000, 2000});
    int error = 0;
    const int index = maker.MakeCustomFromPolys("Chosen", *sq, false, false, true, error);
    ASSERT_GE(index, 0);
    // The list only creates this aperture; the test owns it. It gets a D-code when FindOrAddHidden
    // enters it as a hidden aperture.
    std::unique_ptr<CAperture> custom(m_list.CreateAperture(ApShapeCustom, 8000, 4000, ApTypeSMT, index));
    StencilShapeSets sets;
    auto set = std::make_unique<CStencilShapeSet>("WithCustom");
    auto s = Shape("Ap", kShapeAperture);
    s->SetAperture(m_list.FindOrAddHidden(*custom, true, false));
    set->shapes.push_back(std::move(s));
    sets.push_back(std::move(set));
    const std::string path = m_folder / "custom.shp";
    ASSERT_TRUE(ExportShapeSet(sets, path, "WithCustom"));
    EXPECT_NE(ReadAll(path).find("$CustomApertureData\nChosen "), std::string::npos);
    // read into the same list: the definition is there already and comes in renamed
    StencilShapeSets loaded;
    ASSERT_TRUE(LoadShapeSetFile(loaded, path, false, 0));
    ASSERT_EQ(loaded.size(), 1u);
    ASSERT_EQ(loaded[0]->shapes.size(), 1u);
    // The loaded shape must point to the definition that came in from the file, so its D-code is
    // followed to the custom aperture and the new name is checked there.
    const int d = loaded[0]->shapes[0]->apertureDCode;
    ASSERT_GE(d, 10000);
    const CCustomAp* def = m_list.GetCustomAp(d);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->name, "ChosenN1");
}

}  // namespace
