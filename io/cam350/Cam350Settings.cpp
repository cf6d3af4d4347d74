// Settings records: design, machine-format, view and panel-editor settings into the environment,
// its four format descriptors and the reader.
#include <algorithm>
#include <cmath>
#include <limits>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "io/gerber/FileFormat.h"
#include "io/cam350/Cam350Read.h"

namespace cam350 {

namespace {

// These four accessors return references, so an assignment through any of them changes the
// environment's own descriptor. The readers below split their values by them: Gerber or drill for
// the kind, input or output for the direction. Nothing is copied back at the end, and a setting
// stays in force once its record has been read.
tagFILEFORMAT& GerberImport() { return EnvFormats().Input(kFormatKindGerber); }
tagFILEFORMAT& NcImport() { return EnvFormats().Input(kFormatKindDrill); }
tagFILEFORMAT& GerberExport() { return EnvFormats().Output(kFormatKindGerber); }
tagFILEFORMAT& NcExport() { return EnvFormats().Output(kFormatKindDrill); }

// The end-of-block character leads the terminator and the line end after it stays; a line-end
// character as the end of block leaves the line end alone. A zero byte would end the terminator
// altogether and is not taken.
void SetEndOfBlock(tagFILEFORMAT& format, int value)
{
    // Only the low byte counts, so 256 is treated like 0 and leaves the terminator as it was.
    const char c = static_cast<char>(value & 0xff);
    if (c == 0)
        return;
    // At most one leading character is dropped, and only if it is not part of a line end. With
    // "*\r\n" and value 36, the '*' goes and "$\r\n" results; with "\r\n" and value 42 nothing is
    // dropped and "*\r\n" results.
    std::string lineEnd(format.Terminator());
    if (!lineEnd.empty() && lineEnd[0] != '\r' && lineEnd[0] != '\n')
        lineEnd.erase(0, 1);
    // With value 13, "*\r\n" becomes "\r\n". If no line end is left, as after a plain "*", the
    // character itself becomes the terminator, so the terminator does not end up empty.
    if (c == '\r' || c == '\n')
        format.SetTerminator(lineEnd.empty() ? std::string(1, c) : lineEnd);
    else
        format.SetTerminator(std::string(1, c) + lineEnd);
}

// Digits beyond what a descriptor can hold would break every reader and writer that uses it.
bool SettingsDigitsFit(int digits, const char* record)
{
    // Both bounds are allowed, so zero digits pass. A false result makes the callers skip just
    // this assignment; the record still counts as read and loading goes on.
    if (digits >= 0 && digits <= kMaxFormatDigits)
        return true;
    AddLogLine(std::string("CAM350 \"") + record + "\": " + std::to_string(digits) +
                   " digits do not fit a format (0 to 6); the format keeps its digits.",
               LOG_WARNING);
    return false;
}

// A code without a case hands back the current dialect, so a caller can assign the result
// unconditionally without losing what the descriptor held.
int GerberDialect(int value, int current)
{
    switch (value) {
    case 0: return kDialectRS274D;
    case 1: return kDialectRS274X;
    case 2: return kDialectFire9000;
    default: return current;
    }
}

int NcDialectOf(int value, int current)
{
    switch (value) {
    case 5: return kNcExcellon2;
    case 6: return kNcSiebMeyer1000;
    case 7: return kNcSiebMeyer3000;
    default: return current;
    }
}

}  // namespace

// Skips the rest of the current line and then count whole lines, so a count of 5 passes six line
// ends in all. Input that runs out before a further line starts gives kEndOfInput, and any other
// result of SkipLine is passed on unchanged.
int CCam350Reader::SkipLines(int count)
{
    int r = SkipLine();
    if (r != kDone)
        return r;
    for (int i = 0; i < count; ++i) {
        // A line that ended in CR may still have its LF to come.
        if (m_in.Previous() == '\r' && m_in.Peek() == '\n')
            m_in.Get();
        if (m_in.Peek() < 0)
            return kEndOfInput;
        m_atLineStart = false;
        if ((r = SkipLine()) != kDone)
            return r;
    }
    return kDone;
}

int CCam350Reader::ReadGrid()
{
    int k = 0, x = 0, y = 0, r;
    // The || chain reads the values strictly in file order and stops at the first failure. Because
    // they go into locals, a record that breaks off half way leaves the environment untouched.
    if ((r = ReadInteger(k)) != kDone || (r = ReadInteger(x)) != kDone || (r = ReadInteger(y)) != kDone)
        return r;
    if (k == 0) {
        // These are database units as they stand, unlike every other length of the file.
        tagDESIGNENV& env = GetDesignEnv();
        env.Grid.GridX = x;
        env.Grid.GridY = y;
    }
    // The five lines that follow belong to the record and are passed over even when k is not 0;
    // otherwise the caller would take them for records of their own.
    return SkipLines(5);
}

int CCam350Reader::ReadFileExtension()
{
    std::string kind;
    int r = ReadWord(kind, 1024);
    if (r != kDone)
        return r;
    const KeywordEntry* e = FindKeyword(kind);
    int list = -1;
    // FindKeyword may give null, which is mapped to kUnknown and so lands in the default branch.
    // The cases that set list are the only ones that leave the switch without returning, so list
    // is a valid index below.
    switch (e ? e->id : Kw::kUnknown) {
    case Kw::kGBR: list = kExtGerber; break;
    case Kw::kDPT: list = kExtDrill; break;
    case Kw::kROU: list = kExtMill; break;
    case Kw::kRPT: list = kExtReport; break;
    case Kw::kHPG: list = kExtHpgl; break;
    case Kw::kIPC: list = kExtIpc350; break;
    // These kinds are known but have no extension list here, so their line is skipped without the
    // log entry that an unknown kind gets.
    case Kw::kPCB:
    case Kw::kDRC:
    case Kw::kNET:
    case Kw::kERR:
    case Kw::kSCR:
    case Kw::kCLB:
    case Kw::kPLB:
    case Kw::kSYMB:
    case Kw::kGAP:
    case Kw::kDSN:
    case Kw::kPAT:
    case Kw::kLIB:
    case Kw::kMTB:
    case Kw::kDTB:
    case Kw::kHDR:
    case Kw::kTAB:
    case Kw::kNCT:
    case Kw::kP2P:
    case Kw::kTPL:
        return SkipLine();
    default:
        LogUnknownRecord(2, kind);
        return SkipLine();
    }
    std::string text;
    if ((r = ReadWord(text, kExtensionListSize)) != kDone)
        return r;
    tagEXTENSIONS& settings = GetEnvironment().ExtensionSettings;
    std::string& current = settings.Lists[static_cast<std::size_t>(list)];
    // Only the first kExtensionListSize characters are compared, so a difference beyond them does
    // not count as a change. An unchanged list returns early and spares the rebuild of the file
    // filters, which is needed only after Set.
    if (current.compare(0, kExtensionListSize, text, 0, kExtensionListSize) == 0)
        return kDone;
    settings.Set(list, text);
    BuildFileFilters();
    return kDone;
}

int CCam350Reader::ReadDesignSetting(Kw id)
{
    tagDESIGNENV& env = GetDesignEnv();
    int r = kDone;
    switch (id) {
    case Kw::kUNDO:
        return ReadInteger(env.Undo);
    case Kw::kCOMPOSITE_VIEW:
        return ReadInteger(env.ViewComposites);
    case Kw::kFILMBOX: {
        int a = 0, b = 0, c = 0, d = 0;
        if ((r = ReadSize(a)) != kDone || (r = ReadSize(b)) != kDone || (r = ReadSize(c)) != kDone ||
            (r = ReadSize(d)) != kDone)
            return r;
        // The order of the values is left, top, right, bottom: 0, 100, 80, 0 gives a width of 80
        // and a height of 100. The size is stored only after all four have been read.
        env.FilmBox.Width = c - a;
        env.FilmBox.Height = b - d;
        return kDone;
    }
    case Kw::kFILMBOX_ORIGIN: {
        int k = 0;
        if ((r = ReadInteger(k)) != kDone)
            return r;
        // The origin is worked out from the film box size held at this moment, so the size record
        // has to come first; a later one does not move the origin. For a box of 80 by 100, code 2
        // gives (0, 100), 3 gives (40, 50), 4 gives (80, 100) and 5 gives (80, 0). Any other code
        // gives (0, 0).
        const int w = env.FilmBox.Width, h = env.FilmBox.Height;
        int x = 0, y = 0;
        switch (k) {
        case 2: y = h; break;
        case 3: x = w / 2, y = h / 2; break;
        case 4: x = w, y = h; break;
        case 5: x = w; break;
        default: break;
        }
        env.FilmBox.OriginX = x;
        env.FilmBox.OriginY = y;
        return kDone;
    }
    case Kw::kGRID2:
    case Kw::kGRID3:
        return ReadGrid();
    case Kw::kIMP_EOB:
    case Kw::kEXP_EOB: {
        int g = 0, n = 0, o = 0;
        // The third value has no descriptor to go to, but it must still be read so that the input
        // stands behind the record. The same holds for the other three-value records here.
        if ((r = ReadInteger(g)) != kDone || (r = ReadInteger(n)) != kDone || (r = ReadInteger(o)) != kDone)
            return r;
        const bool import = id == Kw::kIMP_EOB;
        SetEndOfBlock(import ? GerberImport() : GerberExport(), g);
        SetEndOfBlock(import ? NcImport() : NcExport(), n);
        return kDone;
    }
    case Kw::kIMP_XYMODAL:
    case Kw::kEXP_XYMODAL: {
        bool g = false, n = false, o = false;
        if ((r = ReadFlag(g)) != kDone || (r = ReadFlag(n)) != kDone || (r = ReadFlag(o)) != kDone)
            return r;
        const bool import = id == Kw::kIMP_XYMODAL;
        (import ? GerberImport() : GerberExport()).modalCoordinates = g ? 1 : 0;
        (import ? NcImport() : NcExport()).modalCoordinates = n ? 1 : 0;
        return kDone;
    }
    case Kw::kIMP_QUADRANT: {
        bool flag = false;
        if ((r = ReadFlag(flag)) != kDone)
            return r;
        // The sense is turned round: a set flag stores 0 and a cleared one stores 1. Only the
        // import descriptor has this setting changed.
        GerberImport().quadrant = flag ? 0 : 1;
        return kDone;
    }
    case Kw::kMACHINE_DECDIGITS: {
        int g = 0, n = 0, o = 0;
        if ((r = ReadInteger(g)) != kDone || (r = ReadInteger(n)) != kDone || (r = ReadInteger(o)) != kDone)
            return r;
        // The two kinds are checked separately, so a Gerber count that does not fit does not keep
        // a good drill count from being stored. With 9 and 4, Gerber keeps its digits and both
        // drill descriptors get 4.
        if (SettingsDigitsFit(g, "MACHINE_DECDIGITS"))
            GerberImport().decimalDigits = GerberExport().decimalDigits = g;
        if (SettingsDigitsFit(n, "MACHINE_DECDIGITS"))
            NcImport().decimalDigits = NcExport().decimalDigits = n;
        return kDone;
    }
    case Kw::kFEXT:
        return ReadFileExtension();
    default:
        return kDone;
    }
}

int CCam350Reader::ReadMachineSetting(Kw id)
{
    int g = 0, n = 0, o = 0, r;
    // All three values are read before the id is looked at, so every record sent here must carry
    // three integers. The third is not used.
    if ((r = ReadInteger(g)) != kDone || (r = ReadInteger(n)) != kDone || (r = ReadInteger(o)) != kDone)
        return r;
    // Each value goes into the import and the export descriptor of its kind.
    auto both = [](bool gerber, auto&& set) {
        set(gerber ? GerberImport() : NcImport());
        set(gerber ? GerberExport() : NcExport());
    };
    switch (id) {
    case Kw::kMACHINE_TYPE:
        // The lambda runs once per descriptor and passes in that descriptor's own dialect. With an
        // unknown code, import and export therefore each keep their own value, even if the two
        // differ.
        both(true, [&](tagFILEFORMAT& f) { f.dialect = GerberDialect(g, f.dialect); });
        both(false, [&](tagFILEFORMAT& f) { f.dialect = NcDialectOf(n, f.dialect); });
        break;
    case Kw::kMACHINE_INTDIGITS:
        if (SettingsDigitsFit(g, "MACHINE_INTDIGITS"))
            both(true, [&](tagFILEFORMAT& f) { f.integerDigits = g; });
        if (SettingsDigitsFit(n, "MACHINE_INTDIGITS"))
            both(false, [&](tagFILEFORMAT& f) { f.integerDigits = n; });
        break;
    case Kw::kMACHINE_ZEROS:
        both(true, [](tagFILEFORMAT& f) { f.zeroSuppression = kZeroLeading; });
        both(false, [](tagFILEFORMAT& f) { f.zeroSuppression = kZeroLeading; });
        break;
    case Kw::kMACHINE_UNIT:
        // Any value other than 0 counts as metric, whereas the modal record below tests for
        // exactly 1 and stores 2 for everything else.
        both(true, [&](tagFILEFORMAT& f) { f.metric = g != 0 ? 1 : 0; });
        both(false, [&](tagFILEFORMAT& f) { f.metric = n != 0 ? 1 : 0; });
        break;
    case Kw::kMACHINE_MODAL:
        // The descriptors' modal setting; the unit that "MACHINE_UNIT" set stays.
        both(true, [&](tagFILEFORMAT& f) { f.modal = g == 1 ? 1 : 2; });
        both(false, [&](tagFILEFORMAT& f) { f.modal = n == 1 ? 1 : 2; });
        break;
    default:
        break;
    }
    return kDone;
}

int CCam350Reader::ReadViewSetting(Kw id)
{
    tagDESIGNENV& env = GetDesignEnv();
    int r = kDone;
    switch (id) {
    case Kw::kVIEWMODE:
    case Kw::kVIEWMODE1: {
        int a = 0, b = 0;
        if ((r = ReadInteger(a)) != kDone || (r = ReadInteger(b)) != kDone)
            return r;
        // The two values are tested differently: the first mode is off only for 1, the second only
        // for 0. The pair 1 1 thus gives false and true.
        env.ViewModes[0] = a != 1;
        env.ViewModes[1] = b != 0;
        // The newer form of the record has more on its line than the two values, and that rest is
        // skipped here.
        return id == Kw::kVIEWMODE1 ? SkipLine() : kDone;
    }
    case Kw::kWND_EXT: {
        int w = 0, h = 0;
        if ((r = ReadSize(w)) != kDone || (r = ReadSize(h)) != kDone)
            return r;
        // Sizes are fifths, so the sums stay inside 32 bits.
        env.ViewWindow.x1 = m_windowCentre.x - w / 2;
        // The window is built around m_windowCentre as it stands now, so the centre must be known
        // before this record is read. Halving drops the remainder: a height of 101 reaches 50 to
        // either side and yields a window 100 high.
        env.ViewWindow.y1 = m_windowCentre.y - h / 2;
        env.ViewWindow.x2 = m_windowCentre.x + w / 2;
        env.ViewWindow.y2 = m_windowCentre.y + h / 2;
        return kDone;
    }
    case Kw::kDB_EXT: {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if ((r = ReadSize(x1)) != kDone || (r = ReadSize(y1)) != kDone || (r = ReadSize(x2)) != kDone ||
            (r = ReadSize(y2)) != kDone)
            return r;
        // The corners may come in any order. The fields are filled by position as smallest x,
        // largest y, largest x, smallest y, so 10, 0, 0, 20 becomes {0, 20, 10, 0}. Changing the
        // order of the struct's members would silently mix these up.
        m_extents = CCam350Extents{std::min(x1, x2), std::max(y1, y2), std::max(x1, x2), std::min(y1, y2)};
        return kDone;
    }
    case Kw::kSECTORIZE: {
        bool flag = false;
        if ((r = ReadFlag(flag)) != kDone)
            return r;
        // Stored inverted, as with the quadrant flag: a set flag gives 0.
        env.ArcSectorize = flag ? 0 : 1;
        return kDone;
    }
    case Kw::kSECT_ANGLE: {
        double angle = 0;
        if ((r = ReadReal(angle)) != kDone)
            return r;
        // The fraction is cut towards zero, so 22.9 becomes 22. The range test has to come before
        // the cast, because converting a double that does not fit an int is undefined behaviour;
        // such an angle is a format error and the old one stays.
        const double t = std::trunc(angle);
        if (t > std::numeric_limits<int>::max() || t < std::numeric_limits<int>::min())
            return kFormatError;
        env.SectorAngle = static_cast<int>(t);
        return kDone;
    }
    default:
        return kDone;
    }
}

// Reads one view options block through a callback that ReadBlockRecords calls for its records. The
// last argument picks between two ways of reading: the pass-over, which stores nothing, and the
// normal one, which takes the film box colour and the repaint value and skips the other view words
// it knows.
int CCam350Reader::ReadViewOptions(bool last)
{
    tagDESIGNENV& env = GetDesignEnv();
    return ReadBlockRecords(1, [&](Kw id, const std::string& word) -> RecordStep {
        int r = kDone;
        if (last) {
            // The newest options are passed over whole, their unknown words unlogged.
            if (id == Kw::ks_END_VIEWOPTIONS5)
                return RecordStep::End(kDone);
            const KeywordEntry* e = FindKeyword(word);
            // A word that is unknown, or whose keyword entry asks for it, takes the rest of its
            // line along. For other known words just the word is consumed and reading goes on
            // right behind it.
            return !e || e->kind == KeywordKind::SkipLine ? SkipLine() : kDone;
        }
        switch (id) {
        // The older and newer forms of the block share this code, so any of their end words closes
        // it.
        case Kw::ks_END_VIEWOPTIONS:
        case Kw::ks_END_VIEWOPTIONS1:
        case Kw::ks_END_VIEWOPTIONS2:
        case Kw::ks_END_VIEWOPTIONS3:
        case Kw::ks_END_VIEWOPTIONS4:
        case Kw::ks_END_VIEWOPTIONS5:
            return RecordStep::End(kDone);
        case Kw::kVIEWFILMBOX:
        case Kw::kVIEWFILMBOX1:
        case Kw::kVIEWFILMBOX2: {
            bool flag = false;
            if ((r = ReadFlag(flag)) != kDone)
                return r;
            // A film box that is switched off is given the background colour instead of a separate
            // flag. The colour is taken over at this moment, so a later change of BkColor does not
            // carry over to it.
            env.FilmBox.Color = flag ? ColorIndexFromName("yellow") : env.BkColor;
            return SkipLine();
        }
        case Kw::kVIEWDRILLPATH:
        case Kw::kVIEWDRILLPATH1: {
            bool dropped = false;
            // The flag is read only to check that it is there and well formed; its value is not
            // kept, but a failure still ends the read with its error code.
            if ((r = ReadFlag(dropped)) != kDone)
                return r;
            return SkipLine();
        }
        case Kw::kVIEWREPAINT:
        case Kw::kVIEWREPAINT1:
        case Kw::kVIEWREPAINT2:
            if ((r = ReadInteger(env.Repaint)) != kDone)
                return r;
            return SkipLine();
        case Kw::kVIEWDETAIL:
        case Kw::kVIEWDETAIL1:
        case Kw::kVIEWDETAIL2:
        case Kw::kVIEWCENTROIDS:
        case Kw::kVIEWCENTROIDS1:
        case Kw::kVIEWCENTROIDS2:
        case Kw::kVIEWMERGEDPCB:
        case Kw::kVIEWMERGEDPCB1:
        case Kw::kVIEWMERGEDPCB2:
        case Kw::kVIEWPSTKMARKER:
        case Kw::kVIEWPSTKMARKER1:
        case Kw::kVIEWPSTKMARKER2:
        case Kw::kVIEWTESTPT:
        case Kw::kVIEWTESTPT1:
        case Kw::kVIEWTESTPT2:
        case Kw::kVIEWTESTPT3:
        case Kw::kVIEWTESTPT4:
        case Kw::kVIEWPARTOUTLINETOP:
        case Kw::kVIEWPARTOUTLINETOP1:
        case Kw::kVIEWPARTOUTLINETOP2:
        case Kw::kVIEWPARTOUTLINEBOT:
        case Kw::kVIEWPARTOUTLINEBOT1:
        case Kw::kVIEWPARTOUTLINEBOT2:
            return SkipLine();
        default:
            // A word without a case is handed back to ReadBlockRecords, unlike in the two panel
            // blocks below, which log such words themselves.
            return RecordStep::Other();
        }
    });
}

// Fills the sizes in m_panel from the settings block, while ReadPanelParameters adds the flags,
// rotation, spacing and copies to the same object. The two methods touch different fields, so
// neither overwrites what the other has read.
int CCam350Reader::ReadPanelSettings()
{
    return ReadBlockRecords(38, [&](Kw id, const std::string& word) -> RecordStep {
        switch (id) {
        case Kw::ks_END_PE_SETTINGS:
            return EndBlockLine();
        case Kw::kPANELDIMENSION:
            return ReadPoint(m_panel.dimension);
        case Kw::kBORDERSPACING: {
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0, r = kDone;
            if ((r = ReadSize(x1)) != kDone || (r = ReadSize(y1)) != kDone || (r = ReadSize(x2)) != kDone ||
                (r = ReadSize(y2)) != kDone)
                return r;
            // Sorted so that the first corner holds the smaller x and the smaller y. This differs
            // from the extents above, where the larger y comes first: 5, 8, 2, 3 is stored as 2,
            // 3, 5, 8.
            m_panel.borderX1 = std::min(x1, x2);
            m_panel.borderY1 = std::min(y1, y2);
            m_panel.borderX2 = std::max(x1, x2);
            m_panel.borderY2 = std::max(y1, y2);
            return kDone;
        }
        case Kw::kMINIMAGESPACING:
            return ReadPoint(m_panel.minImageSpacing);
        default:
            // every other word of the block is logged, a known one too
            LogUnknownRecord(38, word);
            return SkipLine();
        }
    });
}

// Most records here hand their field straight to the read call, and its result becomes the step's
// result, so a failed read stops with that code.
int CCam350Reader::ReadPanelParameters()
{
    return ReadBlockRecords(39, [&](Kw id, const std::string& word) -> RecordStep {
        switch (id) {
        case Kw::ks_END_PE_PARAMETERS:
            return RecordStep::End(kDone);
        case Kw::kAUTOCALCULATE: return ReadFlag(m_panel.autoCalculate);
        case Kw::kUSESPACEBETWEEN: return ReadFlag(m_panel.useSpaceBetween);
        case Kw::kCOMPUTECOPIES: return ReadFlag(m_panel.computeCopies);
        case Kw::kIMAGEROTATION: return ReadInteger(m_panel.imageRotation);
        case Kw::kIMAGESPACING: return ReadPoint(m_panel.imageSpacing);
        case Kw::kIMAGECOPIES: {
            int x = 0, y = 0, r = kDone;
            if ((r = ReadInteger(x)) != kDone || (r = ReadInteger(y)) != kDone)
                return r;
            // Both counts are stored together after both reads succeeded, so a record that lacks
            // its second number leaves the old pair intact.
            m_panel.copiesX = x;
            m_panel.copiesY = y;
            return kDone;
        }
        default:
            // every other word of the block is logged, a known one too
            LogUnknownRecord(39, word);
            return SkipLine();
        }
    });
}

}  // namespace cam350
