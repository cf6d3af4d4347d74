// "*PE_VENTS": the vent definitions of a panelised database, kept as read for the panel's vent
// conversion.
#include <limits>

#include "appsvc/LogList.h"
#include "io/cam350/Cam350Read.h"
#include "panel/PanelLayerSet.h"

namespace cam350 {

int CCam350Reader::ReadVents()
{
    return ReadBlockRecords(103, [&](Kw id, const std::string& word) -> RecordStep {
        // Two spellings of the end tag close the list: the known keyword and the raw word.
        if (id == Kw::ks_END_PEVENTS || word == "*END_PE_VENTS")
            return EndBlockLine();
        if (id != Kw::ks_PE_VENT)
            return RecordStep::Other();
        auto vent = std::make_unique<CC350Vent>();
        const int r = ReadWord(vent->name, 256);
        if (r == kTooLong) {
            ReportFailure("Read buffer overflow, unable to load file.");
            return kTooLong;
        }
        if (r != kDone)
            return r;
        // The reference is to the heap object, so it stays good when the pointer moves into
        // m_vents and when that vector grows. The vent is listed before its body is read, so a
        // body that fails leaves a partly filled vent in m_vents.
        CC350Vent& v = *vent;
        m_vents.push_back(std::move(vent));
        return ReadVent(v);
    });
}

int CCam350Reader::ReadVent(CC350Vent& v)
{
    // A record sets its own field: one that is absent leaves the field as CC350Vent sets it up,
    // and of two the later wins. Layer numbers are collected instead. r carries the result of a
    // read to the return below the switch.
    return ReadBlockRecords(102, [&](Kw id) -> RecordStep {
        int r = kDone;
        switch (id) {
        case Kw::ks_END_PE_VENT: return EndBlockLine();
        case Kw::kVENTPATTERN: {
            int kind = 0;
            r = ReadInteger(kind);
            // Kinds other than 1 and 2 are stored as 0, so PanelVents hands on 0, 1 or 2 from
            // here.
            v.pattern = kind == 1 || kind == 2 ? kind : 0;
            break;
        }
        case Kw::kVENTPANELOFFSET: r = ReadSize(v.panelOffset); break;
        case Kw::kVENTIMAGEOFFSET: r = ReadSize(v.imageOffset); break;
        case Kw::kVENTSYMBOLOFFSET: r = ReadSize(v.symbolOffset); break;
        case Kw::kVENTGALVANICWIDTH: r = ReadSize(v.galvanicWidth); break;
        case Kw::kVENTPATTERNOFFSET: r = ReadPoint(v.patternOffset); break;
        case Kw::kVENTPOLARITY: r = ReadFlag(v.polarity); break;
        case Kw::kVENTGALVANIC: r = ReadFlag(v.galvanic); break;
        case Kw::kVENTOUTLINE: r = ReadFlag(v.outline); break;
        case Kw::kVENTNOPARTIALS: r = ReadFlag(v.noPartials); break;
        case Kw::kVENTOFFSETSTATE: r = ReadFlag(v.offsetState); break;
        case Kw::kVENTDOTPATYSTEP: r = ReadSize(v.dotYStep); break;
        case Kw::kVENTDOTPATLINE: {
            int row = 0;
            // The row is built in a local and copied in after its last value was read, so a broken
            // line leaves the stored row alone.
            CC350VentDotRow d;
            std::string shape;
            if ((r = ReadInteger(row)) != kDone || (r = ReadFlag(d.enabled)) != kDone)
                return r;
            // This test must come before dotRows is indexed with row - 1: rows 1 and 2 go to
            // places 0 and 1.
            if (row != 1 && row != 2) {
                AddLogLine("CAM350 vent \"" + v.name + "\" has a dot row other than 1 or 2; unable to load file.",
                           LOG_ERROR);
                return kFormatError;
            }
            // The calls take the values in the order they stand on the line. The chain stops at
            // the first failure, and r then holds its code.
            if ((r = ReadWord(shape, 64)) != kDone || (r = ReadSize(d.size)) != kDone ||
                (r = ReadSize(d.step)) != kDone || (r = ReadSize(d.third)) != kDone ||
                (r = ReadInteger(d.value)) != kDone)
                return r;
            d.square = ApShapeFromName(shape) == 2;
            v.dotRows[row - 1] = d;
            break;
        }
        case Kw::kVENTHATCHPATLINE: {
            int line = 0;
            CC350VentHatchLine h;
            if ((r = ReadInteger(line)) != kDone || (r = ReadFlag(h.enabled)) != kDone)
                return r;
            if (line < 1 || line > 3) {
                AddLogLine("CAM350 vent \"" + v.name + "\" has a hatch line other than 1 to 3; unable to load file.",
                           LOG_ERROR);
                return kFormatError;
            }
            if ((r = ReadSize(h.first)) != kDone || (r = ReadSize(h.second)) != kDone ||
                (r = ReadReal(h.real)) != kDone || (r = ReadInteger(h.value)) != kDone)
                return r;
            v.hatchLines[line - 1] = h;
            break;
        }
        case Kw::ks_PE_VENTLAYERS: r = ReadVentLayers(v); break;
        default: return RecordStep::Other();
        }
        return r;
    });
}

int CCam350Reader::ReadVentLayers(CC350Vent& v)
{
    // The rest of the opening line goes first, so that the block reader starts on what follows it.
    if (const int r = SkipLine(); r != kDone)
        return r;
    return ReadBlockRecords(101, [&](Kw id) -> RecordStep {
        if (id == Kw::ks_END_PE_VENTLAYERS)
            return EndBlockLine();
        if (id != Kw::kVENTLAYER)
            return RecordStep::Other();
        int number = 0;
        if (const int r = ReadInteger(number); r != kDone)
            return r;
        // The smallest int is refused because taking 1 from it would overflow.
        if (number == std::numeric_limits<int>::min())
            return kFormatError;
        v.layers.push_back(number - 1);  // the file counts layers from 1
        return kDone;
    });
}

void CCam350Reader::LogUnconvertedVents()
{
    for (const auto& v : m_vents)
        AddLogLine("CAM350 vent \"" + v->name + "\" was kept but not converted: the design has no panel to take it.",
                   LOG_INFORMATION);
}

std::vector<tagCAM350VENT> CCam350Reader::PanelVents() const
{
    // Builds copies and leaves m_vents as it is, so it can be called again. Several members change
    // name on the way: panelOffset becomes edgeClearance, galvanicWidth robberBarWidth, galvanic
    // border, noPartials wholeDots and dotYStep rowDistance.
    std::vector<tagCAM350VENT> out;
    out.reserve(m_vents.size());
    for (const auto& p : m_vents) {
        const CC350Vent& v = *p;
        tagCAM350VENT t;
        t.name = v.name;
        t.kind = v.pattern;
        t.edgeClearance = v.panelOffset;
        t.imageOffset = v.imageOffset;
        t.symbolOffset = v.symbolOffset;
        t.robberBarWidth = v.galvanicWidth;
        t.patternOffset = v.patternOffset;
        t.negative = v.polarity;
        t.border = v.galvanic;
        t.outline = v.outline;
        t.wholeDots = v.noPartials;
        t.patternOffsetSet = v.offsetState;
        for (int i = 0; i < 2; ++i) {
            const CC350VentDotRow& d = v.dotRows[i];
            // Aperture shapes 0 round, 1 square.
            t.dotRows[i] = {d.enabled, d.square ? 1 : 0, d.size, d.step, d.third};
        }
        t.rowDistance = v.dotYStep;
        for (int i = 0; i < 3; ++i) {
            const CC350VentHatchLine& h = v.hatchLines[i];
            t.hatchLines[i] = {h.enabled, h.first, h.second, h.real};
        }
        // The layers were kept as the file's numbers counted from 0. MapLayer is applied here and
        // not while reading, so the result follows the mapping as it stands at this call.
        for (int n : v.layers)
            t.layers.push_back(MapLayer(n));
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace cam350
