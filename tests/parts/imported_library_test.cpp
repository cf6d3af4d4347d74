// Real CAD databases imported: the design's footprint library is read whole from what the import
// wrote, saved, and opened again with the same footprints, pins, devices and markings; the second
// save's library section is the first one's.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "ImportHost.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PinNumbering.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "io/FormatReader.h"
#include "io/gencad/read/GenCADImport.h"
#include "io/import/cad/EdaImport.h"
#include "io/ipc2581/read/Ipc2581Import.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/odb/read/OdbImport.h"
#include "layers/LayerTable.h"
#include "native/DesignTableFixture.h"

namespace {

// What the comparison looks at, footprint by footprint.
std::vector<std::string> LibraryContents(const CFootPrintLibrary& library)
{
    // Each footprint becomes one string, so a failed vector comparison points at the footprint
    // that differs. The order of footprints, pins and devices counts too: the same pins in another
    // order make a different row.
    std::vector<std::string> out;
    for (const auto& fp : library.footprints) {
        std::string row = std::to_string(fp->number) + " " + fp->name + " pins";
        // A pin named 1 at 100,-50 with aperture 3 adds " 1@100,-50+". Only the sign of the
        // aperture index goes in, so two libraries may number their apertures differently and
        // still compare equal, but a pin that loses its aperture shows as a minus.
        for (const CPin& pin : fp->pins)
            row += " " + pin.GetName() + "@" + std::to_string(pin.location.x) + "," + std::to_string(pin.location.y) +
                (pin.aperture >= 0 ? "+" : "-");
        row += " devices";
        for (const auto& d : fp->devices)
            row +=
                " " + std::to_string(d->number) + ":" + d->name + ":" + d->partNumber + ":" + std::to_string(d->colour);
        // Markings and outlines are compared by count alone; a changed shape with the same count
        // is not noticed here, only in the section text.
        row += " markings " + std::to_string(fp->assembly.markings.size()) + " " +
            std::to_string(fp->silkscreen.markings.size()) + " outlines " +
            std::to_string(fp->assembly.outlines.size()) + " " + std::to_string(fp->silkscreen.outlines.size());
        out.push_back(std::move(row));
    }
    return out;
}

// Cuts the footprint library out of a saved design's text, from its header line up to the $Blocks
// header. The result is empty when there is no such header.
std::string LibrarySection(const std::string& design)
{
    // The newlines on both sides make the header match as a whole line, not as part of a longer
    // one.
    const size_t at = design.find("\n$FootPrintLibrary\n");
    if (at == std::string::npos)
        return {};
    // The search starts at the library header, so an earlier $Blocks line is not taken. With the
    // header's newline at 10 and the end match at 50, the cut runs from 11 through 50 and keeps
    // the section's closing newline. Without a $Blocks line it runs to the end of the text.
    const size_t end = design.find("\n$Blocks\n", at);
    return design.substr(at + 1, end == std::string::npos ? std::string::npos : end - at);
}

// One test parameter: a database and the factory of the reader that understands it. A factory
// rather than a reader lets each test start with a fresh one.
struct tagREALFILE {
    const char* path;  // under the shared test data
    std::unique_ptr<IFormatReader> (*reader)();
};

// Runs each test once per real database. The base fixture supplies the table the import fills;
// this class adds only the environment flag around it.
class ImportedLibrary : public partstest::CadImportTest, public ::testing::WithParamInterface<tagREALFILE> {
protected:
    ImportedLibrary() : CadImportTest("imported-library") {}
    void SetUp() override
    {
        CadImportTest::SetUp();
        // The flag lives in the shared environment and outlasts the fixture, which is why TearDown
        // sets it back to 0.
        GetDesignEnv().MacroRunning = 1;
    }
    void TearDown() override
    {
        GetDesignEnv().MacroRunning = 0;
        CadImportTest::TearDown();
    }

};

TEST_P(ImportedLibrary, IsReadWholeAndSavedTheSameAfterReopening)
{
    const std::filesystem::path source = std::filesystem::path(PRADELIX_SHARED_TESTDATA) / GetParam().path;
    // Missing data skips the test instead of failing it, so a checkout without the large databases
    // still passes.
    if (!std::filesystem::exists(source))
        GTEST_SKIP() << source << " is not in the shared test data";
    std::unique_ptr<IFormatReader> reader = GetParam().reader();
    FileProbe probe;
    probe.path = source.string();
    ASSERT_TRUE(reader->Read(probe, *m_table));
    // A reader can succeed and still log a complaint, so an entry that mentions the footprint
    // library fails the test as well. The match is case-sensitive.
    for (const tagBXLOG& e : LogEntries())
        ASSERT_EQ(e.text.find("footprint library"), std::string::npos) << e.text;
    const CFootPrintLibrary* imported = FindFootPrintLibrary(*m_table);
    ASSERT_NE(imported, nullptr);
    ASSERT_FALSE(imported->footprints.empty());
    // Taken before the design is saved, so the reopened library is measured against what the
    // import itself built.
    const std::vector<std::string> contents = LibraryContents(*imported);

    // The round trip: the imported table is written to text, the text is read into a second table,
    // and that table is written again. Comparing contents finds what reading loses; comparing the
    // two texts finds fields that LibraryContents leaves out.
    const std::string first = DesignFileText(NewContext(*m_table));
    CLayerTable& reopened = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(reopened), first), 1);
    const CFootPrintLibrary* again = FindFootPrintLibrary(reopened);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(LibraryContents(*again), contents);
    const std::string second = DesignFileText(NewContext(reopened));
    const std::string section = LibrarySection(first);
    // LibrarySection gives an empty string for a missing section, and two empty strings would
    // compare equal below.
    ASSERT_FALSE(section.empty());
    // Only the library section has to match; the rest of the two saved designs is not compared.
    EXPECT_EQ(LibrarySection(second), section);
}

// Every footprint of the import gets a pattern code and a side for every pin, and ordering the pins
// a second time keeps the order of the first.
TEST_P(ImportedLibrary, FootprintsAreClassifiedSidedAndOrderedStably)
{
    const std::filesystem::path source = std::filesystem::path(PRADELIX_SHARED_TESTDATA) / GetParam().path;
    if (!std::filesystem::exists(source))
        GTEST_SKIP() << source << " is not in the shared test data";
    std::unique_ptr<IFormatReader> reader = GetParam().reader();
    FileProbe probe;
    probe.path = source.string();
    ASSERT_TRUE(reader->Read(probe, *m_table));
    CFootPrintLibrary* library = FindFootPrintLibrary(*m_table);
    ASSERT_NE(library, nullptr);
    ASSERT_FALSE(library->footprints.empty());
    // The first call settles the order and the second must find nothing to move. The ordered
    // library is also what the checks below start from.
    library->OrderAllPins();
    const std::vector<std::string> once = LibraryContents(*library);
    library->OrderAllPins();
    EXPECT_EQ(LibraryContents(*library), once);
    for (const auto& fp : library->footprints) {
        // A footprint without pins has no front pin to look at and no last pin to number from.
        if (fp->pins.empty())
            continue;
        // In name order, pin 1 on the origin.
        const std::vector<int> order = PinNameOrder(*fp);
        // PinNameOrder lists pin indices by name, so pins already stored in that order give 0, 1,
        // 2 and so on.
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i], static_cast<int>(i)) << fp->name << " pin " << i;
        EXPECT_EQ(fp->pins.front().GetLocation(true), TPt<int>(0, 0)) << fp->name;
        // The pattern walk with naming on a copy: every pin kept, each name once, pin 1 on the origin.
        std::unique_ptr<CFootPrint> copy = CFootPrint::CopyAsNew(*fp);
        // Working on a copy leaves fp untouched as the reference for the pin count and for the
        // numbering schemes below.
        copy->OrderPinsByPattern(true);
        ASSERT_EQ(copy->GetPinCount(), fp->GetPinCount()) << fp->name;
        std::set<std::string> names;
        for (int i = 0; i < copy->GetPinCount(); ++i)
            names.insert(copy->GetPinName(i));
        // A set drops repeats: eight pins of which two are named 3 would leave seven names and
        // fail.
        EXPECT_EQ(names.size(), static_cast<size_t>(copy->GetPinCount())) << fp->name;
        EXPECT_EQ(copy->pins.front().GetLocation(true), TPt<int>(0, 0)) << fp->name;
        // Every numbering scheme from the last pin keeps every pin, each once, or changes nothing.
        for (int scheme = 0; scheme <= 27; ++scheme) {
            // A new copy for each scheme keeps one scheme's result from being the next one's
            // input. A failure then belongs to the scheme named in the message.
            std::unique_ptr<CFootPrint> numbered = CFootPrint::CopyAsNew(*fp);
            ApplyNumberingScheme(*numbered, scheme, numbered->GetPinCount() - 1, kDefaultGridLetters);
            // This has to stop the test on a mismatch, because the loop below indexes the copy's
            // pins by the original's count.
            ASSERT_EQ(numbered->GetPinCount(), fp->GetPinCount()) << fp->name << " scheme " << scheme;
            std::set<std::pair<int, int>> places;
            for (int i = 0; i < fp->GetPinCount(); ++i) {
                // Places are taken relative to the first pin. A pin lost and another doubled would
                // keep the count but repeat a place: offsets (0,0), (50,0), (50,0) leave two
                // entries for three pins.
                const TPt<int> a = numbered->pins[static_cast<size_t>(i)].GetLocation(true) -
                    numbered->pins.front().GetLocation(true);
                places.insert({a.x, a.y});
            }
            EXPECT_EQ(places.size(), static_cast<size_t>(fp->GetPinCount())) << fp->name << " scheme " << scheme;
        }
    }
    int recognised = 0;
    for (const auto& fp : library->footprints) {
        int rotation = -1;
        const int code = fp->GetOwnPinPattern(rotation);
        // Codes run from 0 to 12, and 0 is the one counted as not recognised.
        EXPECT_GE(code, 0) << fp->name;
        EXPECT_LE(code, 12) << fp->name;
        // The comparison adds 1 or 0, so this counts the footprints with a pattern.
        recognised += code != 0;
        for (int i = 0; i < fp->GetPinCount(); ++i) {
            const int side = fp->GetPinSide(i);
            // PIN_SIDE_CENTER is the lowest side accepted, and PIN_SIDE_UNKNOWN is the bound that
            // must not be reached.
            EXPECT_GE(side, PIN_SIDE_CENTER) << fp->name << " pin " << i;
            EXPECT_LT(side, PIN_SIDE_UNKNOWN) << fp->name << " pin " << i;
        }
    }
    // Without this, a classifier that answered 0 for everything would pass the range checks.
    EXPECT_GT(recognised, 0);
}

// Paths are relative to the shared test data. A new row runs both tests above on that file; its
// stem must give a name no other row has.
const tagREALFILE kRealFiles[] = {
    {"odb/allegro-parallella-buddy/buddy_odb_rev1.zip", MakeOdbFormatReader},
    {"odb/allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip", MakeOdbFormatReader},
    {"ipc2581/ipc2581-consortium-testcases/testcase3-revc-full.xml", MakeIpc2581FormatReader},
    {"ipc2581/ipc2581-consortium-testcases/testcase11-rdgflx-revc-full.xml", MakeIpc2581FormatReader},
    {"gencad/kicad-via-kibot-tests/gencad-kicad5_1_7.cad", MakeGenCADFormatReader},
    {"gencad/kicad-via-kibot-tests/gencad-kicad8_0_0.cad", MakeGenCADFormatReader},
    {"gencad/kicad-via-kibot-tests/gencad-kicad9_0_1.cad", MakeGenCADFormatReader},
};

// Test names may hold only letters, digits and underscores, so gencad-kicad5_1_7.cad becomes
// gencad_kicad5_1_7. Names must also differ within the suite: stems that differ only in
// punctuation would collide.
std::string RealFileName(const ::testing::TestParamInfo<tagREALFILE>& info)
{
    std::string name = std::filesystem::path(info.param.path).stem().string();
    // isalnum is undefined for negative values, which a plain char can hold; hence the cast to
    // unsigned char.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(RealFiles, ImportedLibrary, ::testing::ValuesIn(kRealFiles), RealFileName);

}  // namespace
