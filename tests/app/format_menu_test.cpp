// The menus' import and export entries against the program's format registry: each entry that reads
// or writes a file format has its reader or writer registered by name, and each registered format
// is one the menus, File > Open's chain or the batch import reach.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/MainMenu.h"
#include "io/FormatRegistry.h"
#include "shell/Ports.h"

namespace {

// Checks hand-written tables against what the program holds at run time, the main menu and the
// format registry. One test goes from menu to registry: an import or export entry must be in the
// table and its reader or writer must be registered. The other goes from registry to tables: a
// registered format must be named by an entry or by a list of exceptions. Adding or renaming a
// format or a menu entry therefore means changing the tables here as well. Both tests install the
// program's ports before they look at anything.
enum class Way { Read, Write };

// What one menu entry is expected to reach. kind is compared just for readers; a writer's row
// leaves it at Design, and that value is not looked at.
struct Entry {
    Way way;
    const char* format;  // the registered name
    ReadKind kind = ReadKind::Design;  // a reader's
};

// Each import or export entry of the menus, by its path, with the format it reaches.
const std::map<std::string, Entry>& FormatEntries()
{
    // Built on the first call and shared by both tests. The lookup compares whole strings, so a
    // key must repeat the menu path exactly, with its submenus and final dots. Keys are paths and
    // not formats, so HPGL can stand here twice, once for reading and once for writing.
    static const std::map<std::string, Entry> entries = {
        {"Import > BARCO DPF...", {Way::Read, "BARCO DPF", ReadKind::Design}},
        {"Import > HPGL...", {Way::Read, "HPGL", ReadKind::Layers}},
        {"Import > Netlist > IPC-D-356...", {Way::Read, "IPC-D-356", ReadKind::Netlist}},
        {"Import > NC (Drill/Mill)...", {Way::Read, "NC Layer", ReadKind::Layers}},
        {"Import > DXF...", {Way::Read, "DXF", ReadKind::Layers}},
        {"Import > Gerber...", {Way::Read, "Gerber Layer", ReadKind::Layers}},
        {"Import > Aperture List...", {Way::Read, "Aperture List", ReadKind::Tables}},
        {"Import > NC Tool List...", {Way::Read, "NC Tool List", ReadKind::Tables}},
        {"Import > ODB++...", {Way::Read, "ODB++", ReadKind::Design}},
        {"Import > CAM350...", {Way::Read, "CAM350", ReadKind::Design}},
        {"Import > PADS ASCII...", {Way::Read, "PADS ASCII", ReadKind::Design}},
        {"Import > Netlist > ODB++ > EDA Data Netlist...", {Way::Read, "ODB++ EDA Netlist", ReadKind::Netlist}},
        {"Import > Netlist > PADS ASCII...", {Way::Read, "PADS ASCII Netlist", ReadKind::Netlist}},
        {"Import > IPC-2581...", {Way::Read, "IPC-2581", ReadKind::Design}},
        {"Import > ODB++(X)...", {Way::Read, "ODB++(X)", ReadKind::Design}},
        {"Import > Netlist > ODB++(X)...", {Way::Read, "ODB++(X) Netlist", ReadKind::Netlist}},
        {"Import > GenCAD...", {Way::Read, "GenCAD", ReadKind::Design}},
        {"Import > Netlist > ODB++ > CADnet Netlist...", {Way::Read, "ODB++ CADnet Netlist", ReadKind::Netlist}},
        {"Import > Netlist > IPC-2581...", {Way::Read, "IPC-2581 Netlist", ReadKind::Netlist}},
        {"Import > Netlist > Lloyd Doyle AOT...", {Way::Read, "Lloyd Doyle AOT", ReadKind::Netlist}},
        {"Import > IDF...", {Way::Read, "IDF", ReadKind::Layers}},
        {"Import > Stackup...", {Way::Read, "IPC-2581 Stackup", ReadKind::Stackup}},
        {"Import BOM...", {Way::Read, "BOM", ReadKind::Parts}},
        {"Export > BARCO DPF...", {Way::Write, "BARCO DPF"}},
        {"Export > HPGL...", {Way::Write, "HPGL"}},
        {"Export > PostScript...", {Way::Write, "PostScript"}},
        {"Export > IPC-D-350...", {Way::Write, "IPC-D-350"}},
        {"Export > IPC-D-356...", {Way::Write, "IPC-D-356"}},
        {"Export > DXF...", {Way::Write, "DXF"}},
        {"Export > Gerber...", {Way::Write, "Gerber"}},
        {"Export > Aperture List...", {Way::Write, "Aperture List"}},
        {"Export > NC (Drill/Mill)...", {Way::Write, "NC (Drill/Mill)"}},
        {"Export > NC Tool List...", {Way::Write, "NC Tool List"}},
        {"Export > Bitmap...", {Way::Write, "Bitmap"}},
        {"Export > ODB++...", {Way::Write, "ODB++"}},
        {"Export > IPC-2581...", {Way::Write, "IPC-2581"}},
        {"Export > Lloyd Doyle AOT...", {Way::Write, "Lloyd Doyle AOT"}},
        {"Export > ODB++(X)...", {Way::Write, "ODB++(X)"}},
        {"Export > Brindlex...", {Way::Write, "Brindlex"}},
        {"Export > GenCAD...", {Way::Write, "GenCAD"}},
        {"Export FATF...", {Way::Write, "FATF"}},
    };
    return entries;
}

// Entries that read or write files through several formats or through a frame of their own.
const std::set<std::string> kFrames = {
    "Import > Import Wizard...",  // a job folder: every format the batch import sniffs
    "Stencils > Export Stepped Stencil...",  // stencil layers written as Gerber files
};

// Formats no import or export entry names: File > Open's own readers and the batch import's.
const std::set<std::string> kReadersWithoutEntry = {"Pradelix Design", "Gerber", "NC Drill", "Centroid"};
// Readers and writers have separate exception lists, so a format that works both ways without an
// entry has to be named in both.
const std::set<std::string> kWritersWithoutEntry = {"Pradelix Design"};

// Decides from the menu's name and the path's text. In File the path must begin with the Import or
// Export submenu. In Assembly the word and its trailing space may stand anywhere, which catches
// both an entry such as Import BOM... and one inside the Stencils submenu. Entries of other menus
// do not count, whatever their text.
bool IsImportOrExport(const tagMENUITEM& item)
{
    const std::string path = item.path;
    const std::string menu = item.menu;
    // rfind with position 0 can match at the start alone, which makes it a test for a prefix.
    if (menu == "File")
        return path.rfind("Import > ", 0) == 0 || path.rfind("Export > ", 0) == 0;
    if (menu == "Assembly")
        return path.find("Import ") != std::string::npos || path.find("Export ") != std::string::npos;
    return false;
}

}  // namespace

TEST(FormatMenuTest, EveryImportAndExportEntryReachesARegisteredFormat)
{
    InstallProgramPorts();
    std::set<std::string> seen;
    for (const tagMENUITEM& item : MainMenuItems()) {
        if (!IsImportOrExport(item))
            continue;
        const std::string path = item.path;
        SCOPED_TRACE(std::string(item.menu) + " > " + path);
        // The path is noted before the frames are skipped, because the last loop looks for the
        // frames in this set too.
        seen.insert(path);
        if (kFrames.count(path))
            continue;
        const auto it = FormatEntries().find(path);
        // An unknown path ends the test here, since the iterator is read on the next line and must
        // not be the end of the map.
        ASSERT_NE(it, FormatEntries().end()) << "an import or export entry that reaches no registered format";
        const Entry& e = it->second;
        if (e.way == Way::Read) {
            const IFormatReader* reader = FileFormats().FindReader(e.format);
            // The reader is used for its kind just below, so a null result has to stop the test.
            ASSERT_NE(reader, nullptr) << e.format;
            EXPECT_EQ(reader->Kind(), e.kind) << e.format;
        } else {
            // Writers are checked for presence alone, so nothing is read from the result and the
            // loop can go on after a failure.
            EXPECT_NE(FileFormats().FindWriter(e.format), nullptr) << e.format;
        }
    }
    // This is the opposite direction. If a menu entry is renamed, its old path stays in the table
    // but is not seen, and the row is reported as stale.
    for (const auto& [path, entry] : FormatEntries())
        EXPECT_TRUE(seen.count(path)) << path << ": no such menu entry";
    for (const std::string& frame : kFrames)
        EXPECT_TRUE(seen.count(frame)) << frame << ": no such menu entry";
}

TEST(FormatMenuTest, EveryRegisteredFormatIsReachedFromTheMenusOrTheOpenChain)
{
    InstallProgramPorts();
    std::set<std::string> read, written;
    // Names are split by direction, because a format may be registered as a reader, a writer or
    // both. HPGL goes into both sets, while PostScript goes into the written set alone and would
    // not excuse a reader of that name.
    for (const auto& [path, e] : FormatEntries())
        (e.way == Way::Read ? read : written).insert(e.format);
    for (const auto& reader : FileFormats().Readers()) {
        const std::string name(reader->Name());
        SCOPED_TRACE(name);
        // Either source is enough: a menu entry that reads the format, or a place in the exception
        // list.
        EXPECT_TRUE(read.count(name) || kReadersWithoutEntry.count(name)) << "a reader no entry reaches";
    }
    for (const auto& writer : FileFormats().Writers()) {
        const std::string name(writer->Name());
        SCOPED_TRACE(name);
        EXPECT_TRUE(written.count(name) || kWritersWithoutEntry.count(name)) << "a writer no entry reaches";
    }
    // The readers without an entry are still registered, File > Open's as design readers.
    for (const char* name : {"Pradelix Design", "Gerber", "NC Drill"}) {
        // The exception lists merely permit a name, so a reader that vanished from the registry
        // would pass the loops above. This lookup makes its absence fail.
        const IFormatReader* reader = FileFormats().FindReader(name);
        ASSERT_NE(reader, nullptr) << name;
        EXPECT_EQ(reader->Kind(), ReadKind::Design) << name;
    }
    // Checked apart from the others because its kind is Parts and not Design. The assertion also
    // guards the call through the pointer on the next line.
    ASSERT_NE(FileFormats().FindReader("Centroid"), nullptr);
    EXPECT_EQ(FileFormats().FindReader("Centroid")->Kind(), ReadKind::Parts);
}
