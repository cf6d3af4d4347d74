// The forms of the session, their controls' ids and geometry, and showing one.
#include "macro/MacroForms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <utility>

#include "core/Session.h"
#include "macro/Macro.h"
#include "macro/MacroState.h"

namespace {

// Everything the form functions share: the forms, the last id given, the cached pixel factors, the
// queued answers for runs without a port, and the ids of forms run so far.
struct tagFORMSTATE {
    std::vector<std::unique_ptr<CMacroForm>> forms;
    int lastId = 0;
    double factorX = -1, factorY = -1;  // below 0: not read yet
    std::deque<tagFORMANSWER> answers;
    std::vector<int> shown;
};

// Creates the state on first use, so the functions below need no set-up call.
tagFORMSTATE& FormState()
{
    static CSessionValue<std::shared_ptr<tagFORMSTATE>> state(SessionTier::Commands, "macro.forms");
    if (!*state)
        *state = std::make_shared<tagFORMSTATE>();
    return **state;
}

struct tagSCREENDPI {
    double x = 96, y = 96;
};
// Kept outside tagFORMSTATE: a newly made state takes its pixel factors from here on its first
// conversion.
tagSCREENDPI& FormScreenDpi()
{
    static tagSCREENDPI dpi;
    return dpi;
}

// Holds a plain pointer that is not owned, so an installed port must live until it is replaced.
// Null sends RunMacroForm to the scripted answers.
IMacroFormPort*& FormPortSlot()
{
    static IMacroFormPort* port = nullptr;
    return port;
}

// Adds half a unit and truncates, so 2.5 gives 3 and -2.5 gives -3. The negated comparison also
// catches NaN, which ends at the positive limit; casting such a value to int would be undefined.
int FormRoundHalfAway(double v)
{
    const double r = v < 0 ? v - 0.5 : v + 0.5;
    if (!(std::abs(r) < 2.0e9))
        return r < 0 ? -2'000'000'000 : 2'000'000'000;
    return static_cast<int>(r);
}

// Position and size are rounded separately, so controls of equal size get equal pixel sizes
// wherever they stand. The right edge may therefore differ by a pixel from rounding x + w.
tagFORMRECT FormRectOf(double x, double y, double w, double h)
{
    tagFORMRECT r;
    r.left = FormUnitsToPixelsX(x);
    r.top = FormUnitsToPixelsY(y);
    r.right = r.left + FormUnitsToPixelsX(w);
    r.bottom = r.top + FormUnitsToPixelsY(h);
    return r;
}

std::unique_ptr<CFormControl> NewFormControl(int kind, const tagFORMPLACE& p)
{
    auto c = std::make_unique<CFormControl>();
    c->kind = kind;
    c->value = BindFormVariable(p.variable);
    c->rect = FormRectOf(p.x, p.y, p.w, p.h);
    return c;
}

// Returns 0 for a null form, and the control is then destroyed with its unique_ptr.
int AddToForm(CMacroForm* f, std::unique_ptr<CFormControl> c) { return f ? f->AddControl(std::move(c)) : 0; }

}  // namespace

IMacroFormPort::~IMacroFormPort() = default;

void InstallMacroFormPort(IMacroFormPort* port) { FormPortSlot() = port; }

// The first window id for a kind, indexed by the kind's number; the ranges do not ascend with it.
// An unknown kind gives 0, the same value that AddControl returns for failure.
int FirstFormWindowId(int kind)
{
    static constexpr std::array<int, kFormKindCount> first = {10000, 15000, 11000, 12000, 13000,
                                                              14000, 16000, 17000, 18000};
    return kind >= 0 && kind < kFormKindCount ? first[static_cast<size_t>(kind)] : 0;
}

// Remembers the running level's serial along with the index, because the index of a local may
// later name a different variable. Globals, which lie below globalBase, get level 0, and a
// negative index stays unbound.
tagFORMVARIABLE BindFormVariable(int index)
{
    tagFORMVARIABLE v;
    v.index = index;
    if (index < 0)
        return v;
    const tagMACRUN& run = MacroRun();
    v.level = static_cast<size_t>(index) < run.globalBase ? 0 : run.levelSerial;
    return v;
}

// Resolves a binding to a variable index, or -1 if it no longer holds. Call it at each use rather
// than keeping the result, since the running level can change in between.
int BoundFormVariable(const tagFORMVARIABLE& v)
{
    if (v.index < 0 || v.index >= MacroVariableCount())
        return -1;
    const tagMACRUN& run = MacroRun();
    if (v.level == 0)
        return static_cast<size_t>(v.index) < run.globalBase ? v.index : -1;
    // A local of a level that has ended (or is not the one running) names another variable now.
    if (run.callDepth < 0 || v.level != run.levelSerial || static_cast<size_t>(v.index) < run.globalBase)
        return -1;
    return v.index;
}

// Joins all chosen names with "; ", the same separator ShowScriptedForm splits on. ResultText
// gives only the first name.
std::string CFormControl::DisplayText() const
{
    if (dialogFlags & kFormBrowseFolder)
        return folder;
    std::string out;
    for (size_t i = 0; i < fileNames.size(); ++i) {
        if (i)
            out += "; ";
        out += fileNames[i];
    }
    return out;
}

std::string CFormControl::ResultText() const
{
    if (dialogFlags & kFormBrowseFolder)
        return folder;
    return fileNames.empty() ? std::string() : fileNames.front();
}

// A file browser gives its field first and its button second. LayOutMacroForm copies these
// rectangles, so moving them there leaves the control unchanged.
std::vector<tagFORMRECT> CFormControl::WindowRects() const
{
    if (kind == kFormRadio)
        return buttonRects;
    if (kind == kFormFileBrowser)
        return {rect, browseRect};
    return {rect};
}

int CMacroForm::AddControl(std::unique_ptr<CFormControl> control)
{
    if (!control || control->kind < 0 || control->kind >= kFormKindCount)
        return 0;
    const auto k = static_cast<size_t>(control->kind);
    const int count = control->IdCount();
    // Ids of one kind must stay inside its range: past it they would run into the next kind's.
    if (count < 1 || nextId[k] + count > FirstFormWindowId(control->kind) + kFormIdsPerKind) {
        // While a macro runs this throws; otherwise the 0 below reports the refusal. Either way
        // the control is not added and no ids are used up.
        MacroError(kMacroSyntax, "Form " + std::to_string(id) + " - too many controls of one kind (at most " +
                                     std::to_string(kFormIdsPerKind) + " window ids)");
        return 0;
    }
    // A control takes IdCount() consecutive ids and is known by the first. nextId only grows, so a
    // deleted control's id is not given out again within the form.
    control->id = nextId[k];
    nextId[k] += count;
    const int cid = control->id;
    controls.push_back(std::move(control));
    return cid;
}

// Matches only a control's first id. The pointer stays valid when controls are added, because the
// vector holds unique_ptrs, but not after DeleteControl removes that control.
CFormControl* CMacroForm::FindControl(int controlId)
{
    for (auto& c : controls)
        if (c->id == controlId)
            return c.get();
    return nullptr;
}

bool CMacroForm::DeleteControl(int controlId)
{
    const auto it =
        std::find_if(controls.begin(), controls.end(), [&](const auto& c) { return c->id == controlId; });
    if (it == controls.end())
        return false;
    controls.erase(it);
    return true;
}

void CMacroForm::SetMargin(double units)
{
    marginX = FormUnitsToPixelsX(units);
    marginY = FormUnitsToPixelsY(units);
}

// Ids count up from 1. Every kind starts at its own first window id, which AddControl needs for
// its range check.
int CreateMacroForm()
{
    tagFORMSTATE& s = FormState();
    auto f = std::make_unique<CMacroForm>();
    f->id = ++s.lastId;
    for (int k = 0; k < kFormKindCount; ++k)
        f->nextId[static_cast<size_t>(k)] = FirstFormWindowId(k);
    s.forms.push_back(std::move(f));
    return s.lastId;
}

CMacroForm* FindMacroForm(int id)
{
    for (auto& f : FormState().forms)
        if (f->id == id)
            return f.get();
    return nullptr;
}

CMacroForm* GetLastMacroForm()
{
    auto& forms = FormState().forms;
    return forms.empty() ? nullptr : forms.back().get();
}

bool HideFormControl(int formId, int controlId, bool hide)
{
    CMacroForm* f = FindMacroForm(formId);
    CFormControl* c = f ? f->FindControl(controlId) : nullptr;
    if (!c)
        return false;
    c->show = hide ? kFormHidden : kFormShown;
    return true;
}

// Ignores values that are not positive and finite. It has to be called before the first unit
// conversion of a form state, since that conversion caches its factor.
void SetMacroFormScreenDpi(double x, double y)
{
    if (x > 0 && y > 0 && std::isfinite(x) && std::isfinite(y))
        FormScreenDpi() = {x, y};
}

// At 96 dots per inch the factor is 0.8 * 96 = 76.8, so 2 units become 153.6 and round to 154
// pixels. The factor is computed once and then kept in the form state.
int FormUnitsToPixelsX(double v)
{
    tagFORMSTATE& s = FormState();
    if (s.factorX < 0)
        s.factorX = 0.8 * FormScreenDpi().x;
    return FormRoundHalfAway(v * s.factorX);
}

int FormUnitsToPixelsY(double v)
{
    tagFORMSTATE& s = FormState();
    if (s.factorY < 0)
        s.factorY = 0.8 * FormScreenDpi().y;
    return FormRoundHalfAway(v * s.factorY);
}

std::vector<tagFORMRECT> RadioButtonRects(const tagFORMRECT& group, int count, bool horizontal)
{
    std::vector<tagFORMRECT> out;
    if (count < 1)
        return out;
    const int span = horizontal ? group.right - group.left : group.bottom - group.top;
    // Each button is step + 5 long and followed by a gap of 5. Three buttons in 300 pixels give
    // step 100 - 15 = 85 and the spans 0-90, 95-185 and 190-280. A step of 0 or less returns an
    // empty list, which AddFormRadioButtons treats as not fitting.
    const int step = span / count - 5 * count;
    if (step <= 0)
        return out;
    int start = horizontal ? group.left : group.top;
    for (int i = 0; i < count; ++i) {
        tagFORMRECT r = group;
        const int end = start + step + 5;
        if (horizontal) {
            r.left = start;
            r.right = end;
        } else {
            r.top = start;
            r.bottom = end;
        }
        out.push_back(r);
        start = end + 5;
    }
    return out;
}

int AddFormEdit(CMacroForm* f, const tagFORMPLACE& p, std::string text)
{
    auto c = NewFormControl(kFormEdit, p);
    c->text = std::move(text);
    return AddToForm(f, std::move(c));
}

int AddFormMultiLineEdit(CMacroForm* f, const tagFORMPLACE& p, std::vector<std::string> lines)
{
    auto c = NewFormControl(kFormMultiLineEdit, p);
    c->lines = std::move(lines);
    return AddToForm(f, std::move(c));
}

int AddFormDropList(CMacroForm* f, const tagFORMPLACE& p, std::vector<std::string> items, int selected)
{
    auto c = NewFormControl(kFormDropList, p);
    c->lines = std::move(items);
    // A position outside the items becomes -1, meaning nothing selected.
    c->selected = selected >= 0 && static_cast<size_t>(selected) < c->lines.size() ? selected : -1;
    return AddToForm(f, std::move(c));
}

int AddFormList(CMacroForm* f, const tagFORMPLACE& p, std::vector<std::string> items, std::vector<int> selected,
                bool single)
{
    auto c = NewFormControl(kFormList, p);
    c->lines = std::move(items);
    c->selectedPositions = std::move(selected);
    c->singleSelection = single;
    return AddToForm(f, std::move(c));
}

int AddFormCheckBox(CMacroForm* f, const tagFORMPLACE& p, std::string label, bool textLeft)
{
    auto c = NewFormControl(kFormCheckBox, p);
    c->text = std::move(label);
    c->textLeft = textLeft;
    // The variable is read when the box is added. RunMacroForm does not read it again, unlike for
    // radio groups, so a later change of the variable leaves the box as it is.
    const int v = BoundFormVariable(c->value);
    c->checked = v >= 0 && !IsMacroZero(GetNumericVariable(v));
    return AddToForm(f, std::move(c));
}

int AddFormRadioButtons(CMacroForm* f, const tagFORMPLACE& p, int count, std::vector<std::string> labels,
                        bool textLeft, bool horizontal, std::string_view name)
{
    auto c = NewFormControl(kFormRadio, p);
    c->buttonCount = count;
    c->buttonRects = RadioButtonRects(c->rect, count, horizontal);
    // Too many buttons for the group's size leave no room for a button: refused, not drawn as
    // buttons of no size.
    if (c->buttonRects.empty()) {
        MacroError(kMacroSyntax, std::string(name) + " - " + std::to_string(count) +
                                     " buttons do not fit in the group's size");
        return 0;
    }
    c->lines = std::move(labels);
    c->textLeft = textLeft;
    c->horizontal = horizontal;
    // Only a starting value: RunMacroForm sets the choice from the bound variable each time the
    // form is run.
    c->selected = 0;
    return AddToForm(f, std::move(c));
}

int AddFormButton(CMacroForm* f, const tagFORMPLACE& p, std::string label)
{
    auto c = NewFormControl(kFormButton, p);
    c->text = std::move(label);
    return AddToForm(f, std::move(c));
}

int AddFormStaticText(CMacroForm* f, const tagFORMPLACE& p, std::string text, bool rightAligned)
{
    tagFORMPLACE q = p;
    // A static text gives no result, so any variable in the place is dropped before binding.
    q.variable = -1;
    auto c = NewFormControl(kFormStatic, q);
    c->text = std::move(text);
    c->rightAligned = rightAligned;
    return AddToForm(f, std::move(c));
}

int AddFormFileBrowser(CMacroForm* f, const tagFORMPLACE& p, const tagFORMBROWSE& b)
{
    tagFORMPLACE field = p;
    // The width is shared between the field and a square button of side h at its right end, 0.01
    // units apart. At 76.8 pixels per unit, x 1, w 3 and h 0.25 put the field at 77-287 and the
    // button at 288-307.
    field.w = p.w - (p.h + 0.01);
    auto c = NewFormControl(kFormFileBrowser, field);
    c->browseRect.left = FormUnitsToPixelsX(p.x + p.w - p.h);
    c->browseRect.top = FormUnitsToPixelsY(p.y);
    // Rounds x and w separately, as FormRectOf does, so the button ends at the same pixel as
    // another control with the same x and w.
    c->browseRect.right = FormUnitsToPixelsX(p.x) + FormUnitsToPixelsX(p.w);
    c->browseRect.bottom = FormUnitsToPixelsY(p.y) + FormUnitsToPixelsY(p.h);
    c->folderVariable = BindFormVariable(b.folderVariable);
    c->dialogTitle = b.title;
    c->folder = b.folder;
    c->fileNames = {b.fileName};
    c->defaultExtension = b.defaultExtension;
    c->filter = b.filter;
    c->dialogFlags = b.flags;
    return AddToForm(f, std::move(c));
}

// Turns the text form of a control's state back into its fields; which form is expected depends on
// the kind. Positions count from 0.
void ReadBackFormText(CFormControl& c, std::string_view text)
{
    // Returns -1 for text without a leading number or with one too large for int, so the range
    // checks below reject both. Characters after the number are ignored.
    auto number = [&](std::string_view t) {
        int v = -1;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        return r.ec == std::errc() ? v : -1;
    };
    switch (c.kind) {
    case kFormEdit:
        c.text = std::string(text);
        break;
    case kFormMultiLineEdit: {
        c.lines.clear();
        size_t at = 0;
        for (;;) {
            const size_t end = text.find("\r\n", at);
            const std::string_view piece = text.substr(at, end == std::string_view::npos ? end : end - at);
            // Empty lines are dropped: "a\r\n\r\nb" gives the two lines "a" and "b".
            if (!piece.empty())
                c.lines.emplace_back(piece);
            if (end == std::string_view::npos)
                break;
            at = end + 2;
        }
        break;
    }
    case kFormDropList: {
        const int v = number(text);
        c.selected = v >= 0 && static_cast<size_t>(v) < c.lines.size() ? v : -1;
        break;
    }
    case kFormList: {
        std::vector<int> picked;
        size_t at = 0;
        // The <= lets the last entry be handled as well: without a further comma, end is the
        // text's size and at then moves beyond it, which ends the loop.
        while (at <= text.size()) {
            const size_t end = std::min(text.find(',', at), text.size());
            const int v = number(text.substr(at, end - at));
            if (v >= 0 && static_cast<size_t>(v) < c.lines.size())
                picked.push_back(v);
            at = end + 1;
        }
        // Sorting comes first because std::unique removes only neighbouring duplicates. "3,1,1"
        // becomes 1 and 3, and a single-selection list then keeps 1, the lowest position.
        std::sort(picked.begin(), picked.end());
        picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
        if (c.singleSelection && picked.size() > 1)
            picked.resize(1);
        c.selectedPositions = std::move(picked);
        break;
    }
    case kFormCheckBox:
        c.checked = !text.empty() && text != "0";
        break;
    case kFormRadio: {
        const int v = number(text);
        // A radio group keeps a choice in every case, so an unreadable or out-of-range position
        // falls back to the first button.
        c.selected = v >= 0 && v < c.buttonCount ? v : 0;
        break;
    }
    default:
        break;  // buttons, static texts and file browsers have nothing to read
    }
}

// Computes window positions and the outer size without changing the form. The entries of
// out.windows follow the order of form.controls, hidden ones included, so both can be walked by
// the same index.
tagFORMLAYOUT LayOutMacroForm(const CMacroForm& form, int frameWidth, int frameHeight)
{
    tagFORMLAYOUT out;
    out.margins = form.marginX > 0 && form.marginY > 0;
    tagFORMRECT u;
    bool empty = true;
    for (const auto& c : form.controls) {
        out.windows.push_back(c->WindowRects());
        // Hidden controls count in the bounds too, so hiding one does not move the others.
        for (const tagFORMRECT& r : out.windows.back()) {
            if (empty) {
                u = r;
                empty = false;
            } else {
                u.left = std::min(u.left, r.left);
                u.top = std::min(u.top, r.top);
                u.right = std::max(u.right, r.right);
                u.bottom = std::max(u.bottom, r.bottom);
            }
        }
    }
    // Unless both margins are positive, the form's own size is used and the controls stay where
    // they were placed.
    if (!out.margins) {
        out.outerWidth = form.width;
        out.outerHeight = form.height;
        return out;
    }
    out.outerWidth = 2 * form.marginX + u.Width();
    out.outerHeight = frameHeight + 2 * form.marginY + u.Height();
    (void)frameWidth;
    // Moves everything together so that the top left corner of the bounds lands on the margins.
    // With marginX 20 and the leftmost edge at 77, dx is -57, and a control at 77-287 goes to
    // 20-230.
    const int dx = form.marginX - u.left, dy = form.marginY - u.top;
    for (auto& windows : out.windows)
        for (tagFORMRECT& r : windows) {
            r.left += dx;
            r.right += dx;
            r.top += dy;
            r.bottom += dy;
        }
    return out;
}

void ScriptMacroFormAnswer(tagFORMANSWER answer) { FormState().answers.push_back(std::move(answer)); }

const std::vector<int>& ShownMacroForms() { return FormState().shown; }

namespace {

// Headless: the next scripted answer, or Cancel.
bool ShowScriptedForm(CMacroForm& form)
{
    tagFORMSTATE& s = FormState();
    if (s.answers.empty())
        return false;
    // Answers are used in the order they were queued, one for each run. A cancelling answer is
    // consumed too, and it leaves the controls untouched.
    tagFORMANSWER a = std::move(s.answers.front());
    s.answers.pop_front();
    if (!a.ok)
        return false;
    // The clicked id counts only if it belongs to a button. With any other id nothing is pressed
    // here, and RunMacroForm then falls back to the default button.
    if (CFormControl* b = form.FindControl(a.clicked); b && b->kind == kFormButton)
        b->pressed = true;
    for (const auto& [windowId, text] : a.texts) {
        for (auto& c : form.controls) {
            if (c->id == windowId) {
                if (c->kind == kFormFileBrowser) {
                    // As a browse would: a folder, or the chosen names after their folder.
                    if (c->dialogFlags & kFormBrowseFolder) {
                        c->folder = text;
                    } else {
                        c->fileNames.clear();
                        size_t at = 0;
                        while (at <= text.size()) {
                            const size_t end = std::min(text.find("; ", at), text.size());
                            // Splits at "; " and skips empty parts, so "a.txt; b.txt" gives two
                            // names and an empty text gives none.
                            if (end > at)
                                c->fileNames.push_back(text.substr(at, end - at));
                            at = end + 2;
                        }
                    }
                } else {
                    ReadBackFormText(*c, text);
                }
            }
        }
    }
    return true;
}

}  // namespace

// Prepares the controls, shows the form through the port or a scripted answer, and settles which
// button counts as pressed. False means an unknown form or a cancelled one.
bool RunMacroForm(int formId)
{
    CMacroForm* form = FindMacroForm(formId);
    if (!form)
        return false;
    bool first = true;
    for (auto& c : form->controls) {
        if (c->kind == kFormButton) {
            // The first button in the order of adding is the default. Presses from an earlier run
            // are cleared, as they would otherwise hide that no button was used this time.
            c->isDefault = first;
            first = false;
            c->pressed = false;
        } else if (c->kind == kFormRadio) {
            // A group opens on its variable's value of this moment, not on what it read last.
            const int v = BoundFormVariable(c->value);
            const double n = v >= 0 ? GetNumericVariable(v) : 0;
            // The variable counts buttons from 1, while selected counts from 0. With four buttons,
            // 2.7 gives position 1, 0 gives 0 and 9 gives 3. Non-finite values choose the first,
            // and clamping before the cast keeps the number within int.
            const double choice = std::trunc(n) - 1;
            c->selected = static_cast<int>(std::clamp(std::isfinite(choice) ? choice : 0.0, 0.0,
                                                      static_cast<double>(std::max(0, c->buttonCount - 1))));
        }
    }
    // Recorded before the form is shown, so cancelled forms are listed as well.
    FormState().shown.push_back(formId);
    IMacroFormPort* port = FormPortSlot();
    const bool ok = port ? port->ShowForm(*form) : ShowScriptedForm(*form);
    if (!ok)
        return false;
    bool anyPressed = false;
    for (auto& c : form->controls)
        anyPressed = anyPressed || (c->kind == kFormButton && c->pressed);
    // Accepting the form without pressing a button counts as pressing the default one. A form
    // without buttons still returns true.
    if (!anyPressed)
        for (auto& c : form->controls)
            if (c->kind == kFormButton)
                c->pressed = c->isDefault;
    return true;
}
