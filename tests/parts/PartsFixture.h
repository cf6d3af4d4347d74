// Fixture of the parts tests: the view tests' design and window (one pixel per 1,000 database
// units) with one footprint in the design's library and the parts' geometry and
// drawing installed.
#pragma once

#include <memory>
#include <string>

#include "apertures/CustomAp.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "io/native/DesignContext.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PartBlock.h"
#include "parts/PartDraw.h"
#include "parts/PartShapes.h"
#include "view/BlockDraw.h"
#include "view/ViewFixture.h"

// One footprint, number 3: a 20,000 x 10,000 outline round the origin, pins "1" at (-6,000, 0)
// and "2" at (6,000, 0) with 4,000 square pads, centroid at the origin; its device 5, colour 2.
inline const char* const kPartsLibraryText = "$FootPrintLibrary\n"
                                             "\t$FootPrint\n"
                                             "\t\tId\t3\n"
                                             "\t\tName\t\"R2\"\n"
                                             "\t\tCentroid\t0 0\n"
                                             "\t\tInsertLoc\t0 0\n"
                                             "\t\tRefDesLoc\t0 0\n"
                                             "\t\tOutline 5\n"
                                             "\t\t\tffffd8f0 ffffec78\n"
                                             "\t\t\t2710 ffffec78\n"
                                             "\t\t\t2710 1388\n"
                                             "\t\t\tffffd8f0 1388\n"
                                             "\t\t\tffffd8f0 ffffec78\n"
                                             "\t\t$Pin\t\"1\"\n"
                                             "\t\t\tLocation\tffffe890 0\n"
                                             "\t\t\tDrillSize\t0\n"
                                             "\t\t\tAperture\tRectangle\tfa0 fa0\tSMT\t0\tfa0 fa0\n"
                                             "\t\t\tMountType\tSURFACE\n"
                                             "\t\t$End\n"
                                             "\t\t$Pin\t\"2\"\n"
                                             "\t\t\tLocation\t1770 0\n"
                                             "\t\t\tDrillSize\t0\n"
                                             "\t\t\tAperture\tRectangle\tfa0 fa0\tSMT\t0\tfa0 fa0\n"
                                             "\t\t\tMountType\tSURFACE\n"
                                             "\t\t$End\n"
                                             "\t\t$AssemblyDrawing\n"
                                             "\t\t$End\n"
                                             "\t\t$SilkScreen\n"
                                             "\t\t$End\n"
                                             "\t\t$Device\n"
                                             "\t\t\tId\t5\n"
                                             "\t\t\tName\t\"R2_Device\"\n"
                                             "\t\t\tColor\t2\n"
                                             "\t\t$End\n"
                                             "\t$End\n"
                                             "$End\n";

// Gives a test a design whose library holds one footprint, and lets it add parts of that footprint
// from a few lines of text. SetUp builds the view tests' design first, then installs the geometry
// and drawing providers and reads the library into the design's table. AddPart relies on this
// order, since its parts name device 5 of that library. The providers are installed globally by
// pointer, so TearDown removes them while the fixture still exists.
class PartsTest : public ViewTest {
protected:
    void SetUp() override
    {
        // Must come first: the base creates m_table and the layers that the lines below use.
        ViewTest::SetUp();
        SetPartGeometry(&m_geometry);
        SetBlockDrawing(&m_drawing);
        // Coordinates in the library text are hexadecimal, with negatives in 32-bit two's
        // complement: 2710 is 10,000, ffffd8f0 is -10,000 and ffffe890 is -6,000.
        ReadLibrary(*m_table, kPartsLibraryText);
        m_top = Layer(0, viewtest::kIndexRed);
        m_top->Type = LT_TOP;
    }
    void TearDown() override
    {
        // Cleared in the reverse order of SetUp and before the base takes the design down, so
        // neither global points at a member of a finished test.
        SetBlockDrawing(nullptr);
        SetPartGeometry(nullptr);
        ViewTest::TearDown();
    }
    // The design's footprint library read from a section's text.
    static void ReadLibrary(CLayerTable& table, const std::string& section)
    {
        // The section reader starts after the opening "$FootPrintLibrary" line, so everything up
        // to the first line break is cut off. A text without a line break would be passed whole,
        // because npos + 1 is 0.
        CApTextFile file(section.substr(section.find('\n') + 1));
        const tagFPREADRESULT read = ReadFootPrintLibrarySection(GetFootPrintLibrary(table), file);
        // A fatal assertion needs a function returning void, and it leaves only this helper: the
        // caller carries on after the failure is recorded.
        ASSERT_TRUE(read.ok) << read.line << ": " << read.why;
    }
    // An unassociated part of device 5 read from its section, placed with one instance.
    CPartBlock* AddPart(const std::string& lines)
    {
        auto part = std::make_unique<CPartBlock>(m_table.get());
        // The caller's lines must end with a line break, or their last line would run into "$End".
        // An empty string gives a part with just its id and device.
        std::string text = "\tId\t1\n\tDeviceId\t5\n" + lines + "$End\n";
        size_t at = 0;
        // Hands out one line per call without its break, and false at the end. The position lives
        // outside the lambda so it advances between calls: "\tId\t1" ends at 5, so the next line
        // starts at 6. The search always finds a break because the text ends with one.
        const bool read = part->Read([&](std::string& line) {
            if (at >= text.size())
                return false;
            const size_t end = text.find('\n', at);
            line = text.substr(at, end - at);
            at = end + 1;
            return true;
        });
        // Not fatal, as this method returns a pointer; a part whose read failed is still
        // registered and returned.
        EXPECT_TRUE(read);
        // Ownership is given up here, so the returned pointer is for use only and a test must not
        // delete it.
        CPartBlock* kept = part.release();
        m_table->RegisterBlock(kept);
        CDbInstance instance(kept);
        m_table->AddInstanceItem(kept, instance);
        return kept;
    }

    // Members rather than locals, because the globals set in SetUp point at them for the whole
    // test.
    CPartGeometryProvider m_geometry;
    CPartDrawing m_drawing;
    CLayer* m_top = nullptr;
};
