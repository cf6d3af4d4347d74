// "*PE_VENTS": the vent definitions of a panelised database, kept as read for the panel's vent
// conversion.
#include <limits>

#include "appsvc/LogList.h"
#include "io/import/cam350/Cam350Read.h"

namespace cam350 {

namespace {

// A word no vent record reads: skip-line words and unknown ones (reported) skip their line.
template <class Reader>
int VentPassOver(Reader& reader, const std::string& word, int context)
{
    // A known word of another kind gives kDone without taking the rest of its line, so the
    // caller's loop carries on with the word right after it.
    const KeywordEntry* e = FindKeyword(word);
    if (!e) {
        reader.LogUnknownRecord(context, word);
        return reader.SkipLine();
    }
    if (e->kind == KeywordKind::SkipLine)
        return reader.SkipLine();
    return kDone;
}

}  // namespace

// Reads vents until the closing word, handing each body to ReadVent. Any result other than kDone
// ends the loop and goes straight up to the caller.
int CCam350Reader::ReadVents()
{
    for (;;) {
        int r = kDone;
        std::string word;
        const Kw id = ReadKeyword(r, word);
        if (r != kDone)
            return r;
        // The section ends on either spelling, one known by its keyword id and one compared as
        // plain text. The result of skipping that last line is the result of the whole section.
        if (id == Kw::ks_END_PEVENTS || word == "*END_PE_VENTS")
            return SkipLine();
        if (id != Kw::ks_PE_VENT) {
            if ((r = VentPassOver(*this, word, 103)) != kDone)
                return r;
            continue;
        }
        auto vent = std::make_unique<CC350Vent>();
        r = ReadWord(vent->name, 256);
        // Only a name that overflows its limit is reported here; other failures are passed up as
        // they are.
        if (r == kTooLong) {
            ReportFailure("Read buffer overflow, unable to load file.");
            return kTooLong;
        }
        if (r != kDone)
            return r;
        // The reference is taken before the pointer moves into the list. The vent itself stays
        // where it is on the heap, so v remains valid even when m_vents grows. Because the vent is
        // listed before its body is read, one whose body fails stays in the list with the fields
        // read so far.
        CC350Vent& v = *vent;
        m_vents.push_back(std::move(vent));
        if ((r = ReadVent(v)) != kDone)
            return r;
    }
}

// Fills one vent from its keyword lines, in whatever order they come. A field whose keyword is
// absent keeps the value the vent was constructed with, and a repeated keyword overwrites the
// earlier value.
int CCam350Reader::ReadVent(CC350Vent& v)
{
    for (;;) {
        int r = kDone;
        std::string word;
        const Kw id = ReadKeyword(r, word);
        if (r != kDone)
            return r;
        switch (id) {
        case Kw::ks_END_PE_VENT: return SkipLine();
        case Kw::kVENTPATTERN: {
            int kind = 0;
            r = ReadInteger(kind);
            // Only patterns 1 and 2 are kept as read; any other number, such as 3, becomes 0
            // rather than an error.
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
            CC350VentDotRow d;
            std::string shape;
            if ((r = ReadInteger(row)) != kDone || (r = ReadFlag(d.enabled)) != kDone)
                return r;
            // The row number is checked before the remaining values are read, because row - 1
            // indexes dotRows below: row 2 goes to element 1.
            if (row != 1 && row != 2) {
                AddLogLine("CAM350 vent \"" + v.name + "\" has a dot row other than 1 or 2; unable to load file.",
                           LOG_ERROR);
                return kFormatError;
            }
            if ((r = ReadWord(shape, 64)) != kDone || (r = ReadSize(d.size)) != kDone ||
                (r = ReadSize(d.step)) != kDone || (r = ReadSize(d.third)) != kDone ||
                (r = ReadInteger(d.value)) != kDone)
                return r;
            // Shape code 2 alone sets the square flag; every other name leaves the row not square.
            // The row is built in d and stored once complete, so a failed read leaves the vent's
            // earlier row untouched.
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
        // The nested layer block consumes its own end word, so after kDone this loop continues
        // with the vent's next keyword.
        case Kw::ks_PE_VENTLAYERS: r = ReadVentLayers(v); break;
        default: r = VentPassOver(*this, word, 102); break;
        }
        if (r != kDone)
            return r;
    }
}

int CCam350Reader::ReadVentLayers(CC350Vent& v)
{
    // The rest of the opening line is dropped first, so that nothing on it is taken for a layer
    // keyword.
    if (const int r = SkipLine(); r != kDone)
        return r;
    for (;;) {
        int r = kDone;
        std::string word;
        const Kw id = ReadKeyword(r, word);
        if (r != kDone)
            return r;
        if (id == Kw::ks_END_PE_VENTLAYERS)
            return SkipLine();
        if (id == Kw::kVENTLAYER) {
            int number = 0;
            if ((r = ReadInteger(number)) != kDone)
                return r;
            // Subtracting 1 from the smallest int would overflow, which is undefined for signed
            // numbers, so that value is refused as a format error.
            if (number == std::numeric_limits<int>::min())
                return kFormatError;
            v.layers.push_back(number - 1);  // the file counts layers from 1
            continue;
        }
        if ((r = VentPassOver(*this, word, 101)) != kDone)
            return r;
    }
}

// Writes one information line per kept vent, and nothing when the database had none.
void CCam350Reader::LogUnconvertedVents()
{
    for (const auto& v : m_vents)
        AddLogLine("CAM350 vent \"" + v->name + "\" was kept but not converted: panel vent patterns are not made "
                   "from the file yet.",
                   LOG_INFORMATION);
}

}  // namespace cam350
