/*
 * Builds the texts shown for a check: which layers it works on, and its values as digits for a
 * masked number edit. CAnalysisPass::CheckLayerText hands the pass and the current layer table to
 * ForCheck, which picks a text by check type and joins the results of the small text methods.
 * Those give a layer label or a placeholder in angle brackets: "<not defined>" when the design
 * lacks the layer, "<not selected>" when the pass leaves it out. The digit mask functions stand
 * apart and depend on the design's units and precision.
 */
#include "analysis/CheckTexts.h"

#include <algorithm>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Log.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

bool CCheckLayerTexts::InPass(int n) const
{
    // The test for n >= 0 lets callers pass the -1 of FirstOfType straight in.
    return n >= 0 && std::find(pass.layers.begin(), pass.layers.end(), n) != pass.layers.end();
}

int CCheckLayerTexts::FirstOfType(int type) const
{
    // The lowest layer number wins when several layers share the type. Without a table the loop
    // does not run and the answer is -1, so the callers fall through to their placeholders.
    for (int n = 0; table && n < table->GetCount(); ++n)
        if (const CLayer* l = table->GetLayer(n); l && l->Type == type)
            return n;
    return -1;
}

bool CCheckLayerTexts::HasType(int type) const { return FirstOfType(type) >= 0; }

std::string CCheckLayerTexts::Label(int n) const
{
    // A pass can hold numbers the table does not have; these give an empty label instead of an
    // access past the end.
    const CLayer* l = table && n >= 0 && n < table->GetCount() ? table->GetLayer(n) : nullptr;
    return l ? l->GetLabel() : std::string();
}

std::string CCheckLayerTexts::TypeLayerText(int layerType) const
{
    const int n = FirstOfType(layerType);
    if (n < 0)
        return "<not defined>";
    // Only a copper layer has to be in the pass. A layer of another type is named whether the pass
    // lists it or not.
    if (IsCopperType(layerType) && !InPass(n))
        return "<not selected>";
    return Label(n);
}

std::string CCheckLayerTexts::TopText() const
{
    // Differs from TypeLayerText in testing the pass without asking whether the type is copper.
    const int n = FirstOfType(LT_TOP);
    return n < 0 ? "<not defined>" : InPass(n) ? Label(n) : "<not selected>";
}

std::string CCheckLayerTexts::BottomText() const
{
    const int n = FirstOfType(LT_BOTTOM);
    return n < 0 ? "<not defined>" : InPass(n) ? Label(n) : "<not selected>";
}

std::string CCheckLayerTexts::ConductiveText() const
{
    std::vector<int> copper;
    // Numbers without a layer and layers that are not copper do not count, so a pass with one
    // copper layer and two others still shows the copper layer's label.
    for (int n : pass.layers) {
        const CLayer* l = table && n >= 0 && n < table->GetCount() ? table->GetLayer(n) : nullptr;
        if (l && IsCopperType(l->Type))
            copper.push_back(n);
    }
    if (copper.empty())
        return "<none selected>";
    return copper.size() == 1 ? Label(copper[0]) : "<Multiple Conductive>";
}

std::string CCheckLayerTexts::DrillText() const
{
    const int d = pass.drillLayer;
    const CLayer* l = table && d >= 0 && d < table->GetCount() ? table->GetLayer(d) : nullptr;
    // The number alone is not enough: the layer must also be of type NC. Otherwise the text tells
    // whether the design has an NC layer to choose at all.
    if (l && l->Type == LT_NC)
        return Label(d);
    return HasType(LT_NC) ? "<not selected>" : "<not defined>";
}

// Over every layer of the type: none, one label, or the text for more.
static std::string CountedLayerText(const CLayerTable* table, int type, const char* multiple)
{
    int found = -1, count = 0;
    for (int n = 0; table && n < table->GetCount(); ++n)
        if (const CLayer* l = table->GetLayer(n); l && l->Type == type) {
            // Keeps the first match, whose label is used when the count ends at 1.
            if (count++ == 0)
                found = n;
        }
    if (count == 0)
        return "<not defined>";
    return count == 1 ? table->GetLayer(found)->GetLabel() : multiple;
}

// Counts the NC layers of the whole design; the pass's own drill layer plays no part.
std::string CCheckLayerTexts::AllDrillText() const { return CountedLayerText(table, LT_NC, "<Multiple Drill>"); }

std::string CCheckLayerTexts::MillText() const { return CountedLayerText(table, LT_NC, "<Multiple Mill>"); }

std::string CCheckLayerTexts::PassDrillText() const
{
    std::vector<int> drills;
    // Keeps each drill layer once, in the order found, since several copper layers often lie in
    // the same drill set.
    auto note = [&drills](int n) {
        if (n >= 0 && std::find(drills.begin(), drills.end(), n) == drills.end())
            drills.push_back(n);
    };
    const int d = pass.drillLayer;
    if (const CLayer* l = table && d >= 0 && d < table->GetCount() ? table->GetLayer(d) : nullptr;
        l && l->Type == LT_NC)
        note(d);
    // Without a table or its layer sets, only the pass's own drill layer can be listed.
    const CLayerSetList* sets = table ? table->GetLayerSets() : nullptr;
    for (int n : pass.layers) {
        const CLayer* l = table && n >= 0 && n < table->GetCount() ? table->GetLayer(n) : nullptr;
        if (!l || !IsCopperType(l->Type) || !sets)
            continue;
        for (int i = 0; i < sets->GetCount(); ++i) {
            // The list holds sets of other classes too, for which the cast gives null; the kind is
            // checked as well.
            const auto* drillSet = dynamic_cast<const CDrillLayerSet*>(sets->GetAt(i));
            if (!drillSet || drillSet->kind != LSK_DRILL)
                continue;
            const std::vector<int>& m = drillSet->Members();
            const int nc = drillSet->drillLayer;
            const CLayer* ncLayer = nc >= 0 && nc < table->GetCount() ? table->GetLayer(nc) : nullptr;
            // A set counts when the copper layer is a member and its drill layer exists as an NC
            // layer. With pass drill 7, copper 1 and 2 in a set drilled by 7, and 2 also in a set
            // drilled by 8, the result is 7 and 8.
            if (ncLayer && ncLayer->Type == LT_NC && std::find(m.begin(), m.end(), n) != m.end())
                note(nc);
        }
    }
    if (drills.empty())
        return HasType(LT_NC) ? "<not selected>" : "<not defined>";
    std::string text;
    // The separator goes before each label but the first, as in "A; B".
    for (std::size_t i = 0; i < drills.size(); ++i)
        text += (i ? "; " : "") + Label(drills[i]);
    return text;
}

std::string CCheckLayerTexts::PassiveText() const
{
    std::vector<int> found;
    // Both passive types go into one count, so one layer of each gives "<Multiple Passives>".
    for (int n : pass.layers)
        if (const CLayer* l = table && n >= 0 && n < table->GetCount() ? table->GetLayer(n) : nullptr;
            l && (l->Type == LT_PASSIVE_SUB || l->Type == LT_PASSIVE_ADD))
            found.push_back(n);
    // Either type in the design is enough for "<not selected>".
    if (found.empty())
        return HasType(LT_PASSIVE_SUB) || HasType(LT_PASSIVE_ADD) ? "<not selected>" : "<not defined>";
    return found.size() == 1 ? Label(found[0]) : "<Multiple Passives>";
}

std::string CCheckLayerTexts::PlaneText() const
{
    std::vector<int> found;
    // Only negative planes of the pass are collected; other plane layers do not change the text.
    for (int n : pass.layers)
        if (const CLayer* l = table && n >= 0 && n < table->GetCount() ? table->GetLayer(n) : nullptr;
            l && l->Type == LT_PLANE_NEG)
            found.push_back(n);
    if (found.empty())
        return HasType(LT_PLANE_NEG) ? "<not selected>" : "<not defined>";
    return found.size() == 1 ? Label(found[0]) : "<Multiple Planes>";
}

std::string CCheckLayerTexts::TopBottomText() const
{
    const int top = FirstOfType(LT_TOP), bottom = FirstOfType(LT_BOTTOM);
    // Only when both are missing is the text "<not defined>"; a single outer layer left out of the
    // pass gives "<not selected>".
    if (top < 0 && bottom < 0)
        return "<not defined>";
    const bool topIn = top >= 0 && InPass(top), bottomIn = bottom >= 0 && InPass(bottom);
    if (topIn && bottomIn)
        return Label(top) + " & " + Label(bottom);
    if (topIn)
        return Label(top);
    if (bottomIn)
        return Label(bottom);
    return "<not selected>";
}

std::string CCheckLayerTexts::MaskText() const
{
    const int top = FirstOfType(LT_TOP), bottom = FirstOfType(LT_BOTTOM);
    const bool topIn = top >= 0 && InPass(top), bottomIn = bottom >= 0 && InPass(bottom);
    const bool maskTop = HasType(LT_MASK_TOP), maskBot = HasType(LT_MASK_BOT);
    if (topIn && bottomIn)
        return !maskTop ? "<No Mask>" : maskBot ? "<Top & Bot Mask>" : "<Top Mask>";
    if (topIn)
        return maskTop ? "<Top Mask>" : "<No Mask>";
    // Only the bottom in the pass: its mask has no text of its own.
    if (bottomIn)
        return maskBot ? "<Top Mask>" : "<No Mask>";
    return "<No Mask>";
}

std::string CCheckLayerTexts::TopBottomMaskText() const
{
    const int top = FirstOfType(LT_TOP), bottom = FirstOfType(LT_BOTTOM);
    const bool topIn = top >= 0 && InPass(top), bottomIn = bottom >= 0 && InPass(bottom);
    // With both outer layers in the design, the pass decides which mask is named. Each mask is
    // looked up separately, so the text can read "<not defined> & " followed by the bottom mask's
    // label.
    if (top >= 0 && bottom >= 0) {
        if (topIn && bottomIn)
            return TypeLayerText(LT_MASK_TOP) + " & " + TypeLayerText(LT_MASK_BOT);
        if (topIn)
            return TypeLayerText(LT_MASK_TOP);
        if (bottomIn)
            return TypeLayerText(LT_MASK_BOT);
        return "<not selected>";
    }
    // Reached only when the design lacks at least one outer layer, so the remaining one decides
    // alone.
    if (top >= 0)
        return topIn ? TypeLayerText(LT_MASK_TOP) : "<not selected>";
    if (bottom >= 0)
        return bottomIn ? TypeLayerText(LT_MASK_BOT) : "<not selected>";
    return "<not defined>";
}

std::string CCheckLayerTexts::NetlistText() const
{
    // Tested first: without an external net layer the outer layers do not matter.
    if (!HasType(LT_EXTERNAL_NET))
        return "<no external nets>";
    const int top = FirstOfType(LT_TOP), bottom = FirstOfType(LT_BOTTOM);
    // The pass is not asked here, so outer layers it leaves out are named too.
    if (top >= 0 && bottom >= 0)
        return Label(top) + " & " + Label(bottom);
    if (top >= 0)
        return Label(top);
    if (bottom >= 0)
        return Label(bottom);
    return "<not defined>";
}

std::string CCheckLayerTexts::ForCheck(int t, bool againstMask) const
{
    // The listed types are settled here; the rest fall to the ranges after the switch. A new type
    // from 3 to 118 without a case of its own therefore gets a range text, not an empty one.
    switch (t) {
    case 4:
        return TypeLayerText(LT_TOP) + "/" + TypeLayerText(LT_BOTTOM);
    case 6:
        return "<All Conductive>";
    case 7:
    case 8:
    case 14:
        return AllDrillText();
    case 9:
        return MillText();
    case 10:
    case 11:
    case 12: {
        const CLayerSetList* sets = table ? table->GetLayerSets() : nullptr;
        // The sets are not named; one drill set in the design is enough for the text.
        return sets && sets->CountByKind(LSK_DRILL) > 0 ? "<Drill Layer Sets>" : "<not defined>";
    }
    case 13:
    case 25:
    case 40:
    case 41:
    case 42:
    case 43:
    case 45:
    case 46:
    case 64:
    case 65:
    case 66:
        return ConductiveText() + "/" + PassDrillText();
    case 15:
        return DrillText() + "/" + ConductiveText();
    case 21:
    case 27:
    case 29:
        // The colon parts the two sides, the slash the layers of one side: "top/top mask :
        // bottom/bottom mask".
        return TypeLayerText(LT_TOP) + "/" + TypeLayerText(LT_MASK_TOP) + " : " + TypeLayerText(LT_BOTTOM) + "/" +
            TypeLayerText(LT_MASK_BOT);
    case 22:
        return TypeLayerText(LT_TOP) + "/" + TypeLayerText(LT_SILK_TOP) + " : " + TypeLayerText(LT_BOTTOM) + "/" +
            TypeLayerText(LT_SILK_BOT);
    case 23:
        return DrillText() + ":" + TypeLayerText(LT_SILK_TOP) + "/" + TypeLayerText(LT_SILK_BOT);
    case 24:
    case 44:
        return PlaneText() + "/" + DrillText();
    case 26:
    case 90: {
        const int d = pass.drillLayer;
        const CLayer* l = table && d >= 0 && d < table->GetCount() ? table->GetLayer(d) : nullptr;
        // Copper and masks are added only for a valid NC drill layer; otherwise the drill
        // placeholder stands alone.
        if (l && l->Type == LT_NC)
            return DrillText() + " : " + ConductiveText() + "/" + MaskText();
        return DrillText();
    }
    case 30:
    case 31:
    case 76:
    case 77:
    case 91:
    case 92:
    case 93:
    case 94:
    case 102:
    case 103:
    case 109:
    case 110:
        return {};
    case 35:
    case 63:
        return TypeLayerText(LT_BORDER) + "/" + ConductiveText();
    case 39:
    case 47:
    case 48:
    case 97:
        return PassDrillText();
    case 49:
    case 51:
    case 55:
    case 67:
    case 73:
    case 83:
        return TopText() + "/" + TypeLayerText(LT_MASK_TOP);
    case 50:
    case 52:
    case 56:
    case 68:
    case 74:
    case 84:
        return BottomText() + "/" + TypeLayerText(LT_MASK_BOT);
    case 53:
    case 69:
        return DrillText() + "/" + TypeLayerText(LT_MASK_TOP);
    case 54:
    case 70:
        return DrillText() + "/" + TypeLayerText(LT_MASK_BOT);
    case 57:
    case 71: {
        const int mask = FirstOfType(LT_MASK_TOP);
        // A silk check set against the mask names the mask in place of the copper. The mask needs
        // no place in the pass, while TopText asks for one.
        const std::string first = againstMask ? (mask >= 0 ? Label(mask) : "<not defined>") : TopText();
        return first + "/" + TypeLayerText(LT_SILK_TOP);
    }
    case 58:
    case 72: {
        const int mask = FirstOfType(LT_MASK_BOT);
        const std::string first = againstMask ? (mask >= 0 ? Label(mask) : "<not defined>") : BottomText();
        return first + "/" + TypeLayerText(LT_SILK_BOT);
    }
    case 59:
        return DrillText();
    case 81:
        return TypeLayerText(LT_MASK_TOP);
    case 82:
        return TypeLayerText(LT_MASK_BOT);
    case 85:
    case 86:
        return PlaneText();
    case 88:
    case 89:
        // The aperture test comes first, so without SMT apertures the outer layers are not looked
        // at.
        return HasSmtApertures() ? TopBottomText() : "<No SMT Apertures Defined>";
    case 95:
    case 96:
    case 99:
    case 101:
        return TopBottomText();
    case 98:
        return TypeLayerText(LT_BORDER);
    case 100:
        return TopBottomMaskText();
    default:
        break;
    }
    // The narrow ranges must come before the wide one: 105 is a netlist check and 113 a passive
    // one, yet both also lie in 3 to 118. Type 5 has no case and gets the conductive text; 2 and
    // 119 get an empty one.
    if (t >= 104 && t <= 108)
        return NetlistText();
    if (t >= 111 && t <= 118)
        return PassiveText();
    if (t >= 3 && t <= 118)
        return ConductiveText();
    return {};
}

std::string CAnalysisPass::CheckLayerText(const CAnalysisCheck& check) const
{
    // The cast gives null for other checks, which then count as not set against the mask.
    const auto* silk = dynamic_cast<const CDrcSilkCheck*>(&check);
    return CCheckLayerTexts(*this, GetLayerTable()).ForCheck(check.checkType, silk && silk->againstMask);
}

// ---------------------------------------------------------------------------------------
// digit masks

std::string DigitMaskOf(int integerCode, int decimals)
{
    static const char* const kIntegerParts[] = {"0.", "###.", "#.", "##.", "#####."};
    // The code is an index into the table: code 3 with 4 decimals gives "##.####". A code outside
    // 0 to 4 leaves out the integer part and the point, and ValueToMaskText answers such a mask
    // with an empty text.
    std::string mask = integerCode >= 0 && integerCode <= 4 ? kIntegerParts[integerCode] : "";
    // The clamp keeps a negative count from turning into a huge size in the cast.
    mask.append(static_cast<std::size_t>(std::clamp(decimals, 0, 12)), '#');
    return mask;
}

std::string DigitMask()
{
    const tagDESIGNENV& env = GetDesignEnv();
    return DigitMaskOf(env.Units, env.Precision);
}

std::string ValueToMaskText(int value, const std::string& mask)
{
    std::string text = FormatCoord(value);
    const std::size_t textPoint = text.find('.'), maskPoint = mask.find('.');
    // Both points are needed to line up the text with the mask; without them the case is logged
    // and the result is empty.
    if (textPoint == std::string::npos || maskPoint == std::string::npos) {
        LogAssume("Analysis", __LINE__);
        return {};
    }
    // Shifts the text until both points have the same index, so the loop can compare position by
    // position. "12.345" with the mask "###.####" becomes "012.345".
    if (textPoint > maskPoint)
        text.erase(0, textPoint - maskPoint);
    else
        text.insert(0, maskPoint - textPoint, '0');
    std::string out;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        // The points are aligned by now, so positions past the end of the text are decimals and
        // are filled with zeros.
        if (i >= text.size())
            out += '0';
        else if (mask[i] == '#')
            out += text[i];
    }
    // Only characters at a '#' are kept; the point and a fixed "0" of the mask drop out. The
    // example ends as "0123450".
    return out;
}

std::string NumberEditMask() { return DigitMask(); }

// Uses the same mask as the edit field, so the digits match its positions; after a change of units
// or precision both must be fetched again.
std::string NumberEditData(int value) { return ValueToMaskText(value, NumberEditMask()); }
