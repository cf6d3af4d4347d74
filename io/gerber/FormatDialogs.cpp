#include "io/gerber/FormatDialogs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "app/LogList.h"
#include "app/Messages.h"
#include "io/gerber/FileFormat.h"

namespace {

const char* kDialects[] = {"RS274D", "RS274X", "FIRE9000"};

int DialectIndex(int dialect) { return dialect < kDialectRS274D || dialect > kDialectFire9000 ? 0 : dialect - 101; }

std::string Digits(int m, int n) { return std::to_string(m) + "." + std::to_string(n); }

}  // namespace

std::string ReadDigitsText(std::string_view text, int* mOut, int* nOut)
{
    int m = 2, n = 4;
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
    dialectIndex = DialectIndex(f.dialect);
    digits = Digits(f.integerDigits, f.decimalDigits);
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
    static const std::vector<std::string> choices = {"*\\r\\n", "*\\n", "*", "$"};
    return choices;
}

void CGerberExportFormatModel::LeaveDigits() { digits = ReadDigitsText(digits); }

bool CGerberExportFormatModel::CopyInto(tagFILEFORMAT& f)
{
    const std::string term = UnescapeTerminator(terminator, true);
    if (term.size() > kTerminatorMax) {
        ShowMessage(48, "Warning", "The terminator is longer than " + std::to_string(kTerminatorMax) + " characters.");
        return false;
    }
    f.SetTerminator(term);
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
    LeaveDigits();
    return CopyInto(m_format);
}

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

CGerberImportFormatModel::CGerberImportFormatModel(tagFILEFORMAT& f) : m_format(f)
{
    dialectIndex = DialectIndex(f.dialect);
    digits = Digits(f.integerDigits, f.decimalDigits);
    terminator = f.Terminator().find('$') != std::string_view::npos ? "$" : "*";
    modeIndex = f.mode == kModeIncremental ? 1 : 0;
    zeroSuppression = std::clamp(f.zeroSuppression, 0, 2);
    characterSet = std::clamp(f.characterSet, 0, 2);
    metric = f.metric != 0;
    mergePolys = f.mergePolys;
    honorCrLf = f.honorCrLf != 0;
    flattenSR = f.HasFlag(kFmtFlattenSR);
    toCustoms = flattenSR && f.HasFlag(kFmtSRToCustoms);
    compositePolarity = f.createComposites != 0;
    allArcs360 = f.allArcs360 != 0;
    arcsModal = f.arcsNotModal == 0;
    convertSmallArcs = f.convertSmallArcs != 0;
    minArcAngleDegrees = f.minArcAngle / 1000.0;
}

std::string CGerberImportFormatModel::StepRepeatTitle() const
{
    return "Step && Repeat (" + std::to_string(m_format.srCommandCount) + " SR Commands Discovered)";
}

std::string CGerberImportFormatModel::DialectNote() const
{
    return dialectIndex == 0 ? "RS-274D - Apertures are undefined" : "";
}

void CGerberImportFormatModel::ChooseFlatten(bool flatten)
{
    flattenSR = flatten;
    if (!flatten)
        toCustoms = false;
    m_format.SetFlag(kFmtFlattenSR, flatten);
}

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
    LeaveDigits();
    tagFILEFORMAT& f = m_format;
    f.direction = kFormatImport;
    f.dialect = 101 + std::clamp(dialectIndex, 0, 2);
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
    const double degrees = std::fmod(minArcAngleDegrees, 360.0);
    f.minArcAngle = static_cast<int>((degrees < 0 ? degrees + 360.0 : degrees) * 1000.0);
}

// ---- formats differ ----------------------------------------------------------------------------

std::vector<tagFORMATROW> FormatsDifferRows(const std::vector<std::string>& files,
                                            const std::vector<const tagFILEFORMAT*>& formats,
                                            std::vector<int>* rowOfFile)
{
    std::vector<tagFORMATROW> rows;
    if (rowOfFile)
        rowOfFile->assign(files.size(), -1);
    for (size_t i = 0; i < files.size() && i < formats.size(); ++i) {
        const tagFILEFORMAT* f = formats[i];
        if (!f)
            continue;
        tagFORMATROW r;
        r.file = files[i];
        r.dialect = f->dialect >= kDialectRS274D && f->dialect <= kDialectEIE
            ? (f->dialect == kDialectEIE ? "EIE" : kDialects[f->dialect - 101])
            : "Unknown";
        r.m = std::to_string(f->integerDigits);
        r.n = std::to_string(f->decimalDigits);
        r.mode = f->mode == kModeIncremental ? "Incr" : "Abs";
        r.units = f->metric ? "Metric" : "Imperial";
        r.zeros = f->zeroSuppression == kZeroLeading ? "Leading"
                                                     : (f->zeroSuppression == kZeroTrailing ? "Trailing" : "None");
        if (rowOfFile)
            (*rowOfFile)[i] = static_cast<int>(rows.size());
        rows.push_back(r);
    }
    return rows;
}

std::string CheckCustomApertureName(std::string_view name)
{
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])))
        return "First character of name must be a letter.";
    if (name.size() > kMaxCustomNameLength)
        return "The name may hold at most " + std::to_string(kMaxCustomNameLength) + " characters.";
    return {};
}
