// The part report of the shared test designs that carry parts: every part of the design is listed
// once, and the centroid file in both formats reads back to the report's texts.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/CentroidExport.h"
#include "assembly/parts/PartRecord.h"
#include "assembly/parts/PartReport.h"
#include "io/FormatRegistry.h"
#include "io/gencad/read/GenCADImport.h"
#include "io/import/cad/EdaImport.h"
#include "io/ipc2581/read/Ipc2581Import.h"
#include "io/odb/read/OdbImport.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "native/DesignTableFixture.h"
#include "parts/ImportHost.h"

namespace {

// For each shared design found on disk, the test reads a copy into a fresh layer table, fills the
// part report from it and checks the rows against the table's part blocks by id. It then exports
// the rows as CSV and as blank-aligned text and takes both apart again. Titles and RowValues build
// the expected side from one column list, while CsvRecord and the title positions in the header
// recover the actual side. The current layer table and the import host are program-wide settings,
// so each round sets them before the read and clears them afterwards.
std::string ReportLog()
{
    std::string all;
    for (const tagBXLOG& e : LogEntries())
        all += e.text + "\n";
    return all;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline cuts at the line feed, so a carriage return before it is dropped here and both
        // line-end styles give equal lines. A final line break adds no empty line, which the exact
        // line counts in the test rely on.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// One record of RFC 4180 text (no line breaks inside fields here).
std::vector<std::string> CsvRecord(const std::string& line)
{
    // Starts with one empty field, since a record with n commas has n + 1 fields. The line
    // a,"b,""c""" gives the two fields a and b,"c" here.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // The doubled quote has to be tested before the single one, or the first of the pair
            // would close the field. The extra step of i skips the second quote.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::string RightTrimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The values a row gives in the file: locations as X and Y.
std::vector<std::string> RowValues(const PartReportRow& row, const std::vector<int>& columns)
{
    // Each entry of columns indexes both the row's cells and kPartReportColumns, so the two must
    // have the same column numbering.
    std::vector<std::string> v;
    for (int c : columns) {
        const std::string& cell = row.cells[static_cast<std::size_t>(c)];
        if (kPartReportColumns[static_cast<std::size_t>(c)].location) {
            // A cell of 10:20 gives 10 and 20. Without a colon, find returns npos and npos + 1
            // wraps to 0, so both values are the whole cell; an empty location thus still gives
            // two empty values and the fields stay in step with the titles.
            const std::size_t colon = cell.find(':');
            v.push_back(cell.substr(0, colon));
            v.push_back(cell.substr(colon + 1));
        } else {
            v.push_back(cell);
        }
    }
    return v;
}

// Splits location columns in two exactly as RowValues does; the two must change together, or
// titles and values no longer pair up.
std::vector<std::string> Titles(const std::vector<int>& columns)
{
    std::vector<std::string> t;
    for (int c : columns) {
        const std::string title = kPartReportColumns[static_cast<std::size_t>(c)].title;
        if (kPartReportColumns[static_cast<std::size_t>(c)].location) {
            t.push_back(title + " X");
            t.push_back(title + " Y");
        } else {
            t.push_back(title);
        }
    }
    return t;
}

struct RealDesign {
    const char* path;  // under the shared test data
    // A factory instead of a reader, so that every design is read by a new one.
    std::function<std::unique_ptr<IFormatReader>()> reader;
};

class PartReportRealData : public DesignTableFixture {
protected:
    PartReportRealData() : DesignTableFixture("part-report-real") {}
};

}  // namespace

TEST_F(PartReportRealData, EveryPartIsListedOnceAndItsCentroidFileReadsBack)
{
    // The fab3000 job was written from Gerber data (no components); the ODB++(X) file needs a reader
    // this build does not carry.
    const RealDesign designs[] = {
        {"odb/allegro-parallella-buddy/buddy_odb_rev1.zip", MakeOdbFormatReader},
        {"odb/allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip", MakeOdbFormatReader},
        {"ipc2581/ipc2581-consortium-testcases/testcase3-revc-full.xml", MakeIpc2581FormatReader},
        {"ipc2581/ipc2581-consortium-testcases/testcase11-rdgflx-revc-full.xml", MakeIpc2581FormatReader},
        {"gencad/kicad-via-kibot-tests/gencad-kicad5_1_7.cad", MakeGenCADFormatReader},
        {"gencad/kicad-via-kibot-tests/gencad-kicad8_0_0.cad", MakeGenCADFormatReader},
        {"gencad/kicad-via-kibot-tests/gencad-kicad9_0_1.cad", MakeGenCADFormatReader},
    };
    int read = 0;
    for (const RealDesign& d : designs) {
        SCOPED_TRACE(d.path);
        const std::string source = std::string(PRADELIX_SHARED_TESTDATA) + "/" + d.path;
        if (!std::filesystem::exists(source))
            continue;
        const std::string copy = m_folder / std::filesystem::path(source).filename().string();
        std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
        CLayerTable& design = NewTable();
        SetCurrentLayerTable(&design);
        partstest::CTableImportHost host(design);
        // The host lives on this round's stack and the program keeps a pointer to it. It is taken
        // back right after the read, before ASSERT_TRUE can leave the test with the pointer still
        // set.
        SetImportedDesignHost(&host);
        FileProbe probe;
        probe.path = copy;
        std::unique_ptr<IFormatReader> reader = d.reader();
        const bool ok = reader->Read(probe, design);
        SetImportedDesignHost(nullptr);
        ASSERT_TRUE(ok) << ReportLog();
        ++read;
        const std::vector<CPartBlock*> parts = design.GetPartBlocks();
        ASSERT_FALSE(parts.empty());

        CPartReportModel report(design);
        ASSERT_EQ(report.Fill(), "");
        // A multiset, because a plain set would hide a part that is listed twice.
        std::multiset<int32_t> listed;
        for (const PartReportRow& r : report.Rows())
            listed.insert(r.partId);
        std::size_t expected = 0;
        for (const CPartBlock* p : parts) {
            const CDevice* device = PartDevice(*p);
            // Parts whose device carries this part number must be missing from the report. A part
            // without a device still counts as expected.
            if (device && device->partNumber == "<no BOM entry>") {
                EXPECT_EQ(listed.count(p->Id), 0u) << p->RefDes;
                continue;
            }
            ++expected;
            EXPECT_EQ(listed.count(p->Id), 1u) << p->RefDes;
        }
        // The loop above looks up known ids only; the total also catches rows whose id belongs to
        // no part. With 10 parts, 2 of them without a BOM entry, 8 rows are due.
        EXPECT_EQ(report.Rows().size(), expected);

        // Both formats, every column, title block on.
        CentroidExportOptions options;
        options.include.fill(true);
        // A copy, since the blank format below may shorten it while report.order stays as it is.
        std::vector<int> columns(report.order.begin(), report.order.end());
        // A fixed zero time keeps the text independent of the clock.
        const std::tm now{};
        options.format = 1;
        const CentroidText csv = CentroidFileText(report.Rows(), report.order, options, copy, now);
        ASSERT_EQ(csv.error, "");
        const std::vector<std::string> csvLines = Lines(csv.text);
        ASSERT_EQ(csvLines.size(), 6 + report.Rows().size());
        EXPECT_EQ(csvLines[0], "Centroid File");
        EXPECT_EQ(CsvRecord(csvLines[5]), Titles(columns));
        for (std::size_t i = 0; i < report.Rows().size(); ++i)
            EXPECT_EQ(CsvRecord(csvLines[6 + i]), RowValues(report.Rows()[i], columns)) << csvLines[6 + i];

        options.format = 0;
        CentroidText blank = CentroidFileText(report.Rows(), report.order, options, copy, now);
        if (!blank.error.empty()) {
            // Long descriptions: the same without them, as a user would export.
            EXPECT_EQ(blank.error, "Required line length exceeds maximum line length of 1022 characters permitted.");
            // The export leaves out column 16 through the options, while the expected side drops
            // the last entry of columns. The two agree as long as column 16 is the last in
            // report.order.
            options.include[16] = false;
            columns.pop_back();
            blank = CentroidFileText(report.Rows(), report.order, options, copy, now);
            ASSERT_EQ(blank.error, "");
        }
        const std::vector<std::string> lines = Lines(blank.text);
        ASSERT_EQ(lines.size(), 6 + report.Rows().size());
        // Each field starts where its title starts in the header.
        const std::vector<std::string> titles = Titles(columns);
        std::vector<std::size_t> starts;
        std::size_t from = 0;
        for (const std::string& t : titles) {
            // Searching on from the end of the previous title keeps a short title from matching
            // inside an earlier one.
            const std::size_t at = lines[5].find(t, from);
            ASSERT_NE(at, std::string::npos) << t;
            starts.push_back(at);
            from = at + t.size();
        }
        for (std::size_t i = 0; i < report.Rows().size(); ++i) {
            const std::string& line = lines[6 + i];
            std::vector<std::string> values;
            for (std::size_t f = 0; f < starts.size(); ++f) {
                // A field runs up to the start of the next title, the last one to the end of the
                // line. With starts 0, 10 and 24 and a line of 12 characters, the second field is
                // characters 10 and 11 and the third is empty; the size test keeps substr from
                // throwing there.
                const std::size_t end = f + 1 < starts.size() ? starts[f + 1] : line.size();
                values.push_back(starts[f] < line.size() ? RightTrimmed(line.substr(starts[f], end - starts[f])) : "");
            }
            std::vector<std::string> want = RowValues(report.Rows()[i], columns);
            // Padding can't be told from blanks that end a value, so the expected values are
            // trimmed as well.
            for (std::string& w : want)
                w = RightTrimmed(w);
            EXPECT_EQ(values, want) << line;
        }
        SetCurrentLayerTable(nullptr);
    }
    // Without this, a run that found no design would count as passed with nothing checked.
    if (read == 0)
        GTEST_SKIP() << "none of the designs is in the shared test data";
}
