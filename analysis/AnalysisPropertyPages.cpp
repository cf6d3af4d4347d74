/*
 * Fills the property pages with display text taken from runs, error lists, passes and errors. The
 * constructors set the labels; the Set methods then convert an object's values to strings, which
 * the page keeps as its own copy. A page can be filled again for another object, so each setter
 * also has to undo what an earlier one left, such as hidden fields, a changed label or old rows.
 * Layer numbers count from 0 in the data and from 1 on the pages.
 */
#include "analysis/AnalysisPropertyPages.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <strings.h>

#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorTypes.h"
#include "core/Log.h"
#include "layers/LayerRanges.h"
#include "layers/LayerTable.h"

namespace {

std::string PageNumberText(long long n)
{
    // Room for any long long: the longest takes 20 characters and the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%lld", n);
    return text;
}

const char* PageYesNo(bool on) { return on ? "Yes" : "No"; }

// Appends to out without clearing it, so two texts can be joined. An empty text adds nothing,
// while "a\n" adds "a" and an empty row.
void SplitPageLines(const std::string& text, std::vector<std::string>& out)
{
    if (text.empty())
        return;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find('\n', from);
        if (at == std::string::npos) {
            out.push_back(text.substr(from));
            return;
        }
        out.push_back(text.substr(from, at - from));
        from = at + 1;
    }
}

}  // namespace

std::string AnalysisTimeText(long long secondsSince1970)
{
    const std::time_t t = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    char text[64] = "";
    // %e pads a one-digit day with a space, as ctime does. A time that cannot be converted gives
    // an empty text.
    if (localtime_r(&t, &local))
        std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local);
    return text;
}

CRunPropertyPage::CRunPropertyPage()
{
    // The order must match the Field enum. A field added there without a label here would leave a
    // null pointer, which std::string cannot be assigned from.
    static const char* const kLabels[kFieldCount] = {"Name:", "Started:", "Finished:", "Errors:",
                                                      "Ignored Error Count:", "Max Errors:", "Window Mode:",
                                                      "Ignore Select Group:", "Highlight Layer:"};
    for (int i = 0; i < kFieldCount; ++i)
        m_fields[i].label = kLabels[i];
}

void CRunPropertyPage::Common(const char* name, long long started, long long finished)
{
    m_fields[kName].value = name && *name ? name : "<unnamed>";
    m_fields[kStarted].value = AnalysisTimeText(started);
    m_fields[kFinished].value = AnalysisTimeText(finished);
}

void CRunPropertyPage::SetRun(const CAnalysisErrorRun& run)
{
    m_list = false;
    Common(run.GetName(), run.startTime, run.stopTime);
    // Written again because SetList may have changed this label on the same page.
    m_fields[kErrors].label = "Errors:";
    m_fields[kErrors].value = PageNumberText(run.errorCount);
    m_fields[kIgnored].value = PageNumberText(run.ignoredErrorCount);
    m_fields[kMaxErrors].value = PageNumberText(run.maxErrors);
    m_fields[kWindowMode].value = PageYesNo(run.flags & CAnalysisSetup::kWindowMode);
    m_fields[kIgnoreSelGroup].value = PageYesNo(run.flags & CAnalysisSetup::kIgnoreSelGroup);
    m_fields[kHighlightLayer].value = PageNumberText(static_cast<long long>(run.highlightLayer) + 1);
    // Shows the fields that SetList hides. Both loops need these four to stay adjacent in the
    // enum, from kMaxErrors to kHighlightLayer.
    for (int f = kMaxErrors; f <= kHighlightLayer; ++f)
        m_fields[f].shown = true;
}

void CRunPropertyPage::SetList(const CAnalysisErrorList& list)
{
    m_list = true;
    Common(list.GetName(), list.startTime, list.stopTime);
    // The first record alone decides the label for the whole list; an empty list reads "Errors:".
    const CAnalysisError* first = list.GetCount() > 0 ? list.GetAt(0) : nullptr;
    m_fields[kErrors].label = first && !first->IsTrueError() ? "Information Records:" : "Errors:";
    m_fields[kErrors].value = PageNumberText(list.GetCount());
    // In the list of ignored errors every entry is an ignored one, so its own size is the count.
    // The name is compared without regard to case.
    const bool ignoredList = strcasecmp(list.GetName(), "Ignored Errors") == 0;
    m_fields[kIgnored].value = PageNumberText(ignoredList ? list.GetCount() : list.ignoredErrorCount);
    for (int f = kMaxErrors; f <= kHighlightLayer; ++f) {
        m_fields[f].value.clear();
        m_fields[f].shown = false;
    }
}

CPassPropertyPage::CPassPropertyPage()
{
    static const char* const kLabels[kFieldCount] = {"Name:", "Drill Layer:", "Layers:", "Ignored Error Count:"};
    for (int i = 0; i < kFieldCount; ++i)
        m_fields[i].label = kLabels[i];
}

void CPassPropertyPage::SetPass(const CAnalysisPass& pass, const CAnalysisSetup& setup)
{
    m_fields[kName].value = pass.GetName();
    m_fields[kDrillLayer].value =
        pass.HasDrillLayer() ? PageNumberText(static_cast<long long>(pass.drillLayer) + 1) : "None";
    const CLayerTable* table = GetLayerTable();
    m_fields[kLayers].value = LayerIndexListToText(pass.layers, table ? table->GetCount() : 0);
    m_fields[kIgnored].value = PageNumberText(pass.ignoredErrorCount);

    m_rows.clear();
    // Walking the groups outside and the checks inside keeps each group's checks together, in the
    // pass's own order. A check whose group is AGT_MISC or not among the setup's groups gets no
    // row.
    for (int group : setup.Groups()) {
        if (group == AGT_MISC)
            continue;
        bool header = false;
        for (const CAnalysisCheck* check : pass.Checks()) {
            if (CheckTypeGroup(check->GetCheckType()) != group)
                continue;
            // The group row is added at its first matching check, so a group without checks in
            // this pass does not appear.
            if (!header) {
                m_rows.push_back({true, AnalysisGroupName(group), {}, {}});
                header = true;
            }
            m_rows.push_back({false, check->GetName(), check->GetValueText(false), pass.CheckLayerText(*check)});
        }
    }
}

CErrorPropertyPage::CErrorPropertyPage()
{
    static const char* const kLabels[kFieldCount] = {"Name:", "Id:", "Fix State:", "Rule:"};
    for (int i = 0; i < kFieldCount; ++i)
        m_fields[i].label = kLabels[i];
}

void CErrorPropertyPage::SetError(CAnalysisError* error)
{
    // Returns before anything is written, so the page keeps the texts of the error shown before.
    if (!error) {
        LogAssume(__FILE__, __LINE__);
        return;
    }
    m_fields[kName].value = ErrorTypeName(error->GetType());
    m_fields[kId].value = PageNumberText(error->GetId());
    const bool rule = error->IsTrueError();
    // Information records have neither a fix state nor a rule, so both fields are hidden and
    // emptied.
    m_fields[kFixState].shown = m_fields[kRule].shown = rule;
    if (rule) {
        // Fixed is tested first and wins over the validity test; CanFix is asked only for a valid
        // error that is not yet fixed.
        if (error->IsFixed())
            m_fields[kFixState].value = "Fixed";
        else if (error->IsValid())
            m_fields[kFixState].value = error->CanFix() ? "Fixable" : "Unfixable";
        else
            m_fields[kFixState].value = "Invalid";
        m_fields[kRule].value = error->GetRuleText();
    } else {
        m_fields[kFixState].value.clear();
        m_fields[kRule].value.clear();
    }
    // Needed because both calls below append to the same list.
    m_lines.clear();
    SplitPageLines(error->GetDescription(0), m_lines);
    SplitPageLines(error->GetItemsText(), m_lines);
}
