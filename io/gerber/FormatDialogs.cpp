/*
 * Moves Gerber format settings between a tagFILEFORMAT descriptor and the plain values that dialog
 * controls show. Both models keep a reference to the caller's descriptor, so it must outlive them:
 * the constructors fill the controls from it and Ok() writes them back through CopyInto. The
 * import model also reads the chosen file into a scratch layer, using that same descriptor for the
 * reader; hence SetFile comes before ReadSample, and the controls are loaded again after a
 * successful read. The free functions at the end turn a set of descriptors into comparable rows,
 * map a chosen row back to its file, and check a name.
 */
#include "io/gerber/FormatDialogs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include <fstream>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/DataCode.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberPreview.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

// The order is fixed by the dialect codes: entry i belongs to code 101 + i, and the models'
// dialectIndex counts the same way.
const char* kDialects[] = {"RS274D", "RS274X", "FIRE9000"};

// Code 102 gives 1, for example. A code outside the three named here gives 0, so the result can
// index kDialects.
int DialectIndex(int dialect) { return dialect < kDialectRS274D || dialect > kDialectFire9000 ? 0 : dialect - 101; }

std::string Digits(int m, int n) { return std::to_string(m) + "." + std::to_string(n); }

}  // namespace

// Both numbers must be readable, or the result is 2.4: "3" alone gives 2.4, "7.5" gives 6.5, and
// text after the second number is ignored. Either pointer may be null.
std::string ReadDigitsText(std::string_view text, int* mOut, int* nOut)
{
    int m = 2, n = 4;
    // sscanf needs a terminated string, which a string_view doesn't promise.
    std::string s(text);
    int a = 0, b = 0;
    if (std::sscanf(s.c_str(), "%d.%d", &a, &b) == 2) {
        m = std::clamp(a, 0, 6);
        n = std::clamp(b, 0, 6);
    }
    if (mOut)
        *mOut = m;
    if (nOut)
        *nOut = n;
    return Digits(m, n);
}

// ---- export ----------------------------------------------------------------------------------

CGerberExportFormatModel::CGerberExportFormatModel(tagFILEFORMAT& f, std::string applyTo)
    : m_format(f), m_applyTo(std::move(applyTo))
{
    // The indexes are clamped or mapped here, so an odd value in the descriptor still selects an
    // existing choice.
    dialectIndex = DialectIndex(f.dialect);
    digits = Digits(f.integerDigits, f.decimalDigits);
    // Shown escaped so that line-end characters can be seen and typed in an edit box; CopyInto
    // reverses this.
    terminator = EscapeTerminator(f.Terminator());
    modeIndex = f.mode == kModeIncremental ? 1 : 0;
    zeroSuppression = std::clamp(f.zeroSuppression, 0, 2);
    gCommands = f.gCommands != 0;
    characterSet = std::clamp(f.characterSet, 0, 2);
    metric = f.metric != 0;
    modal = f.modal != 0;
    comments = f.comments != 0;
    userData = f.userData != 0;
    flattenCustoms = f.HasFlag(kFmtFlattenCustoms);
    optimizePolarity = f.HasFlag(kFmtOptimizePolarity);
    shortMacroNames = f.shortMacroNames != 0;
    includeUnused = f.includeUnusedApertures != 0;
}

const std::vector<std::string>& CGerberExportFormatModel::DigitChoices()
{
    static const std::vector<std::string> choices = {"2.4", "2.5", "2.6", "3.2", "3.3", "3.4"};
    return choices;
}

const std::vector<std::string>& CGerberExportFormatModel::TerminatorChoices()
{
    // These are in escaped form, like the terminator control itself, so a chosen entry goes
    // through UnescapeTerminator like typed text.
    static const std::vector<std::string> choices = {"*\\r\\n", "*\\n", "*", "$"};
    return choices;
}

std::string CGerberExportFormatModel::DigitsNote(std::string_view text, bool metric)
{
    int m = 2, n = 4;
    ReadDigitsText(text, &m, &n);
    // The last digit's step in the file's unit and in micrometres (exact for whole powers of ten).
    const double scale = std::pow(10.0, n);
    const double micrometres = (metric ? 1000.0 : 25400.0) / scale;
    char step[32], fine[32];
    // n serves as the number of decimals too, so the step prints without rounding: n = 3 gives
    // 0.001, n = 0 gives 1.
    std::snprintf(step, sizeof step, "%.*f", n, 1.0 / scale);
    std::snprintf(fine, sizeof fine, "%g", micrometres);
    std::string note = Digits(m, n) + (metric ? " in millimetres" : " in inches") + ": steps of " + step +
        (metric ? " mm" : " inch") + " (" + fine + " \u00b5m)";
    if (!metric && m == 2 && n == 4)
        note += ", the program's default";
    note += ".";
    // The limit itself passes: three decimals in millimetres are exactly 1 micrometre and draw no
    // warning.
    if (micrometres > kMaxFineStepUm)
        note += " Too coarse for the fine-pitch parts of today's boards: fabricators ask for 2.6 in inches or 4.6 "
                "in millimetres.";
    return note;
}

void CGerberExportFormatModel::LeaveDigits() { digits = ReadDigitsText(digits); }

bool CGerberExportFormatModel::CopyInto(tagFILEFORMAT& f)
{
    // Decoded and measured before anything is written, so a refusal leaves f untouched. The limit
    // applies to the decoded text, not to the longer escaped text in the control.
    const std::string term = UnescapeTerminator(terminator, true);
    if (term.size() > kTerminatorMax) {
        ShowMessage(48, "Warning", "The terminator is longer than " + std::to_string(kTerminatorMax) + " characters.");
        return false;
    }
    f.SetTerminator(term);
    // The inverse of DialectIndex; the clamp keeps a control without a selection (-1) from
    // producing code 100.
    f.dialect = 101 + std::clamp(dialectIndex, 0, 2);
    int a = 0, b = 0;
    // A number that cannot be read keeps its value.
    if (std::sscanf(digits.c_str(), "%d.%d", &a, &b) == 2) {
        f.integerDigits = std::clamp(a, 0, 6);
        f.decimalDigits = std::clamp(b, 0, 6);
    }
    f.mode = modeIndex == 1 ? kModeIncremental : kModeAbsolute;
    f.zeroSuppression = std::clamp(zeroSuppression, 0, 2);
    f.gCommands = gCommands;
    f.characterSet = std::clamp(characterSet, 0, 2);
    f.metric = metric;
    f.modal = modal;
    f.comments = comments;
    f.userData = userData;
    f.SetFlag(kFmtFlattenCustoms, flattenCustoms);
    f.SetFlag(kFmtOptimizePolarity, optimizePolarity);
    f.shortMacroNames = shortMacroNames;
    f.includeUnusedApertures = includeUnused;
    return true;
}

bool CGerberExportFormatModel::Ok()
{
    // Runs first, so unreadable digits have already become "2.4" when CopyInto parses them. The
    // box keeps the cleaned text even if the terminator is then refused.
    LeaveDigits();
    return CopyInto(m_format);
}

// False has two meanings: either Ok() refused and the descriptor is unchanged, or the descriptor
// was updated and only the storing failed.
bool CGerberExportFormatModel::SetAsDefault()
{
    if (!Ok())
        return false;
    if (!StoreFormatSettings(m_format)) {
        AddLogLine("The Gerber export format could not be stored.", LOG_WARNING);
        return false;
    }
    return true;
}

// ---- import ----------------------------------------------------------------------------------

CGerberImportFormatModel::CGerberImportFormatModel(tagFILEFORMAT& f) : m_format(f) { Load(); }

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs the full definitions. Members are destroyed in reverse order of declaration, so
// m_scratch goes before the aperture list it was built on.
CGerberImportFormatModel::~CGerberImportFormatModel() = default;

namespace {

// Asked afresh at each use, so a change of the design's units takes effect at the next conversion.
// A code outside 0-4 counts as 0.
int DisplayUnits()
{
    const int code = GetDesignEnv().Units;
    return code >= 0 && code <= 4 ? code : 0;
}

std::string DisplayLength(int db)
{
    const int code = DisplayUnits();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", FromDbUnits(db, IsMetricUnits(code), code));
    return buf;
}

// A length typed in the display units; the old value when it cannot be read.
int ReadDisplayLength(const std::string& text, int old)
{
    // The extra %c detects text after the number: "5" and "5 " convert one item and are accepted,
    // "5 x" converts two and is refused. %lf also accepts "inf" and "nan", hence the isfinite
    // test.
    double v = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%lf %c", &v, &tail) != 1 || !std::isfinite(v))
        return old;
    const int code = DisplayUnits();
    int db = 0;
    return ToDbUnitsChecked(v, IsMetricUnits(code), code, db) ? db : old;
}

}  // namespace

// Overwrites the controls, so edits not yet copied into the descriptor are lost.
void CGerberImportFormatModel::Load()
{
    const tagFILEFORMAT& f = m_format;
    dialectIndex = DialectIndex(f.dialect);
    digits = Digits(f.integerDigits, f.decimalDigits);
    // Only two choices exist for import: a terminator such as "*" with line ends after it shows as
    // "*", and a '$' anywhere in it wins.
    terminator = f.Terminator().find('$') != std::string_view::npos ? "$" : "*";
    modeIndex = f.mode == kModeIncremental ? 1 : 0;
    zeroSuppression = std::clamp(f.zeroSuppression, 0, 2);
    characterSet = std::clamp(f.characterSet, 0, 2);
    metric = f.metric != 0;
    mergePolys = f.mergePolys;
    honorCrLf = f.honorCrLf != 0;
    flattenSR = f.HasFlag(kFmtFlattenSR);
    // Keeps the rule that "To Customs" is never on without "Flatten", even if the descriptor has
    // only the second flag; CopyInto applies the same rule on the way back.
    toCustoms = flattenSR && f.HasFlag(kFmtSRToCustoms);
    compositePolarity = f.createComposites != 0;
    allArcs360 = f.allArcs360 != 0;
    // The descriptor stores the opposite sense; CopyInto negates it again.
    arcsModal = f.arcsNotModal == 0;
    convertSmallArcs = f.convertSmallArcs != 0;
    // The descriptor counts thousandths of a degree: 1500 shows as 1.5.
    minArcAngleDegrees = f.minArcAngle / 1000.0;
    minArcDelta = DisplayLength(f.minArcDelta);
}

// Only records the file; nothing is read until ReadSample. A false preset leaves applyToAll as it
// was, and a file count below 1 becomes 1.
void CGerberImportFormatModel::SetFile(std::string path, std::string folder, bool presetApplyToAll, int fileCount)
{
    m_path = std::move(path);
    m_folder = std::move(folder);
    m_presetApplyToAll = presetApplyToAll;
    if (presetApplyToAll)
        applyToAll = true;
    m_fileCount = std::max(1, fileCount);
}

std::string CGerberImportFormatModel::ApplyToText() const { return m_fileCount > 1 ? "All Selected" : m_path; }

// Writes the controls into the descriptor before reading, so the descriptor may have changed even
// when this returns false.
bool CGerberImportFormatModel::ReadSample()
{
    if (m_path.empty())
        return false;
    // Every read starts from the program's aperture list as it was when the dialog opened.
    if (!m_apertures) {
        CApertureList* program = GetDesignApertureList();
        m_apertures = program ? std::make_unique<CApertureList>(*program) : std::make_unique<CApertureList>(true);
    }
    // The old layer table goes first because it was built on the aperture list that the next line
    // replaces.
    m_scratch.reset();
    // A second copy, so that apertures added by this read don't reach m_apertures and carry over
    // into the next one.
    m_sampleApertures = std::make_unique<CApertureList>(*m_apertures);
    m_scratch = std::make_unique<CLayerTable>(m_sampleApertures.get());
    m_scratch->Reset(0);
    m_scratch->InitAllLayers(false);
    CLayer* layer = m_scratch->GetLayer(0);
    if (!layer)
        return false;
    // Must precede the read: the reader gets m_format itself, not the controls.
    CopyInto(m_format);
    // The layer reads with the dialog's descriptor, which the dialog owns.
    layer->importFormat = std::shared_ptr<tagFILEFORMAT>(std::shared_ptr<void>(), &m_format);
    // Include files are found beside the file read.
    const std::string& path = m_path;
    layer->SetFile(path.c_str());
    // Cleared before the read so that a failure shows a size of zero rather than that of the
    // previous sample.
    m_extents = TRct<int>(0, 0, 0, 0);
    const int read = ImportGerberPreview(*layer, path);
    if (read < 0) {
        // Detached on failure as well as after success, because the pointer given to the layer
        // owns nothing and mustn't outlast the caller's descriptor.
        layer->importFormat.reset();
        return false;
    }
    layer->importFormat.reset();
    layer->RecalcExtents();
    m_extents = layer->GetExtents(false);
    // The reader worked on m_format directly, so this brings anything it stored there into the
    // controls.
    Load();
    return true;
}

// The table keeps ownership; the next ReadSample destroys the layer, so don't hold the pointer
// across a read.
CLayer* CGerberImportFormatModel::Sample() const { return m_scratch ? m_scratch->GetLayer(0) : nullptr; }

std::string CGerberImportFormatModel::SizeText() const
{
    const int code = DisplayUnits();
    const bool metric = IsMetricUnits(code);
    // Widened before subtracting, since the difference of two far-apart ints could overflow.
    const double w = FromDbUnits(static_cast<double>(m_extents.x2) - m_extents.x1, metric, code);
    const double h = FromDbUnits(static_cast<double>(m_extents.y2) - m_extents.y1, metric, code);
    const int decimals = code == 0 ? 1 : 0;
    char buf[96];
    std::snprintf(buf, sizeof buf, "Size: %.*f x %.*f", decimals, w, decimals, h);
    return buf;
}

// Both limits are inclusive, in database units. With a maximum of 10000, each side must lie
// between 1000 and 10000; an empty sample therefore counts as out of range.
bool CGerberImportFormatModel::SizeOutOfRange() const
{
    const double w = static_cast<double>(m_extents.x2) - m_extents.x1;
    const double h = static_cast<double>(m_extents.y2) - m_extents.y1;
    const double limit = m_format.maxBoardSize;
    return w < limit / 10 || h < limit / 10 || w > limit || h > limit;
}

// A file that can't be opened gives an empty list. When the text is cut, the note comes on top of
// the listed lines, making kMaxListedLines + 1 entries.
std::vector<std::string> CGerberImportFormatModel::FileLines() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return lines;
    constexpr std::size_t kMaxLine = 1024;
    std::string current;
    bool more = false;
    bool afterCr = false;
    char buf[4096];
    const int code = std::clamp(characterSet, 0, 2);
    // The last, partly filled buffer makes read() fail but still has a count above zero, so it is
    // processed before the stream test below ends the loop.
    while (!more && in.read(buf, sizeof buf).gcount() > 0) {
        const std::ptrdiff_t n = in.gcount();
        // Translated before the scan, because line ends are recognised by their ASCII codes.
        if (code != 0)
            TranslateDataCode(buf, n, code, 0);
        for (std::ptrdiff_t i = 0; i < n && !more; ++i) {
            const char c = buf[i];
            if (c == '\r' || c == '\n') {
                // CR LF ends one line, also when a buffer ends between the two.
                const bool secondHalf = c == '\n' && afterCr;
                // Updated after secondHalf has used the old value. In "A\r\n\nB" the first LF is
                // skipped and clears the flag, so the second LF adds an empty line.
                afterCr = c == '\r';
                if (secondHalf)
                    continue;
                // Tested only when a further line ends, so a file of exactly 200 lines isn't
                // marked as truncated.
                if (static_cast<int>(lines.size()) == kMaxListedLines) {
                    more = true;
                    break;
                }
                lines.push_back(current);
                current.clear();
            } else {
                afterCr = false;
                // Zero bytes are dropped, and a line is cut at 1024 characters while the scan goes
                // on to its end.
                if (c != '\0' && current.size() < kMaxLine)
                    current += c;
            }
        }
        if (!in)
            break;
    }
    // Text after the last line end still counts as a line, and as the 201st it turns into the
    // truncation note.
    if (!more && !current.empty()) {
        if (static_cast<int>(lines.size()) == kMaxListedLines)
            more = true;
        else
            lines.push_back(current);
    }
    if (more) {
        char note[64];
        std::snprintf(note, sizeof note, "... (Truncated at %d lines)", kMaxListedLines);
        lines.push_back(note);
    }
    return lines;
}

// Compares after a trip through CopyInto on a copy, so the cleaned values count, not the typed
// text: "2.9" equals a stored 2.6.
bool CGerberImportFormatModel::ApplyEnabled() const
{
    tagFILEFORMAT now = m_format;
    CopyInto(now);
    const tagFILEFORMAT& f = m_format;
    return now.dialect != f.dialect || now.integerDigits != f.integerDigits || now.decimalDigits != f.decimalDigits ||
        now.Terminator() != f.Terminator() || now.mode != f.mode || now.zeroSuppression != f.zeroSuppression ||
        now.characterSet != f.characterSet || now.metric != f.metric || now.honorCrLf != f.honorCrLf ||
        now.formatFlags != f.formatFlags || now.createComposites != f.createComposites ||
        now.allArcs360 != f.allArcs360 || now.arcsNotModal != f.arcsNotModal ||
        now.convertSmallArcs != f.convertSmallArcs || now.minArcAngle != f.minArcAngle ||
        now.minArcDelta != f.minArcDelta;
}

// A failed read doesn't undo Ok(); the descriptor keeps the new values.
void CGerberImportFormatModel::Apply()
{
    Ok();
    ReadSample();
}

void CGerberImportFormatModel::UseDefault()
{
    m_format.direction = kFormatImport;
    LoadFormatSettings(m_format);
    // Needed before ReadSample, which starts by copying the controls into the descriptor and would
    // otherwise overwrite the settings just loaded.
    Load();
    ReadSample();
}

// The descriptor takes the controls' values even if storing them fails.
bool CGerberImportFormatModel::SetAsDefault()
{
    Ok();
    if (!StoreFormatSettings(m_format)) {
        AddLogLine("The Gerber import format could not be stored.", LOG_WARNING);
        return false;
    }
    return true;
}

// Zero and negative sizes are ignored. Apply() also commits other pending edits, as it copies the
// controls as a whole.
void CGerberImportFormatModel::SetBoardSize(int maxBoardSize)
{
    if (maxBoardSize <= 0)
        return;
    m_format.maxBoardSize = maxBoardSize;
    Apply();
}

int CGerberImportFormatModel::BoardSize() const { return m_format.maxBoardSize; }

std::string CGerberImportFormatModel::StepRepeatTitle() const
{
    // The doubled ampersand is the Windows way to show a single one in a control's text, where one
    // alone would mark a shortcut key.
    return "Step && Repeat (" + std::to_string(m_format.srCommandCount) + " SR Commands Discovered)";
}

std::string CGerberImportFormatModel::DialectNote() const
{
    return dialectIndex == 0 ? "RS-274D - Apertures are undefined" : "";
}

// The flatten flag goes into the descriptor at once, without waiting for Apply(); the "To Customs"
// flag follows at the next CopyInto.
void CGerberImportFormatModel::ChooseFlatten(bool flatten)
{
    flattenSR = flatten;
    if (!flatten)
        toCustoms = false;
    m_format.SetFlag(kFmtFlattenSR, flatten);
}

// Combines the current controls with the counts in the descriptor. Flattened, 500000 items pass
// and 500001 give advice unless "To Customs" is on; not flattened, reaching layerLimit is already
// enough.
std::string CGerberImportFormatModel::Advice(int layerLimit) const
{
    char buf[256];
    if (flattenSR && m_format.srItemCount > 500000 && !toCustoms) {
        std::snprintf(buf, sizeof buf,
                      "%d SR commands will produce %d db items.\nConsider enabling \"To Customs\" option.",
                      m_format.srCommandCount, m_format.srItemCount);
        return buf;
    }
    if (!flattenSR && m_format.srLayerCount >= layerLimit) {
        std::snprintf(buf, sizeof buf,
                      "%d SR commands will produce %d new layers.\nConsider enabling \"Flatten\" option.",
                      m_format.srCommandCount, m_format.srLayerCount);
        return buf;
    }
    return {};
}

void CGerberImportFormatModel::LeaveDigits() { digits = ReadDigitsText(digits); }

void CGerberImportFormatModel::Ok()
{
    // CopyInto is const and can't correct the box, so the cleaned text is put there first.
    LeaveDigits();
    CopyInto(m_format);
    m_format.direction = kFormatImport;
}

void CGerberImportFormatModel::CopyInto(tagFILEFORMAT& f) const
{
    f.dialect = 101 + std::clamp(dialectIndex, 0, 2);
    // Unlike the export model's CopyInto, unreadable digits store 2.4 here instead of keeping the
    // descriptor's numbers.
    ReadDigitsText(digits, &f.integerDigits, &f.decimalDigits);
    f.SetTerminator(terminator == "$" ? "$" : "*");
    f.mode = modeIndex == 1 ? kModeIncremental : kModeAbsolute;
    f.zeroSuppression = std::clamp(zeroSuppression, 0, 2);
    f.characterSet = std::clamp(characterSet, 0, 2);
    f.metric = metric;
    f.mergePolys = mergePolys;
    f.honorCrLf = honorCrLf;
    f.SetFlag(kFmtFlattenSR, flattenSR);
    f.SetFlag(kFmtSRToCustoms, flattenSR && toCustoms);
    f.createComposites = compositePolarity;
    f.allArcs360 = allArcs360;
    f.arcsNotModal = !arcsModal;
    f.convertSmallArcs = convertSmallArcs;
    // Brings the angle into one turn: 450 becomes 90 and is stored as 90000, -90 becomes 270 and
    // is stored as 270000. An infinite or NaN value counts as 0.
    const double degrees = std::isfinite(minArcAngleDegrees) ? std::fmod(minArcAngleDegrees, 360.0) : 0.0;
    f.minArcAngle = static_cast<int>((degrees < 0 ? degrees + 360.0 : degrees) * 1000.0);
    // The field's present value is passed as the fallback, so unreadable text leaves it alone.
    f.minArcDelta = ReadDisplayLength(minArcDelta, f.minArcDelta);
}

bool ShowGerberImportFormat(tagFILEFORMAT& format, const std::string& path, const std::string& folder,
                            bool presetApplyToAll, const std::function<bool(CGerberImportFormatModel&)>& show)
{
    CGerberImportFormatModel dialog(format);
    dialog.SetFile(path, folder, presetApplyToAll, 1);
    // The result isn't needed: the dialog opens even if the file can't be read. This call already
    // copies the controls into format, before show is asked.
    dialog.ReadSample();
    if (!show || !show(dialog))
        return false;
    dialog.Ok();
    return true;
}

// ---- formats differ ----------------------------------------------------------------------------

std::vector<tagFORMATROW> FormatsDifferRows(const std::vector<std::string>& files,
                                            const std::vector<const tagFILEFORMAT*>& formats,
                                            std::vector<int>* rowOfFile)
{
    std::vector<tagFORMATROW> rows;
    if (rowOfFile)
        rowOfFile->assign(files.size(), -1);
    // Stops at the shorter list. Formats {a, null, b} give two rows and the row indexes {0, -1,
    // 1}.
    for (size_t i = 0; i < files.size() && i < formats.size(); ++i) {
        const tagFILEFORMAT* f = formats[i];
        if (!f)
            continue;
        tagFORMATROW r;
        r.file = files[i];
        // EIE is named separately because kDialects has no entry for it; indexing with its code
        // would run past the table.
        r.dialect = f->dialect >= kDialectRS274D && f->dialect <= kDialectEIE
            ? (f->dialect == kDialectEIE ? "EIE" : kDialects[f->dialect - 101])
            : "Unknown";
        r.m = std::to_string(f->integerDigits);
        r.n = std::to_string(f->decimalDigits);
        r.mode = f->mode == kModeIncremental ? "Incr" : "Abs";
        r.units = f->metric ? "Metric" : "Imperial";
        r.zeros = f->zeroSuppression == kZeroLeading ? "Leading"
                                                     : (f->zeroSuppression == kZeroTrailing ? "Trailing" : "None");
        // Taken before push_back, when the size is still the index of the row about to be added.
        if (rowOfFile)
            (*rowOfFile)[i] = static_cast<int>(rows.size());
        rows.push_back(r);
    }
    return rows;
}

bool ShowFormatsDiffer(const std::vector<std::string>& files, const std::vector<const tagFILEFORMAT*>& formats,
                       int& selected, const std::function<bool(const std::vector<tagFORMATROW>&, int& row)>& show)
{
    std::vector<int> rowOf;
    const std::vector<tagFORMATROW> rows = FormatsDifferRows(files, formats, &rowOf);
    // selected is a file index while row counts only files with a descriptor. A selection out of
    // range or without a row falls back to the first row; without rows it stays -1 and the
    // function returns false.
    int row = selected >= 0 && selected < static_cast<int>(rowOf.size()) ? rowOf[static_cast<size_t>(selected)] : -1;
    if (row < 0 && !rows.empty())
        row = 0;
    // show may change row, so it is checked again before use; on false, selected is unchanged.
    if (!show || !show(rows, row) || row < 0 || row >= static_cast<int>(rows.size()))
        return false;
    // Maps the row back to its file. Each row comes from one file, so at most one entry matches.
    for (size_t i = 0; i < rowOf.size(); ++i)
        if (rowOf[i] == row)
            selected = static_cast<int>(i);
    return true;
}

// Only the first character and the length are checked: 72 characters pass, 73 don't. An empty name
// gets the message about the letter.
std::string CheckCustomApertureName(std::string_view name)
{
    // The cast matters because isalpha is undefined for negative values, which a plain char above
    // 127 can have.
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])))
        return "First character of name must be a letter.";
    if (name.size() > kMaxCustomNameLength)
        return "The name may hold at most " + std::to_string(kMaxCustomNameLength) + " characters.";
    return {};
}
