// DEFINEFORM and its lines, the ADD...CONTROL keywords, DELETECONTROL, HIDECONTROL and OPENFORM.
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroForms.h"

namespace formbodies {
namespace {

// Builds macro dialogs and carries values between their controls and the macro's variables. A form
// is created first; the lines of its block then work on the form created last, while the
// stand-alone keywords name a form by its id. One table describes the control keywords and drives
// both their registration and the shared body that checks arguments and adds the control. Each
// control that takes a value keeps the index of its variable, and opening the form writes the
// user's entries back through those bindings. Positions count from 1 in macro variables and from 0
// in the controls.
constexpr int kDefineFormBlock = 0xB082;
constexpr size_t kMaxFormPath = 260;

// Callers rely on this not returning: they use the checked value straight after it. The throw
// keeps that promise should MacroError come back.
[[noreturn]] void Stop(const std::string& text)
{
    MacroError(kMacroSyntax, text);
    throw std::logic_error("macro error outside a run");
}

// The fraction is dropped before the test, so 0.9 is false and -1.5 is true.
bool Truth(double v) { return std::trunc(v) != 0; }
// Gives 0 for a non-finite value or one of 2e9 and more in size, which keeps the cast within int.
// Otherwise it cuts towards zero: 3.9 gives 3 and -3.9 gives -3.
int ToInt(double v) { return std::isfinite(v) && std::abs(v) < 2e9 ? static_cast<int>(std::trunc(v)) : 0; }

// A negative index means the argument names no variable, so it has to be tested before the lookup.
// The helpers below keep the same order.
bool IsStringVariable(const tagMACPARAM& p) { return p.variable >= 0 && MacroVariableAt(p.variable).type == kVarString; }
bool IsStringArray(const tagMACPARAM& p) { return IsStringVariable(p) && MacroVariableAt(p.variable).array; }
bool IsNumericVariable(const tagMACPARAM& p)
{
    return p.variable >= 0 && MacroVariableAt(p.variable).type != kVarString;
}
bool IsText(const tagMACPARAM& p) { return p.kind == kArgQuoted || (p.kind & kVarString); }

std::vector<std::string> StringArray(const tagMACPARAM& p, const char* name)
{
    if (!IsStringArray(p))
        Stop(std::string(name) + " - invalid string array");
    std::vector<std::string> out;
    // An array's elements lie at consecutive variable indexes from p.variable on, and the first
    // one carries the count.
    const int n = MacroVariableAt(p.variable).count;
    for (int i = 0; i < n; ++i)
        out.push_back(MacroVariableAt(p.variable + i).text);
    return out;
}

// Returns the positions of the non-zero elements, not their values: an array holding 0, 5, 0, 1
// gives {1, 3}. Elements are cut to whole numbers first, so 0.5 counts as zero. OpenForm writes a
// list's selection back in the same layout.
std::vector<int> IntegerArray(const tagMACPARAM& p, const char* name)
{
    if (p.variable < 0 || !MacroVariableAt(p.variable).array || MacroVariableAt(p.variable).type == kVarString)
        Stop(std::string(name) + " - invalid integer array");
    std::vector<int> out;
    const int n = MacroVariableAt(p.variable).count;
    for (int i = 0; i < n; ++i)
        if (std::trunc(GetNumericVariable(p.variable + i)) != 0)
            out.push_back(i);
    return out;
}

// Up to 24 parameters of any kind after the given ones, so that a wrong count gets the keyword's
// own message.
tagMACPARAMLIST CountedArgs(std::initializer_list<int> masks)
{
    // Only the leading parameters get a specific mask. The rest accept any value, so surplus
    // arguments are still counted and the caller can compare the returned count with the one it
    // needs.
    tagMACPARAMLIST list = MacroArgs(25, masks);
    for (size_t i = masks.size(); i < kMaxMacroArguments; ++i)
        list.params[i].kind = kArgAnyValue;
    return list;
}

// One control keyword's names and its parameter range (sub-keyword numbering).
struct tagCONTROLKW {
    const char* keyword;
    int kind;
    int low, high;  // parameter counts
    const char* countName;  // before " - invalid parameter list"
    const char* idName;  // "%s - invalid control id variable"
    const char* arrayName;  // "%s - invalid string array" / "integer array"
};

// Each ADD row allows one parameter more than its counterpart without ADD, because the form id
// comes first there. Rows are found by exact keyword, so their order does not matter. A keyword
// added here is registered without further work, but a new kind also needs its cases in
// ControlBody and OpenForm.
constexpr tagCONTROLKW kControls[] = {
    {"EDITCONTROL", kFormEdit, 6, 6, "EditControl", "EditControl", "EditControl"},
    {"MULTILINEEDITCONTROL", kFormMultiLineEdit, 6, 6, "EditControl", "EditControl", "MultiLineEditControl"},
    {"DROPLISTCONTROL", kFormDropList, 7, 7, "DropListControl", "DropListControl", "DropListControl"},
    {"LISTCONTROL", kFormList, 7, 8, "ListControl", "ListControl", "ListControl"},
    {"BUTTONCONTROL", kFormButton, 7, 7, "ButtonControl", "ButtonControl", "ButtonControl"},
    {"FILEBROWSECONTROL", kFormFileBrowser, 12, 13, "FileBrowseControl", "FileBrowseControl", "FileBrowseControl"},
    {"STATICTEXT", kFormStatic, 7, 7, "StaticText", "StaticText", "StaticText"},
    {"CHECKBOXCONTROL", kFormCheckBox, 7, 8, "AddCheckBoxControl", "AddCheckBoxControl", "AddCheckBoxControl"},
    {"RADIOBUTTONCONTROLS", kFormRadio, 8, 10, "RadioButtonControl", "RadioButtonControl", "RadioButtonControl"},
    {"ADDEDITCONTROL", kFormEdit, 7, 7, "AddEditControl", "AddEditControl", "AddEditControl"},
    {"ADDMULTILINEEDITCONTROL", kFormMultiLineEdit, 7, 7, "AddMultiLineEditControl", "AddEditControl",
     "MultiLineEditControl"},
    {"ADDDROPLISTCONTROL", kFormDropList, 8, 8, "AddDropListControl", "AddDropListControl", "AddDropListControl"},
    {"ADDLISTCONTROL", kFormList, 8, 9, "AddListControl", "AddListControl", "AddListControl"},
    {"ADDBUTTONCONTROL", kFormButton, 8, 8, "AddButtonControl", "AddButtonControl", "AddButtonControl"},
    {"ADDFILEBROWSECONTROL", kFormFileBrowser, 13, 14, "AddFileBrowseControl", "AddFileBrowseControl",
     "AddFileBrowseControl"},
    {"ADDSTATICTEXT", kFormStatic, 8, 8, "AddStaticText", "AddStaticText", "AddStaticText"},
    {"ADDCHECKBOXCONTROL", kFormCheckBox, 8, 9, "AddCheckBoxControl", "AddCheckBoxControl", "AddCheckBoxControl"},
    {"ADDRADIOBUTTONCONTROLS", kFormRadio, 9, 11, "AddRadioButtonControl", "AddRadioButtonControl",
     "AddRadioButtonControl"},
};

const tagCONTROLKW& ControlKeyword(const char* keyword)
{
    // Keywords bound to ControlBody are registered from this same table, so a miss means that
    // table and registration no longer agree. Stop does not return, hence no return after the
    // loop.
    for (const tagCONTROLKW& k : kControls)
        if (std::strcmp(k.keyword, keyword) == 0)
            return k;
    Stop("DefineForm - internal error");
}

// Message of a parameter check: the keyword's name and the parameter's number as the line counts.
std::string Must(bool add, const char* addText, const char* subText) { return add ? addText : subText; }

// Runs in three stages: parse with loose masks, check the arguments that this kind of control
// needs, then build the control and store its id. Most checks come before the form is touched, and
// each failure stops the macro with a message worded for the keyword.
bool ControlBody(const tagMACKEYWORD& keyword, std::string_view args)
{
    const tagCONTROLKW& k = ControlKeyword(keyword.keyword);
    const bool add = std::strncmp(keyword.keyword, "ADD", 3) == 0;
    // Shift between the two numberings: an ADD keyword has the form id in front, so each later
    // argument sits one place further on.
    const int o = add ? 1 : 0;
    const bool optional = k.low != k.high;
    // Keywords with a variable count ask for the full list, so that the range check below can give
    // their own message. Those with a fixed count pass that count on and are not checked again
    // here.
    tagMACPARAMLIST list = MacroArgs(optional ? 25 : k.high, {});
    for (int i = 0; i < static_cast<int>(kMaxMacroArguments); ++i)
        list.params[static_cast<size_t>(i)].kind = kArgAnyGiven;
    // The control id may name a variable that does not exist yet.
    list.params[static_cast<size_t>(o)].kind = kVarReal | kVarInteger | kArgExpression | kArgQuoted;
    // The result variables of a file browser are created when missing.
    if (k.kind == kFormFileBrowser) {
        // These two slots are P(12) and P(13) in the numbering used below, shifted by o like the
        // others.
        list.params[static_cast<size_t>(o + 11)].kind = kVarString | kArgQuoted | kArgExpression;
        list.params[static_cast<size_t>(o + 12)].kind = kVarString | kArgQuoted | kArgExpression;
    }
    const int n = ParseMacroArguments(list, args);
    if (optional && (n < k.low || n > k.high))
        Stop(std::string(k.countName) + " - invalid parameter list");
    // Takes the parameter number as a line inside the form block counts it, from 1. P(7) is
    // params[6] for BUTTONCONTROL and params[7] for ADDBUTTONCONTROL, so the code below needs no
    // second set of indexes.
    const auto P = [&](int sub) -> const tagMACPARAM& { return list.params[static_cast<size_t>(sub - 1 + o)]; };

    // The keyword's own checks, numbered as its line counts them.
    switch (k.kind) {
    case kFormEdit:
        if (!IsStringVariable(P(6)))
            Stop(add ? "AddEditControl - parameter 7 must be a string variable"
                     : "EditControl - parameter 6 must be a string variable");
        break;
    case kFormMultiLineEdit:
        if (!IsStringVariable(P(6)))
            Stop(add ? "AddMultiLineEditControl - parameter 7 must be a string variable"
                     : "EditControl - parameter 6 must be a string variable");
        break;
    case kFormDropList:
        // Without ADD the array is not tested here; StringArray stops on a wrong one further down,
        // before the control is added.
        if (add && !IsStringArray(P(6)))
            Stop("AddDropListControl - parameter 7 must be a string array variable");
        if (!IsNumericVariable(P(7)))
            Stop(Must(add, "AddDropListControl - parameter 8 must be a svariable",
                      "DropListControl - parameter 6 must be a variable"));
        break;
    case kFormList:
        // As with the drop list, the line without ADD leaves both of its arrays to StringArray and
        // IntegerArray below.
        if (add && !IsStringArray(P(6)))
            Stop("AddListControl - parameter 7 must be a string array variable");
        if (add && !(P(7).variable >= 0 && MacroVariableAt(P(7).variable).array))
            Stop("AddListControl - parameter 8 must be a svariable");
        break;
    case kFormButton:
        if (!IsNumericVariable(P(7)))
            Stop(add ? "AddButtonControl - parameter 8 must be a variable" : "ButtonControl - parameter 6 must be a variable");
        break;
    case kFormCheckBox:
        // The caption may be a quoted text or a string variable; a number is refused.
        if (!IsText(P(6)))
            Stop(add ? "AddCheckBoxControl - parameter 7 must be a string" : "AddCheckBoxControl - parameter 6 must be a string");
        if (!IsNumericVariable(P(7)))
            Stop(add ? "AddCheckBoxControl - parameter 8 must be a numeric variable"
                     : "AddCheckBoxControl - parameter 7 must be a numeric variable");
        break;
    case kFormRadio: {
        // A fraction is cut before the test, so 1.9 buttons count as 1: enough for the ADD
        // keyword, too few for the line inside a form block. A value that ToInt turns into 0 fails
        // in both.
        const int count = ToInt(P(6).number);
        if (add ? count < 1 : count < 2)
            Stop(add ? "AddRadioButtonControl - button count must be greater than 0"
                     : "RadioButtonControl - button count must be 2 or more");
        // The array may be longer than the button count. The type test has to come first, since
        // only then is there a variable whose count can be read.
        if (!IsStringArray(P(7)) || MacroVariableAt(P(7).variable).count < count)
            Stop(std::string(add ? "AddRadioButtonControl" : "RadioButtonControl") +
                 " - label string array must be at least as large as the number of buttons");
        if (!IsNumericVariable(P(8)))
            Stop(add ? "AddRadioButtonControl - parameter 9 must be a variable"
                     : "RadioButtonControl - parameter 8 must be a variable");
        break;
    }
    case kFormFileBrowser: {
        // The optional last argument changes what P(12) must be. With it, P(12) is an array for
        // the file names and P(13) takes the folder; without it, P(12) is a string variable.
        // ADDFILEBROWSECONTROL with 14 arguments gives 14 - 1 = 13, so it has a folder variable.
        const bool withFolder = n - o == 13;
        const std::string name = add ? "AddFileBrowseControl" : "FileBrowseControl";
        // Turns the block numbering back into the position the macro's writer sees: 12 is reported
        // as 13 for the ADD keyword.
        const auto num = [&](int sub) { return std::to_string(sub + o); };
        if (withFolder) {
            if (!IsStringArray(P(12)))
                Stop(name + " - parameter " + num(12) + " must be a string array variable");
            if (!IsStringVariable(P(13)))
                Stop(name + " - parameter " + num(13) + " must be a string variable");
        } else if (!IsStringVariable(P(12))) {
            Stop(name + " - parameter " + num(12) + " must be a string variable");
        }
        break;
    }
    default:
        break;
    }

    const tagMACPARAM& idParam = P(1);
    // The slot's mask also lets expressions and quoted texts through the parser, so an argument
    // that names no variable is turned away here.
    if (idParam.variable < 0)
        Stop(std::string(k.idName) + " - invalid control id variable");
    // The closing -1 stands for "no value variable". Static text leaves it so; the other kinds set
    // place.variable in their case below.
    tagFORMPLACE place{P(2).number, P(3).number, P(4).number, P(5).number, -1};

    CMacroForm* form = nullptr;
    if (add) {
        form = FindMacroForm(ToInt(list.params[0].number));
    } else {
        // A line inside the block carries no form id and belongs to the form that DEFINEFORM
        // created last.
        form = GetLastMacroForm();
        if (!form)
            Stop("DefineForm - internal error");
    }
    int id = 0;
    switch (k.kind) {
    case kFormEdit:
        place.variable = P(6).variable;
        id = AddFormEdit(form, place, P(6).value);
        break;
    case kFormMultiLineEdit: {
        auto lines = StringArray(P(6), k.arrayName);
        place.variable = P(6).variable;
        id = AddFormMultiLineEdit(form, place, std::move(lines));
        break;
    }
    case kFormDropList: {
        auto items = StringArray(P(6), k.arrayName);
        place.variable = P(7).variable;
        // The variable counts entries from 1 and the control from 0: a 3 preselects index 2, and a
        // 0 becomes -1, no entry. OpenForm adds the 1 again.
        id = AddFormDropList(form, place, std::move(items), ToInt(P(7).number) - 1);
        break;
    }
    case kFormList: {
        auto items = StringArray(P(6), k.arrayName);
        // The same array supplies the initial selection here and receives the final one in
        // OpenForm, so place.variable is bound to its first element.
        auto picked = IntegerArray(P(7), k.arrayName);
        place.variable = P(7).variable;
        const bool single = n - o >= 8 && P(8).number != 0;
        id = AddFormList(form, place, std::move(items), std::move(picked), single);
        break;
    }
    case kFormButton:
        place.variable = P(7).variable;
        id = AddFormButton(form, place, P(6).value);
        break;
    case kFormStatic:
        id = AddFormStaticText(form, place, P(6).value, Truth(P(7).number));
        break;
    case kFormCheckBox:
        place.variable = P(7).variable;
        // The count is tested first, so the optional argument is read only when it was given. The
        // radio buttons below do the same for their two flags.
        id = AddFormCheckBox(form, place, P(6).value, n - o >= 8 && Truth(P(8).number));
        break;
    case kFormRadio: {
        auto labels = StringArray(P(7), k.arrayName);
        place.variable = P(8).variable;
        id = AddFormRadioButtons(form, place, ToInt(P(6).number), std::move(labels), n - o >= 9 && Truth(P(9).number),
                                 n - o >= 10 && Truth(P(10).number), k.countName);
        break;
    }
    case kFormFileBrowser: {
        tagFORMBROWSE b;
        b.title = P(6).value;
        std::error_code ec;
        std::string folder = P(7).value;
        if (!folder.empty()) {
            // The error code form does not throw for a path that cannot be resolved; the folder
            // then stays as written. An empty folder skips this step and stays empty.
            const auto absolute = std::filesystem::absolute(folder, ec);
            if (!ec)
                folder = absolute.string();
        }
        // Measured after the path has been made absolute, so a short relative path can still be
        // too long when the current directory is deep.
        if (folder.size() > kMaxFormPath)
            Stop(std::string(k.countName) + " - initial path longer than 260 characters");
        b.folder = folder;
        b.fileName = P(8).value;
        b.defaultExtension = P(9).value;
        // The filter may come as one text or as an array whose entries are joined with a bar
        // between them: "A" and "B" become "A|B".
        if (IsStringArray(P(10))) {
            const auto entries = StringArray(P(10), k.arrayName);
            for (size_t i = 0; i < entries.size(); ++i)
                b.filter += (i ? "|" : "") + entries[i];
        } else {
            b.filter = P(10).value;
        }
        b.flags = ToInt(P(11).number);
        place.variable = P(12).variable;
        // Uses the same count as withFolder above, so the folder variable is bound only when P(13)
        // has passed its check.
        b.folderVariable = n - o >= 13 ? P(13).variable : -1;
        id = AddFormFileBrowser(form, place, b);
        break;
    }
    default:
        break;
    }
    // Comes last, so a macro stopped by one of the checks above does not get an id for a control
    // that was not added.
    SetRealVariable(idParam.variable, id);
    return true;
}

CMacroForm& DefiningForm()
{
    // Relies on DEFINEFORM having run before the lines of its block. Creating another form changes
    // what this returns, so the reference should not be held across keywords.
    CMacroForm* f = GetLastMacroForm();
    if (!f)
        Stop("DefineForm - internal error");
    return *f;
}

bool DefineForm(const tagMACKEYWORD&, std::string_view)
{
    CreateMacroForm();
    return true;
}

bool FormId(const tagMACKEYWORD&, std::string_view args)
{
    // The mask is wider than what is accepted: the test of the variable index below refuses
    // anything that names none, with the keyword's own message.
    tagMACPARAMLIST list = CountedArgs({kVarReal | kVarInteger | kArgExpression | kArgQuoted});
    if (ParseMacroArguments(list, args) != 1)
        Stop("DefineForm - FormId has an invalid parameter list");
    if (list.params[0].variable < 0)
        Stop("DefineForm - FormId parameter must be a variable");
    SetRealVariable(list.params[0].variable, DefiningForm().id);
    return true;
}

// TITLE, MARGIN, WIDTH and HEIGHT: one value each.
bool FormProperty(const tagMACKEYWORD& keyword, std::string_view args)
{
    const bool title = std::strcmp(keyword.keyword, "TITLE") == 0;
    tagMACPARAMLIST list = CountedArgs({title ? kArgText : kArgNumber});
    if (ParseMacroArguments(list, args) != 1) {
        // The message shows the keyword with only its first letter large, so MARGIN becomes
        // Margin. The cast to unsigned char is needed because tolower is undefined for negative
        // char values.
        std::string name = keyword.keyword;
        for (size_t i = 1; i < name.size(); ++i)
            name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
        Stop("DefineForm - " + name + " has an invalid parameter list");
    }
    CMacroForm& f = DefiningForm();
    const tagMACPARAM& p = list.params[0];
    if (title)
        f.title = p.value;
    else if (std::strcmp(keyword.keyword, "MARGIN") == 0)
        f.SetMargin(p.number);
    else if (std::strcmp(keyword.keyword, "WIDTH") == 0)
        f.width = FormUnitsToPixelsX(p.number);
    else
        f.height = FormUnitsToPixelsY(p.number);
    return true;
}

bool DeleteControl(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = CountedArgs({kArgNumber, kArgNumber});
    if (ParseMacroArguments(list, args) != 2)
        Stop("DeleteControl - invalid parameter list");
    // An id that matches no form is passed over without an error.
    if (CMacroForm* f = FindMacroForm(ToInt(list.params[0].number)))
        f->DeleteControl(ToInt(list.params[1].number));
    return true;
}

bool HideControl(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = CountedArgs({kArgNumber, kArgNumber, kArgNumber});
    if (ParseMacroArguments(list, args) != 3)
        Stop("HideControl - invalid parameter list");
    // Unlike DeleteControl, this does not look up the form itself but hands both ids on. Any third
    // value that is not zero after cutting the fraction counts as true.
    HideFormControl(ToInt(list.params[0].number), ToInt(list.params[1].number), Truth(list.params[2].number));
    return true;
}

// The control's value variable as it may still be written; stops when its run has dropped it.
int Writable(const tagFORMVARIABLE& v, const char* message)
{
    const int i = BoundFormVariable(v);
    if (i < 0)
        Stop(message);
    return i;
}

// The elements of an array from its first index on, as many as it has (1 for a plain variable).
int ElementCount(int index) { return MacroVariableAt(index).array ? MacroVariableAt(index).count : 1; }

// Shows the form, then walks its controls and writes each one's state to its bound variable.
// Writing goes control by control, so when one of them stops the macro, the values of those before
// it have already been stored.
bool OpenForm(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = CountedArgs({kArgNumber});
    if (ParseMacroArguments(list, args) != 1)
        Stop("OpenForm - invalid parameter list");
    const int formId = ToInt(list.params[0].number);
    // A run that returns false leaves the controls' variables as they were and reports 0 in the
    // macro status.
    if (!RunMacroForm(formId)) {
        SetMacroStatus(0);
        return true;
    }
    CMacroForm* form = FindMacroForm(formId);
    for (auto& cp : form->controls) {
        const CFormControl& c = *cp;
        switch (c.kind) {
        case kFormEdit:
            SetStringVariable(Writable(c.value, "OpenForm - edit control references invalid variable"), c.text);
            break;
        case kFormMultiLineEdit: {
            const int v = Writable(c.value, "OpenForm - multi-line edit control references invalid variable");
            const CMacroVariable& a = MacroVariableAt(v);
            // The variable was an array when the control was added, but it is tested again because
            // the write below goes through v + i and must stay inside that array.
            if (a.type != kVarString || !a.array)
                Stop("OpenForm - multi-line edit control - invalid string array");
            if (static_cast<size_t>(a.count) < c.lines.size())
                Stop("OpenForm - multi-line edit control - string array too small for number of strings");
            const int count = a.count;
            // Goes over the whole array, not just the lines entered, so old text does not survive:
            // with 5 elements and 2 lines, the last 3 become empty.
            for (int i = 0; i < count; ++i)
                SetStringVariable(v + i, static_cast<size_t>(i) < c.lines.size() ? c.lines[static_cast<size_t>(i)] : "");
            break;
        }
        case kFormDropList:
            // Back to counting from 1; a selection of -1 is stored as 0, no entry.
            SetRealVariable(Writable(c.value, "OpenForm - drop list control references invalid variable"),
                            c.selected + 1);
            break;
        case kFormList: {
            const int v = Writable(c.value, "OpenForm - list control references invalid variable");
            const int count = ElementCount(v);
            // All elements are cleared before the chosen ones are set, so an entry the user
            // deselected does not keep its old 1. Positions 1 and 3 in an array of four give 0, 1,
            // 0, 1.
            for (int i = 0; i < count; ++i)
                SetRealVariable(v + i, 0);
            // A position past the array's end has no element of its own: it is left out.
            for (int p : c.selectedPositions)
                if (p >= 0 && p < count)
                    SetRealVariable(v + p, 1);
            break;
        }
        case kFormButton:
            SetRealVariable(Writable(c.value, "OpenForm - button control references invalid variable"),
                            c.pressed ? 1 : 0);
            break;
        case kFormFileBrowser: {
            const int v = Writable(c.value, "OpenForm - file control references invalid variable for file name");
            // With this flag the result is split in two, the folder in one variable and the bare
            // list of names in the array. Without it, a single text goes to the one variable.
            if (c.dialogFlags & kFormBrowseMultiple) {
                const int folderVar = Writable(c.folderVariable,
                                               "OpenForm - file control references invalid variable for file folder");
                SetStringVariable(folderVar, c.folder);
                if (MacroVariableAt(v).array) {
                    const int count = MacroVariableAt(v).count;
                    // Elements beyond the number of chosen files are emptied, as with the
                    // multi-line edit control.
                    for (int i = 0; i < count; ++i)
                        SetStringVariable(v + i, static_cast<size_t>(i) < c.fileNames.size()
                                                     ? c.fileNames[static_cast<size_t>(i)]
                                                     : "");
                }
            } else {
                SetStringVariable(v, c.ResultText());
            }
            break;
        }
        // Has no value to hand back, but needs its own case so that it does not fall into the
        // error below.
        case kFormStatic:
            break;
        case kFormCheckBox:
            SetRealVariable(
                Writable(c.value, "OpenForm - check box control references invalid variable for file name"),
                c.checked ? 1 : 0);
            break;
        case kFormRadio:
            // Stored counting from 1, like the drop list, so the first button gives 1.
            SetRealVariable(
                Writable(c.value, "OpenForm - radio button control references invalid variable for file name"),
                c.selected + 1);
            break;
        default:
            Stop("OpenForm - internal error");
        }
    }
    return true;
}

}  // namespace
}  // namespace formbodies

void RegisterFormBodies()
{
    namespace fb = formbodies;
    AddMacroBody("DEFINEFORM", fb::DefineForm);
    AddBlockBody(fb::kDefineFormBlock, "FORMID", fb::FormId);
    // The four share one body, which tells them apart by the keyword it is called with.
    for (const char* p : {"TITLE", "MARGIN", "WIDTH", "HEIGHT"})
        AddBlockBody(fb::kDefineFormBlock, p, fb::FormProperty);
    for (const fb::tagCONTROLKW& k : fb::kControls) {
        // ControlBody tests the same prefix to decide whether a form id comes first, so a block
        // line whose keyword began with ADD would have its arguments read one place off.
        if (std::strncmp(k.keyword, "ADD", 3) == 0)
            AddMacroBody(k.keyword, fb::ControlBody);
        else
            AddBlockBody(fb::kDefineFormBlock, k.keyword, fb::ControlBody);
    }
    AddMacroBody("DELETECONTROL", fb::DeleteControl);
    AddMacroBody("HIDECONTROL", fb::HideControl);
    AddMacroBody("OPENFORM", fb::OpenForm);
}
