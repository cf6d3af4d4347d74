#include <algorithm>
#include <map>
#include <memory>

#include "apertures/ApMacro.h"
#include "apertures/ApNumText.h"
#include "apertures/ApPorts.h"
#include "apertures/ApServices.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "platform/UiPort.h"

int& CApertureList::MapDCode(int d)
{
    if (d < kFirstHiddenDCode || !m_remapping) {
        if (d >= 0 && d <= kDCodeCount) {
            int& e = reinterpret_cast<int&>(m_renumber.At(static_cast<size_t>(d)));
            return e;
        }
        m_remapScratch = 0;  // outside the table: nothing assigned
        return m_remapScratch;
    }
    auto it = m_remap.find(d);
    if (it == m_remap.end())
        it = m_remap.emplace(d, GetFreeDCode()).first;
    m_remapScratch = it->second;
    return m_remapScratch;
}

int CApertureList::SetRemap(int d, int newD)
{
    auto it = m_remap.find(d);
    if (it == m_remap.end())
        return -1;
    int old = it->second;
    it->second = newD;
    return old;
}

void CApertureList::ClearRenumbering()
{
    m_renumber.Fill(0u);
    m_remap.clear();
}

void CApertureList::PurgeUnusedCustomAps()
{
    for (auto* def : m_defs)
        if (def)
            def->mark = 0;
    for (int d = 0; d < kDCodeCount; ++d) {
        auto* c = dynamic_cast<CApCustom*>(m_table[d]);
        if (!c)
            continue;
        if (CCustomAp* def = GetCustomApAt(c->GetDefinitionIndex()))
            def->mark = 1;
    }
    for (size_t i = 0; i < m_defs.size(); ++i) {
        CCustomAp* def = m_defs[i];
        if (def && def->mark == 0 && (def->graphic || !def->name.empty()))
            ReleaseCustomAp(static_cast<int>(i));
    }
}

void CApertureList::NormalizeApertures()
{
    ShowPrompt("Normalizing Apertures");
    PurgeUnusedCustomAps();
    UpdateLastDCode();
    for (int d = GetFirstDCode(false); d <= m_lastDCode && d <= kLastUserDCode; ++d)
        NormalizeDCode(d);
    PurgeUnusedCustomAps();
    ClearPrompt();
}

bool CApertureList::NormalizeDCode(int d)
{
    CAperture* ap = GetAt(d);
    if (!ap || (!ap->IsMirrored() && ap->GetRotation() == 0))
        return false;
    const int shape = ap->GetShapeType();
    auto* donut = dynamic_cast<CApDonut*>(ap);
    if (shape == ApShapeRound ||
        (donut && donut->GetOuterShape() == ApShapeRound && donut->GetInnerShape() == ApShapeRound)) {
        ap->SetMirror(false);
        ap->SetRotation(0);
        return true;
    }
    if (!ap->IsMirrored()) {
        int before = ap->GetRotationField();
        ap->SetRotation(before);
        return ap->GetRotationField() != before;
    }
    // mirrored: becomes an unmirrored custom aperture of the same outline
    CGraphic* g = ap->GetGraphic(true, false);
    if (!g)
        return false;
    CGraphic copy(*g);
    const bool internal = d >= kFirstHiddenDCode;
    const bool wasCustom = ap->IsCustom();
    const uint32_t flags = ap->GetFlags();
    const int drawMode = ap->GetNegDrawMode();
    const uint8_t exportBits = ap->GetExportBits();
    const int uses = ap->GetUseCount();
    const int type = ap->GetType();
    int k = AddCustomAp(UniqueCustomName("Normalized_D" + apnum::Dec(d)), copy, -1);
    if (k < 0)
        return false;
    if (internal)
        m_defs[static_cast<size_t>(k)]->flags |= CCustomAp::FLAG_HIDDEN;
    auto restore = [&](CAperture* a) {
        a->SetFlags(flags);
        a->SetNegDrawMode(drawMode);
        a->SetExportBits(exportBits);
        a->SetUseCount(uses);
    };
    SetShape(d, ApShapeCustom, copy.width, copy.height, type, k);
    restore(m_table[d]);
    if (!wasCustom) {
        std::unique_ptr<CAperture> std_(ShapeRecogniser().RecogniseStandardShape(copy));
        if (std_) {
            CAperture* c = std_->Clone();
            c->SetType(type);
            SetAperture(d, c);
            restore(c);
            ReleaseCustomAp(k);
            return true;
        }
    }
    int rot = 0;
    int j = FindEquivalentCustomAp(k, rot, 100, internal);
    if (j >= 0) {
        auto* c = dynamic_cast<CApCustom*>(m_table[d]);
        if (c) {
            c->SetCustomAp(j);
            c->SetRotation(rot);
            ReleaseCustomAp(k);
        }
    }
    return true;
}

bool CApertureList::CompactApertureList(tagCOMPACTRESULT& result, int mode)
{
    result.usedMoved = false;
    MacroVariables().SetStatus(0);
    UpdateLastDCode();
    auto fresh = std::make_unique<CApertureList>(true);
    CApertureList& nl = *fresh;
    int defined = 0, used = 0;
    CountUsage(&defined, &used);
    bool dropUnused = mode == 1;
    if (mode == -1 && used < defined) {
        const char* q = used > 0 ? "Removed un-used D-Codes?." : "No D-Codse are used, delete all D-Codes?.";
        dropUnused = ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", q) == IdYes;
    }
    std::map<int, int> defMap;  // this list's definition index -> the new list's
    auto cloneInto = [&](const CAperture& ap) -> CAperture* {
        CAperture* c = ap.Clone();
        if (auto* cu = dynamic_cast<CApCustom*>(c)) {
            int old = cu->GetDefinitionIndex();
            auto it = defMap.find(old);
            int k = it != defMap.end() ? it->second : CloneCustomApInto(nl, old);
            if (it == defMap.end())
                defMap[old] = k;
            cu->SetOwningList(&nl);
            cu->FreeGraphic();
            cu->SetCustomAp(k);
        }
        return c;
    };
    bool changed = false;
    for (int d = 0; d < kDCodeCount; ++d) {
        CAperture* ap = m_table[d];
        if (!ap)
            continue;
        const bool real = ap->GetShapeType() != ApShapeUndef;
        const bool inUse = ap->GetUseCount() > 0;
        if (!real && !inUse)
            continue;
        if (ap->IsHidden()) {
            nl.SetAperture(d, cloneInto(*ap));
            nl.m_renumber.At(static_cast<size_t>(d)) = static_cast<uint32_t>(d);
            continue;
        }
        if (!real) {
            if (GetDesignEnv().MacroRunning == 0)
                ShowMessage(MsgOk | MsgIconInformation, "Note",
                            "Undefined apertures are being used.\nCorrect and try again.");
            else
                AddLogLine("COMPACTAPLIST: Undefined apertures are being used.\nCorrect and try again.", LOG_WARNING);
            return false;
        }
        if (inUse || !dropUnused) {
            std::unique_ptr<CAperture> c(cloneInto(*ap));
            int nd = nl.FindOrAddAperture(*c, true);
            if (nd < 0)
                continue;
            nl.m_renumber.At(static_cast<size_t>(d)) = static_cast<uint32_t>(nd);
            if (nd != d) {
                changed = true;
                if (inUse)
                    result.usedMoved = true;
            }
        } else {
            changed = true;
        }
    }
    if (changed) {
        if (!CopyFrom(nl))
            return false;
        UpdateLastDCode();
        MacroVariables().SetStatus(1);
        return true;
    }
    if (GetDesignEnv().MacroRunning == 0)
        ShowMessage(MsgOk | MsgIconInformation, "Note", "Aperture list does not require compaction.");
    return false;
}

void RemapLayerDCodes()
{
    CApertureList* list = GetDesignApertureList();
    apsvc::CurrentItemSource().VisitApertureItems(
        [](const std::string& layer) { ShowPrompt(("updating layer " + layer + ":").c_str()); },
        [list](apsvc::ApItem& item) {
            int d = item.dcode;
            if (d < 0 || d > kDCodeCount)
                return false;
            int m = static_cast<int>(list->GetRenumbering(d));
            if (m == 0) {
                if (d == 0)
                    return false;
                item.dcode = list->InitDCodeZero();
                return true;
            }
            if (m == d)
                return false;
            item.dcode = m;
            return true;
        });
    ClearPrompt();
}
