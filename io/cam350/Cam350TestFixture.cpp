// The bed-of-nails records of a CAM350 database: the fixture's probe types into the probe table,
// the chosen test points as flashes on the test-point layers, the fixture rule's generation
// options and the fixture view grid.
#include <cstdio>

#include "appsvc/DefaultRecords.h"
#include "appsvc/LogList.h"
#include "appsvc/ProbeTable.h"
#include "io/cam350/Cam350Read.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace cam350 {

int CCam350Reader::ReadProbeDefinitions() { return ReadRecordList(Kw::kTFPINDEF, Kw::kEND_TFPINDEFS, 28, &CCam350Reader::ReadProbeDefinition); }

int CCam350Reader::ReadFixtureTestPoints()
{
    return ReadRecordList(Kw::kTFTESTPT, Kw::kEND_TFTESTPTS, 30, &CCam350Reader::ReadFixtureTestPoint);
}

int CCam350Reader::ReadProbeDefinition()
{
    // The values wait in locals and reach the probe table at END_TFPINDEF, so the records may come
    // in whatever order, and a block that breaks off earlier leaves the table as it was. A record
    // that is absent leaves its value at 0.
    int number = 0, shaft = 0, deflection = 0;
    return ReadBlockRecords(27, [&](Kw id) -> RecordStep {
        switch (id) {
        case Kw::kID: return ReadInteger(number);
        case Kw::kSHAFTDIA: return ReadSize(shaft);
        case Kw::kMAXDEFLECTION_DIST: return ReadSize(deflection);
        case Kw::kPADMAX:
        case Kw::kPADMIN:
        case Kw::kTIPDIA:
        case Kw::kTAPERLEN:
        case Kw::kMAXDEFLECTION:
        case Kw::kMARGIN:
        case Kw::kAIRGAP:
        case Kw::kATTRIB:
        case Kw::kTYPE:
            return SkipLine();
        case Kw::kEND_TFPINDEF: {
            SkipBlockEndLine();
            CProbeTable& table = ProbeTable();
            tagPROBEENTRY entry;
            if (number < 1) {
                // The table counts from the first probe: a number below it names no entry.
                char text[128];
                std::snprintf(text, sizeof text, "A CAM350 test fixture probe with ID %d was dropped: IDs count from 1.",
                              number);
                AddLogLine(text, LOG_WARNING);
            } else if (table.GetProbeEntry(number - 1, entry)) {
                // The entry is fetched, changed and put back, so its other fields keep what the
                // table held. ID 1 goes to index 0, and a repeated ID overwrites the earlier
                // sizes.
                entry.Diameter = shaft;
                entry.MaxDeflection = deflection;
                entry.Defined = true;
                table.SetProbeEntry(number - 1, entry);
            } else if (!m_probeLimitMet) {
                // Set with the first probe the table refuses, so a long run of them gives one
                // message and the rest are passed over.
                m_probeLimitMet = true;
                char text[128];
                std::snprintf(text, sizeof text, "The maximum number (%d) of test fixture probes has been exceeded.",
                              static_cast<int>(table.Capacity()));
                ReportFailure(text);
            }
            return RecordStep::End(kDone);
        }
        default:
            return RecordStep::Other();
        }
    });
}

int CCam350Reader::ReadFixtureTestPoint()
{
    TPt<int> at(0, 0);
    int side = 0;
    return ReadBlockRecords(29, [&](Kw id) -> RecordStep {
        switch (id) {
        case Kw::kLOC: return ReadPoint(at);
        case Kw::kSide: return ReadInteger(side);
        // The aperture number is read to get past it but not used: the flash takes its D-code from
        // the side.
        case Kw::kAPERID: {
            int dropped = 0;
            return ReadInteger(dropped);
        }
        case Kw::kID:
        case Kw::kPROBED:
        case Kw::kPROBEDSIDE:
        case Kw::kENDPT:
        case Kw::kOBJLOC:
        case Kw::kOBJCODE:
            return SkipLine();
        case Kw::kEND_TFTESTPT: {
            SkipBlockEndLine();
            const int layer = GetTestPointLayer(side);
            // Sides 1 to 3 have a D-code; another value, or the 0 that stays when no side record
            // came, gives -1 and so no flash below.
            const int dcode = side >= 1 && side <= 3 ? GetTestPointDcode(side) : -1;
            // A layer or D-code out of range drops the point without an error, and the range test
            // also keeps a bad index from GetLayer. AddFlash returning false ends the read as a
            // format error.
            if (layer >= 0 && layer < m_design.GetCount() && dcode >= 0 &&
                !m_design.GetLayer(layer)->AddFlash(at, dcode, 0, 0, 0, false))
                return kFormatError;
            return RecordStep::End(kDone);
        }
        default:
            return RecordStep::Other();
        }
    });
}

int CCam350Reader::ReadFixtureRule()
{
    return ReadBlockRecords(31, [&](Kw id) -> RecordStep {
        switch (id) {
        case Kw::ks_DRILLTOOLS1:
            return ReadDrillTools(true);
        case Kw::kTESTPT_GENFILTER1: {
            // The five flags are read in turn to reach the end of the values, though the options
            // use just the third and the fifth.
            bool flags[5] = {};
            for (bool& f : flags)
                if (const int r = ReadFlag(f); r != kDone)
                    return r;
            std::uint32_t& options = DefaultRecords().TestPoints.Options;
            // The third flag sets or clears the ends option. The fifth works the other way round:
            // false excludes the isolated points, true leaves the bit as it was.
            options = flags[2] ? options | kTestPointEnds : options & ~kTestPointEnds;
            if (!flags[4])
                options |= kTestPointExcludeIsolated;
            return kDone;
        }
        case Kw::ks_TESTPT_FILTERS:
        case Kw::kTFSTAGGER:
        case Kw::kTFDRLRULE:
            return SkipBlock(id);
        case Kw::ks_TESTPT_GENFILTER:
        case Kw::ks_END_TESTPT_GENFILTER:
            // These two lines are skipped singly, not as a block, so that a TESTPT_GENFILTER1
            // record between them still comes to this switch.
            return SkipLine();
        case Kw::ks_END_TESTFIXTURE_RULE:
            return EndBlockLine();
        default:
            return RecordStep::Other();
        }
    });
}

int CCam350Reader::ReadFixtureView()
{
    return ReadBlockRecords(32, [&](Kw id) -> RecordStep {
        if (id == Kw::kEND_TFVIEW)
            return EndBlockLine();
        if (id != Kw::kGRIDSIZE)
            return RecordStep::Other();
        int size = 0;
        if (const int r = ReadSize(size); r != kDone)
            return r;
        DefaultRecords().TestPoints.GridSize = size;
        return kDone;
    });
}

}  // namespace cam350
