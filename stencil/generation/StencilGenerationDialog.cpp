/*
 * Holds the state and rules of two forms: the stencil generation dialog and the stencil settings
 * page. The dialog loads its choices from the profile in OnInitDialog, checks and stores them in
 * OnOK, and GetOptions then turns them into the options for a run. The settings page reads the
 * design environment and export defaults when constructed, edits its own copies, and writes them
 * back in OnOK. Reference layers are held as the text shown to the user, counted from 1, while the
 * code counts them from 0.
 */
#include "stencil/generation/StencilGenerationDialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"
#include "stencil/StencilShapeSet.h"

namespace {

constexpr const char* kSection = kPasteGenerationSection;

// Reduces any nonzero stored value to 1, so the check boxes hold 0 or 1 whatever the profile
// contains.
int Flag(const char* key, int def) { return ProfileGetInt(kSection, key, def) != 0 ? 1 : 0; }

void Warn(const char* text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

// Database units per mil and per micron.
constexpr double kPerMil = 2540.0;
// The two factors agree: a mil is 25.4 microns and 2540 / 25.4 = 100, so one unit is a hundredth
// of a micron.
constexpr double kPerMicron = 100.0;

}  // namespace

// Finds which sides have parts. A through-hole part counts for both, and since nothing more can be
// learned after that, the search ends there.
CStencilGenerationDlg::CStencilGenerationDlg(CLayerTable& design) : m_design(design), m_caption("Stencil Generation")
{
    for (CPartBlock* part : design.GetPartBlocks()) {
        if (!PartIsNotThruHole(*part)) {
            topParts = bottomParts = true;
            break;
        }
        (part->Top ? topParts : bottomParts) = true;
    }
}

// The caller names the sides here, so the design's parts are not searched.
CStencilGenerationDlg::CStencilGenerationDlg(CLayerTable& design, bool topSide, bool bottomSide)
    : topParts(topSide), bottomParts(bottomSide), m_design(design), m_caption("Stencil Generation Options")
{
}

// A usable reference layer exists, has no assigned type and is not empty. Copper, paste and other
// typed layers are thereby ruled out as a source of flashes to delete.
bool CStencilGenerationDlg::IsValidReferenceLayer(int layer) const
{
    if (!m_design.IsValidLayer(layer, false))
        return false;
    const CLayer* l = m_design.GetLayer(layer);
    return l && l->Type == LT_UNDEFINED && !l->IsEmpty(true);
}

void CStencilGenerationDlg::OnInitDialog()
{
    m_setNames.clear();
    if (const CFootPrintLibrary* library = FindFootPrintLibrary(m_design))
        for (const auto& set : library->shapeSets)
            m_setNames.push_back(set->name);
    if (m_setNames.empty())
        Warn(kNoShapeSets);
    const std::string wanted = ProfileGetString("Settings", "Stencil Shape Set:", "");
    // The first set is preselected when the stored name matches none; -1 stands for a library
    // without sets.
    selectedSet = m_setNames.empty() ? -1 : 0;
    for (std::size_t i = 0; i < m_setNames.size(); ++i)
        if (m_setNames[i] == wanted)
            selectedSet = static_cast<int>(i);
    chosenSet = selectedSet < 0 ? 0 : StringId(m_setNames[static_cast<std::size_t>(selectedSet)].c_str());

    // A side without parts is forced off whatever the profile says, so it cannot ask for an empty
    // paste layer.
    top = topParts ? Flag("Paste Top", 1) : 0;
    bottom = bottomParts ? Flag("Paste Bot", 1) : 0;
    usePinShape = Flag("Use Pin Shape", 1);
    update = Flag("Update", 1);
    unpopulatedParts = false;
    for (CPartBlock* part : m_design.GetPartBlocks())
        unpopulatedParts = unpopulatedParts || !part->Populate;
    unpopulated = unpopulatedParts ? Flag("Ignore no populate", 0) : 0;
    deleteReference = Flag("Delete Save Layer Data", 1);
    const int topLayer = deleteReference ? ProfileGetInt(kSection, "Top Save Layer", -1) : -1;
    const int bottomLayer = deleteReference ? ProfileGetInt(kSection, "Bottom Save Layer", -1) : -1;
    // The stored number counts from 0 and the text from 1, so layer 4 appears as "5". A layer that
    // has since been emptied or given a type shows as "None".
    topReference = IsValidReferenceLayer(topLayer) ? std::to_string(topLayer + 1) : "None";
    bottomReference = IsValidReferenceLayer(bottomLayer) ? std::to_string(bottomLayer + 1) : "None";
}

// The reference controls need both the delete option and parts on their side. A control without a
// rule here is enabled.
bool CStencilGenerationDlg::IsEnabled(int control) const
{
    switch (control) {
    case kTop:
        return topParts;
    case kBottom:
        return bottomParts;
    case kUnpopulated:
        return unpopulatedParts;
    case kTopReference:
    case kTopPick:
        return deleteReference != 0 && topParts;
    case kBottomReference:
    case kBottomPick:
        return deleteReference != 0 && bottomParts;
    default:
        return true;
    }
}

void CStencilGenerationDlg::ToggleDeleteReference() { deleteReference = deleteReference ? 0 : 1; }

// Accepts any existing layer; the stricter test for an untyped layer with data waits until OnOK.
void CStencilGenerationDlg::PickReferenceLayer(bool topSide, int layer)
{
    (topSide ? topReference : bottomReference) = m_design.IsValidLayer(layer, false) ? std::to_string(layer + 1) : "None";
}

// Turns the shown text back into a layer index: "5" gives 4, while "None", "0" and numbers above
// 100000 give -1. When no digits are read, strtol leaves end at the start of the text, which is
// how "None" is recognised.
int CStencilGenerationDlg::ReferenceNumber(const std::string& text) const
{
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() || n < 1 || n > 100000 ? -1 : static_cast<int>(n) - 1;
}

// All checks come before the first write, so a refused OK leaves both the profile and chosenSet as
// they were.
bool CStencilGenerationDlg::OnOK()
{
    const std::string name =
        selectedSet >= 0 && static_cast<std::size_t>(selectedSet) < m_setNames.size() ? m_setNames[static_cast<std::size_t>(selectedSet)] : "";
    const CFootPrintLibrary* library = FindFootPrintLibrary(m_design);
    if (name.empty() || !library || !FindShapeSet(library->shapeSets, StringId(name.c_str()))) {
        Warn(kNoShapeSetChosen);
        return false;
    }
    const int topLayer = ReferenceNumber(topReference);
    const int bottomLayer = ReferenceNumber(bottomReference);
    // One valid reference layer on a side with parts is enough; the other side may stay at "None"
    // and then deletes nothing.
    if (deleteReference && !((topParts && IsValidReferenceLayer(topLayer)) || (bottomParts && IsValidReferenceLayer(bottomLayer)))) {
        Warn(kNoReferenceLayer);
        return false;
    }
    chosenSet = StringId(name.c_str());
    ProfilePutString("Settings", "Stencil Shape Set:", name);
    // Values forced by the design, such as a side being off for want of parts, are not stored, so
    // the user's choice survives for the next design that has such parts.
    if (topParts)
        ProfilePutInt(kSection, "Paste Top", top);
    if (bottomParts)
        ProfilePutInt(kSection, "Paste Bot", bottom);
    ProfilePutInt(kSection, "Use Pin Shape", usePinShape);
    ProfilePutInt(kSection, "Update", update);
    ProfilePutInt(kSection, "Delete Save Layer Data", deleteReference);
    if (unpopulatedParts)
        ProfilePutInt(kSection, "Ignore no populate", unpopulated);
    // With the option off the layer numbers are left alone, so the last ones come back when it is
    // turned on again.
    if (deleteReference) {
        if (topParts)
            ProfilePutInt(kSection, "Top Save Layer", topLayer);
        if (bottomParts)
            ProfilePutInt(kSection, "Bottom Save Layer", bottomLayer);
    }
    return true;
}

// Takes the set from chosenSet, which OnInitDialog and OnOK set, so a changed selection counts
// only once OK has accepted it. With the delete option off both layers become -1, which the side
// passes treat as no reference layer.
void CStencilGenerationDlg::GetOptions(tagPASTEGENERATION& o) const
{
    o.ShapeSet = chosenSet;
    o.PasteTop = top != 0;
    o.PasteBot = bottom != 0;
    o.UsePinShape = usePinShape != 0;
    o.Update = update != 0;
    o.IgnoreNoPopulate = unpopulated != 0;
    o.TopSaveLayer = deleteReference ? ReferenceNumber(topReference) : -1;
    o.BottomSaveLayer = deleteReference ? ReferenceNumber(bottomReference) : -1;
}

// ---------------------------------------------------------------------------------------
// the "Stencils" settings page

const std::vector<StencilPrecisionRow>& StencilPrecisionRows(bool microns)
{
    // Static tables, so the returned reference stays valid after the call. Microns stop at two
    // places, since the second decimal is already a single database unit.
    static const std::vector<StencilPrecisionRow> kMicrons = {{"1/10  Tenths", 1}, {"1/100  Hundredths *", 2}};
    static const std::vector<StencilPrecisionRow> kMils = {{"1/10  Tenths", 1},
                                                           {"1/100  Hundredths", 2},
                                                           {"1/1,000  Thousandths", 3},
                                                           {"1/1,000,000  Millionths *", 6}};
    return microns ? kMicrons : kMils;
}

CCfgStencilSettingsPage::CCfgStencilSettingsPage()
{
    const tagDESIGNENV& env = GetDesignEnv();
    microns = env.StencilThicknessUnits == 4;
    places = env.StencilThicknessPrecision;
    noTrailingZeros = env.StencilThicknessNoTrailZeros;
    annotate = env.AnnotateStepAreas;
    LoadStepExportDefaults(exportSettings);
    thickness = exportSettings.BaseThickness < 0 ? 0 : exportSettings.BaseThickness;
    cornerRadius = StepAreaSettings().CornerRadius;
    // A precision of 3 or 6 has no row in the micron table, so it is lowered to 2, the finest one
    // there.
    if (microns && places > 2)
        places = 2;
}

// Gives -1 when the stored precision matches no row, for example 4 places in mils. OnOK then
// leaves the stored precision unchanged.
int CCfgStencilSettingsPage::CheckedRow() const
{
    const std::vector<StencilPrecisionRow>& rows = Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].places == places)
            return static_cast<int>(i);
    return -1;
}

void CCfgStencilSettingsPage::CheckRow(int row)
{
    const std::vector<StencilPrecisionRow>& rows = Rows();
    if (row >= 0 && static_cast<std::size_t>(row) < rows.size())
        places = rows[static_cast<std::size_t>(row)].places;
}

// Switching to microns limits the precision, but switching back does not restore it: 6 places in
// mils become 2 and stay 2. The thickness is held in database units and needs no conversion.
void CCfgStencilSettingsPage::SetMicrons(bool on)
{
    microns = on;
    if (microns && places > 2)
        places = 2;
}

std::string CCfgStencilSettingsPage::FormatThickness() const
{
    const double value = thickness / (microns ? kPerMicron : kPerMil);
    char text[64];
    std::snprintf(text, sizeof text, "%-.*lf", places, value);
    std::string out = text;
    // Only digits after a decimal point may go. For 25400 units in mils, "10.00" loses its zeros
    // and then the point, giving "10"; without the test for a point, a "10" printed with no
    // decimals would become "1".
    if (noTrailingZeros && out.find('.') != std::string::npos) {
        while (!out.empty() && out.back() == '0')
            out.pop_back();
        if (!out.empty() && out.back() == '.')
            out.pop_back();
    }
    return out;
}

void CCfgStencilSettingsPage::ParseThickness(const std::string& text)
{
    const double value = std::strtod(text.c_str(), nullptr);
    const double db = value * (microns ? kPerMicron : kPerMil);
    // The limit keeps the rounded value within an int, and infinity or NaN leaves the old
    // thickness. An entry of 6 in mils becomes 15240 units.
    if (std::isfinite(db) && std::fabs(db) < 2.0e9)
        thickness = static_cast<int>(std::lround(db));
}

std::string CCfgStencilSettingsPage::CornerRadiusText() const { return FormatCoord(cornerRadius); }

void CCfgStencilSettingsPage::ParseCornerRadius(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    int db = 0;
    // The old radius stays if no number was read, if it is negative or NaN, or if the conversion
    // reports failure. The view's units decide how the number is read.
    if (end != text.c_str() && value >= 0 &&
        ToDbUnitsChecked(value, GetDesignEnv().ViewMetric != 0, GetDesignEnv().Units, db))
        cornerRadius = db;
}

void CCfgStencilSettingsPage::OnOK(CLayerTable* design)
{
    // A reference to the live environment, so the assignments below take effect at once.
    tagDESIGNENV& env = GetDesignEnv();
    env.StencilThicknessUnits = microns ? 4 : 1;
    if (CheckedRow() >= 0)
        env.StencilThicknessPrecision = places;
    env.StencilThicknessNoTrailZeros = noTrailingZeros;
    env.AnnotateStepAreas = annotate;
    StepAreaSettings().CornerRadius = cornerRadius;
    StepAreaSettings().Save();
    exportSettings.BaseThickness = thickness;
    SaveStepExportDefaults(exportSettings);
    // The saved defaults serve later designs; an open design has its own export settings and is
    // given the naming part here.
    if (design)
        CopyStepExportNaming(design->stepExport, exportSettings);
}
