/*
 * Turns one Gerber aperture definition statement into an entry of the aperture table.
 * DefineGerberAperture cuts the text into D-code, name and modifiers, finds the macro and settles
 * on either a standard shape with two sizes or a custom graphic. The turning, scaling and
 * mirroring of the format are applied next, so that DefineFromGerber compares and stores the final
 * geometry. That second step picks the D-code to use: the given one, one that already holds an
 * equal aperture, or a free one. The two share the CGraphic, which carries just width and height
 * when the shape is a standard one.
 */
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

#include "apertures/ApMacro.h"
#include "apertures/ApNumText.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"

namespace {

// Sides that differ by no more than this many database units count as equal, so rounding in the
// file's decimals does not turn a square into a rectangle or a circle into an oblong.
constexpr int kSameSizeUnits = 10;

bool LineOnAxisSymmetric(const tagADLINE& l)
{
    // The line must lie on an axis and be centred on the origin, as a standard shape is. From
    // (-50, 0) to (50, 0) passes, from (0, 0) to (100, 0) fails because 0 is not -100.
    bool onX = l.y1 == 0 && l.y2 == 0;
    bool onY = l.x1 == 0 && l.x2 == 0;
    // widened: an end at INT_MIN has no int negation
    return (onX || onY) && l.x1 == -static_cast<long long>(l.x2) && l.y1 == -static_cast<long long>(l.y2);
}

// Gives an upper-case copy for searching names without regard to case. The cast to unsigned char
// is needed because toupper is undefined for negative char values.
std::string UpperDef(std::string_view s)
{
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

}  // namespace

// A user D-code whose aperture matches the incoming shape: custom ones by their
// definition's graphic, standard ones unturned and unmirrored with equal parameters.
int CApertureList::FindMatching(int shape, const CGraphic& graphic, int from, int to) const
{
    // The search stops at the last user D-code even if the caller's range runs further, and a
    // negative start is raised to 0, so m_table is not indexed below its beginning.
    int last = std::min(to, kLastUserDCode);
    std::unique_ptr<CAperture> model;
    // Standard shapes are compared through a throwaway aperture built from the wanted sizes. For a
    // custom shape it stays null, since those are compared by graphic. If none could be created,
    // no standard aperture matches and the result is -1.
    if (shape != ApShapeCustom)
        model.reset(const_cast<CApertureList*>(this)->CreateAperture(shape, graphic.width, graphic.height, 0, -1));
    for (int d = std::max(from, 0); d <= last; ++d) {
        CAperture* ap = m_table[d];
        if (!ap)
            continue;
        if (shape == ApShapeCustom) {
            if (ap->MatchesGraphic(ApShapeCustom, &graphic))
                return d;
            continue;
        }
        if (!model || ap->GetShapeType() != shape)
            continue;
        if (ap->GetRotation() != 0 || ap->IsMirrored())
            continue;
        // The model takes over the candidate's type before the comparison, so a difference in type
        // alone does not prevent a match.
        model->SetType(ap->GetType());
        if (ap->IsEqual(*model))
            return d;
    }
    return -1;
}

// Returns the D-code under which the aperture ended up, which may differ from the one in the
// statement after merging. When the statement is refused here, its own D-code comes back and the
// table is left as it was. A macro passed in by the caller saves the lookup by name.
int CApertureList::DefineGerberAperture(std::string_view statement, bool simplify, bool merge, tagAPMACRO* macro,
                                        const tagGERBERFORMAT* format, bool useGivenType, int givenType)
{
    std::string_view s = apnum::TrimView(statement);
    // The wrapping is optional: "%ADD10C,0.05*%" and "10C,0.05" both arrive at the digits "10"
    // followed by "C,0.05".
    while (!s.empty() && s.front() == '%')
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == '*' || s.back() == '%'))
        s.remove_suffix(1);
    if (s.size() >= 3 && (s.substr(0, 3) == "ADD"))
        s.remove_prefix(3);
    size_t k = 0;
    long long d = 0;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
        // Digits beyond the ninth are consumed but not added, which keeps the value from
        // overflowing while the name still starts at the right place. For example 12345678901 is
        // read as 123456789.
        if (d < 100000000)
            d = d * 10 + (s[k] - '0');
        ++k;
    }
    const int dc = static_cast<int>(std::min<long long>(d, 999999999));
    std::string_view rest = s.substr(k);
    if (rest.empty()) {
        AddLogLine("Aperture definition not complete for D" + apnum::Dec(dc) + ".\n", LOG_WARNING);
        return dc;
    }
    if (k == 0 || dc < kFirstUserDCode) {
        // D0-D9 are reserved: D0 is what items fall back to
        AddLogLine("Aperture definition for reserved D" + apnum::Dec(dc) + " not used.\n", LOG_WARNING);
        return dc;
    }
    std::string name;
    std::string_view mods;
    size_t comma = rest.find(',');
    const bool noModifiers = comma == std::string_view::npos;
    if (noModifiers) {
        name = std::string(apnum::TrimView(rest));
    } else {
        name = std::string(apnum::TrimView(rest.substr(0, comma)));
        mods = rest.substr(comma + 1);
    }
    if (!MacroNameAcceptable(name)) {
        AddLogLine("Aperture macro name refused for D" + apnum::Dec(dc) + ".\n", LOG_WARNING);
        return dc;
    }
    // Modifiers that are not given stay 0, so the tests below can treat an absent hole and a hole
    // of size 0 alike.
    double m[kMacroVarCount] = {};
    int n = ReadModifiers(mods, m, kMacroVarCount);
    const bool metric = IsMetric();

    // A list made without the intrinsics still knows the standard templates.
    auto lookUp = [this](const std::string& n) {
        // A failed lookup is repeated once, and only if AddMissingIntrinsics reports success.
        tagAPMACRO* found = FindOrAddMacro(n, 0);
        if (!found && AddMissingIntrinsics())
            found = FindOrAddMacro(n, 0);
        return found;
    };
    if (!macro)
        macro = lookUp(name);
    // A macro of the file may be used without modifiers; the standard shapes need theirs.
    if (noModifiers && (!macro || macro->IsIntrinsic()))
        AddLogLine("Aperture Macro name not complete for D" + apnum::Dec(dc) + ".\n", LOG_WARNING);
    if (!macro) {
        if (UpperDef(name).find(".DES") != std::string::npos) {
            AddLogLine("\"" + name + "\" special aperture file not supported. Defaulting to 100 mil Round.\n",
                       LOG_ERROR);
            // The replacement acts as if the file had said "C" with a single modifier: 0.1 inch,
            // or 2.54 when the list is metric. The old modifiers are wiped first so that none of
            // them is taken for a hole.
            name = "C";
            std::fill(std::begin(m), std::end(m), 0.0);
            m[0] = metric ? 2.54 : 0.1;
            n = 1;
            macro = lookUp(name);
        }
        if (!macro) {
            AddLogLine("Aperture macro used but not defined: \"" + name + "\".\n", LOG_ERROR);
            return dc;
        }
    }

    auto db = [&](double v) { return ToDbUnitsByCode(v, metric ? kUnitMillimetre : kUnitInch); };
    int shape = -2;  // not decided
    int w = 0, h = 0;
    // One-letter intrinsic templates can be mapped to a standard shape straight from their
    // modifiers. Combinations that the switch leaves at -2 are drawn by the macro further down.
    if (simplify && macro->IsIntrinsic() && name.size() == 1) {
        const int m0 = db(m[0]), m1 = db(m[1]), m2 = db(m[2]);
        switch (name[0]) {
        case 'C':
            if (n == 1 || m[1] == 0) {
                shape = ApShapeRound;
                w = h = m0;
            } else if (n == 2 || m[2] == 0) {
                // For a donut the second size is the hole, not a height: "C,0.05,0.02" gives w
                // from 0.05 and h from 0.02.
                shape = ApShapeDonut;
                w = m0;
                h = m1;
            }
            break;
        case 'R':
            if (n <= 2 || m[2] == 0) {
                // Both sides of a square take the first modifier, so 50000 by 50008 units becomes
                // a square of 50000. A rectangle with a hole is not decided here, as no standard
                // shape in this switch holds it.
                if (std::llabs((long long)m0 - m1) <= kSameSizeUnits) {
                    shape = ApShapeSquare;
                    w = h = m0;
                } else {
                    shape = ApShapeRectangle;
                    w = m0;
                    h = m1;
                }
            }
            break;
        case 'O':
            // A hole of two sizes (older files) is kept by the intrinsic macro, not by a shape.
            if (n >= 4 && m[2] > 0 && m[3] > 0)
                break;
            // An oblong of unequal sides is a standard shape only without a hole. With equal sides
            // it is really a circle, so it becomes a donut if it has a hole and a round if not.
            if (std::llabs((long long)m0 - m1) > kSameSizeUnits) {
                if (!(n >= 3 && m[2] > 0)) {
                    shape = ApShapeOblong;
                    w = m0;
                    h = m1;
                }
            } else if (n >= 3 && m[2] > 0) {
                shape = ApShapeDonut;
                w = m0;
                h = m2;
            } else {
                shape = ApShapeRound;
                w = h = m0;
            }
            break;
        default:
            break;
        }
    }

    CGraphic graphic;
    bool thermal = false;
    if (shape == -2) {
        double vals[kMacroVarCount];
        std::copy(std::begin(m), std::end(m), vals);
        macro->Evaluate(graphic, vals, metric);
        thermal = macro->HasCode(AMP_THERMAL);
        shape = ApShapeCustom;
        // A macro that draws a single dark primitive centred on the origin is the same as a
        // standard shape. Off-centre or clear ones must stay custom, because a standard shape has
        // no place for an offset or a polarity.
        if (simplify && graphic.GetCount() == 1) {
            const tagADPRIM* p = graphic.Head();
            if (p->type == ADP_CIRCLE) {
                auto* c = static_cast<const tagADCIRCLE*>(p);
                if (c->exposure && c->x == 0 && c->y == 0) {
                    shape = ApShapeRound;
                    w = h = graphic.width;
                }
            } else if (p->type == ADP_LINE) {
                auto* l = static_cast<const tagADLINE*>(p);
                if (l->exposure && LineOnAxisSymmetric(*l)) {
                    shape = graphic.width == graphic.height ? ApShapeSquare : ApShapeRectangle;
                    w = graphic.width;
                    h = graphic.height;
                }
            }
        }
        if (shape != ApShapeCustom)
            graphic.Clear();
    }
    if (shape != ApShapeCustom) {
        // Clear drops the primitives but not the sizes, so a standard shape has to put its own
        // width and height here.
        graphic.width = w;
        graphic.height = h;
    }

    if (format) {
        // The order is turn, scale, then mirror, in both branches. A custom shape is changed in
        // its graphic, a standard one through a temporary aperture that knows how its shape
        // reacts.
        if (shape == ApShapeCustom) {
            if (format->rotation)
                graphic.Rotate(format->rotation);
            if (format->scaleX != 1.0 || format->scaleY != 1.0)
                graphic.Scale(format->scaleX, format->scaleY);
            if (format->mirrorA)
                graphic.Mirror(1);
            if (format->mirrorB)
                graphic.Mirror(2);
        } else {
            std::unique_ptr<CAperture> ap(CreateAperture(shape, graphic.width, graphic.height, 0, -1));
            if (ap) {
                if (format->rotation)
                    ap->QuarterTurn(format->rotation);
                if (format->scaleX != 1.0 || format->scaleY != 1.0) {
                    std::unique_ptr<CAperture> sc(ap->ScaledCopy(format->scaleX, format->scaleY));
                    if (sc)
                        ap = std::move(sc);
                }
                if (format->mirrorA)
                    ap->Mirror(1);
                if (format->mirrorB)
                    ap->Mirror(2);
                // Shape and sizes are read back because the changes may have altered them. The
                // donut again returns its inner size as the second value, matching what
                // CreateAperture was given.
                shape = ap->GetShapeType();
                graphic.width = ap->GetWidth();
                graphic.height =
                    shape == ApShapeDonut ? static_cast<CApDonut*>(ap.get())->GetInnerSize() : ap->GetHeight();
            }
        }
    }

    const bool report = !(format && format->quiet);
    int target = DefineFromGerber(dc, shape, name, graphic, merge, report, useGivenType, givenType);
    // DefineFromGerber judges a thermal by the macro's name. Here the content decides: a macro
    // with a thermal primitive gets the type whatever it is called, unless the caller has fixed
    // the type.
    if (thermal && !useGivenType && IsDefined(target, true))
        m_table[target]->SetType(ApTypeThermal);
    return target;
}

// Picks the target D-code, stores the aperture there if no equal one was found, and notes the way
// from d to the target. With APLIST_KEEP_DCODES set or merge off, the target is d itself and what
// stood there is replaced.
int CApertureList::DefineFromGerber(int d, int shape, std::string_view name, CGraphic& graphic, bool merge, bool report,
                                    bool useGivenType, int givenType)
{
    const bool keep = (m_options & APLIST_KEEP_DCODES) != 0;
    int target;
    // beyond the table only the remap map can carry a D-code
    if (d < 0 || (d >= kDCodeCount && (keep || !merge || !m_remapping))) {
        AddLogLine("D" + apnum::Dec(d) + " lies outside the D-code range; aperture not defined.\n", LOG_ERROR);
        return d;
    }
    if (d < kFirstHiddenDCode || keep || !merge) {
        // A zero entry means that nothing is noted for d yet, so it is first mapped to itself. An
        // entry that exists is left alone.
        if (m_renumber[static_cast<size_t>(d)] == 0)
            m_renumber.At(static_cast<size_t>(d)) = static_cast<uint32_t>(d);
        target = d;
    } else {
        target = MapDCode(d);
    }

    bool found = false;
    if (merge && !keep && target >= 0 && target < kDCodeCount) {
        // A matching user D-code, else a free one.
        auto matchingOrFree = [&] {
            // Reusing an equal aperture is tried before a free code is taken. GetFreeDCode may
            // give a negative number, which is caught after this block.
            int m = FindMatching(shape, graphic, kFirstUserDCode, m_lastDCode);
            if (m >= 0) {
                target = m;
                found = true;
            } else {
                target = GetFreeDCode();
            }
        };
        CAperture* at = m_table[target];
        // A slot with no shape still counts as taken while items use it, since filling it would
        // give those items this aperture.
        bool occupied = at && (at->GetShapeType() != ApShapeUndef || at->GetUseCount() > 0);
        if (occupied) {
            bool stays;
            if (shape == ApShapeCustom)
                stays = at->MatchesGraphic(ApShapeCustom, &graphic);
            else
                stays = FindMatching(shape, graphic, target, target) == target;
            if (stays)
                found = true;
            else
                matchingOrFree();
        } else if (d >= kFirstHiddenDCode || target < kFirstUserDCode || target > kLastUserDCode) {
            matchingOrFree();
        }
        if (found && shape == ApShapeCustom) {
            CAperture* ap = m_table[target];
            // Custom apertures are matched by the graphic of their definition, so the one found
            // may still be turned or mirrored. The new D-code needs it plain, therefore a copy
            // with both reset is looked up or added and becomes the target.
            if (ap && (ap->GetRotation() != 0 || ap->IsMirrored())) {
                std::unique_ptr<CAperture> plain(ap->Clone());
                plain->SetRotation(0);
                plain->SetMirror(false);
                target = FindOrAddAperture(*plain, true);
                SetModified(true);
            }
        }
    }
    if (target < 0) {
        AddLogLine("No free D-code for the aperture of D" + apnum::Dec(d) + "; aperture not defined.\n", LOG_ERROR);
        return target;
    }

    if (!found) {
        if (shape == ApShapeCustom) {
            // The definition goes in first because the aperture refers to it by its index k. If it
            // is not accepted the slot is emptied, so that the D-code does not keep an older
            // shape.
            int k = AddCustomAp(name, graphic, target);
            if (k < 0) {
                SetAperture(target, nullptr);
            } else {
                int type = useGivenType
                    ? givenType
                    : (UpperDef(name).find("THERM") != std::string::npos ? ApTypeThermal : ApTypeThruHole);
                // A macro's clear parts clear only within its own flash: the definition keeps the
                // transparent draw mode, which cuts them from the aperture's own copper.
                CCustomAp* def = m_defs[static_cast<size_t>(k)];
                SetShape(target, ApShapeCustom, graphic.width, graphic.height, type, k);
                if (CAperture* ap = GetAt(target))
                    ap->SetNegDrawMode(def->drawMode);
            }
        } else {
            int type = useGivenType                                     ? givenType
                : shape == ApShapeThermal                               ? ApTypeThermal
                : (shape == ApShapeRectangle || shape == ApShapeOblong) ? ApTypeSMT
                                                                        : ApTypeThruHole;
            SetShape(target, shape, graphic.width, graphic.height, type, -1);
        }
        SetModified(true);
    }

    if (merge && IsDefined(target)) {
        if (report && target != d)
            AddLogLine("Remapping: D" + apnum::Dec(d) + " to D" + apnum::Dec(target) + ".\n", LOG_INFORMATION);
        // A hidden D-code that has an entry in m_remap gets its new target there while remapping
        // is on. Other codes are noted in m_renumber if they lie in its range.
        if (d < kFirstHiddenDCode || !m_remapping || !m_remap.count(d)) {
            if (d >= 0 && d <= kDCodeCount)
                m_renumber.At(static_cast<size_t>(d)) = static_cast<uint32_t>(target);
        } else {
            SetRemap(d, target);
        }
    }
    return target;
}
