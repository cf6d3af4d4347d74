#pragma once
// Forms that a macro builds out of simple controls, shows modally and reads back into its
// variables. The model is toolkit-free: the dialog that shows a form sits above, behind the form
// port, and lays the form out with LayOutMacroForm.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum MacroFormKind : int {
    kFormEdit = 0,
    kFormMultiLineEdit = 1,
    kFormDropList = 2,
    kFormList = 3,
    kFormButton = 4,
    kFormStatic = 5,
    kFormFileBrowser = 6,
    kFormCheckBox = 7,
    kFormRadio = 8,
};
constexpr int kFormKindCount = 9;
// Window ids of a kind start at its first id; a form holds at most this many of each kind.
constexpr int kFormIdsPerKind = 1000;
int FirstFormWindowId(int kind);
// The file dialog's flags as the file-browser keywords give them.
constexpr int kFormBrowseMultiple = 2;
constexpr int kFormBrowseFolder = 0x100;
// Show commands.
constexpr int kFormShown = 5;
constexpr int kFormHidden = 0;

struct tagFORMRECT {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const tagFORMRECT&) const = default;
};

// A macro variable as a control holds it: its index, and the level (run or called macro) whose
// variable it is; level 0 for a global, which outlives the runs.
struct tagFORMVARIABLE {
    int index = -1;
    std::uint64_t level = 0;
};
// Binds a variable index of the running level (or a global).
tagFORMVARIABLE BindFormVariable(int index);
// The index when the variable still belongs to the running level (or is a global still in the
// table); -1 when its run has ended or it was never set.
int BoundFormVariable(const tagFORMVARIABLE& v);

struct CFormControl {
    int kind = kFormEdit;
    int id = -1;  // first window id; -1 until added to a form
    int show = kFormShown;
    tagFORMVARIABLE value;
    tagFORMRECT rect;

    std::string text;  // edit text, button, check box or static label
    std::vector<std::string> lines;  // multi-line lines; drop list, list and radio items
    int selected = -1;  // drop list item, radio button (0-based)
    std::vector<int> selectedPositions;  // list
    bool singleSelection = false;
    bool textLeft = false;
    bool checked = false;
    bool horizontal = false;
    int buttonCount = 0;
    std::vector<tagFORMRECT> buttonRects;
    bool pressed = false;
    bool isDefault = false;
    bool rightAligned = false;
    // File browser.
    tagFORMRECT browseRect;
    tagFORMVARIABLE folderVariable;
    int dialogFlags = 0;
    std::string dialogTitle, defaultExtension, filter, folder;
    std::vector<std::string> fileNames;

    int IdCount() const { return kind == kFormFileBrowser ? 2 : kind == kFormRadio ? buttonCount : 1; }
    // The path field's text and what the result variable receives.
    std::string DisplayText() const;
    std::string ResultText() const;
    // The windows' rectangles in id order (the browse button after its field, one per radio).
    std::vector<tagFORMRECT> WindowRects() const;
};

struct CMacroForm {
    int id = 0;
    std::array<int, kFormKindCount> nextId{};
    std::vector<std::unique_ptr<CFormControl>> controls;
    std::string title;
    int marginX = -1, marginY = -1;
    int width = -1, height = -1;

    // Gives the control the next id of its kind and appends it; 0 (nothing added, a macro error
    // raised while a macro runs) when the kind's ids would run past its range.
    int AddControl(std::unique_ptr<CFormControl> control);
    CFormControl* FindControl(int controlId);
    bool DeleteControl(int controlId);
    void SetMargin(double units);
};

int CreateMacroForm();
CMacroForm* FindMacroForm(int id);
CMacroForm* GetLastMacroForm();
bool HideFormControl(int formId, int controlId, bool hide);

// Form units to pixels: 0.8 of the screen's logical pixels per inch, rounded half away from zero.
int FormUnitsToPixelsX(double v);
int FormUnitsToPixelsY(double v);
// The screen's logical pixels per inch (96 until the program tells); read once per session.
void SetMacroFormScreenDpi(double x, double y);

// The add operations; each returns the control id, 0 when nothing was added.
struct tagFORMPLACE {
    double x = 0, y = 0, w = 0, h = 0;
    int variable = -1;
};
int AddFormEdit(CMacroForm* f, const tagFORMPLACE& p, std::string text);
int AddFormMultiLineEdit(CMacroForm* f, const tagFORMPLACE& p, std::vector<std::string> lines);
int AddFormDropList(CMacroForm* f, const tagFORMPLACE& p, std::vector<std::string> items, int selected);
int AddFormList(CMacroForm* f, const tagFORMPLACE& p, std::vector<std::string> items, std::vector<int> selected,
                bool single);
int AddFormCheckBox(CMacroForm* f, const tagFORMPLACE& p, std::string label, bool textLeft);
// A group whose buttons would be no wider than nothing is refused ("name" begins the message).
int AddFormRadioButtons(CMacroForm* f, const tagFORMPLACE& p, int count, std::vector<std::string> labels,
                        bool textLeft, bool horizontal, std::string_view name = "RadioButtonControl");
int AddFormButton(CMacroForm* f, const tagFORMPLACE& p, std::string label);
int AddFormStaticText(CMacroForm* f, const tagFORMPLACE& p, std::string text, bool rightAligned);
struct tagFORMBROWSE {
    int folderVariable = -1;
    std::string title, folder, fileName, defaultExtension, filter;
    int flags = 0;
};
int AddFormFileBrowser(CMacroForm* f, const tagFORMPLACE& p, const tagFORMBROWSE& b);

// Radio buttons' rectangles inside the group's rectangle; empty when the step is not positive.
std::vector<tagFORMRECT> RadioButtonRects(const tagFORMRECT& group, int count, bool horizontal);

// What a window holds, read into its control as the dialog reads back on OK: an edit's text, a
// multi-line edit's text (split at CR LF, empty lines dropped), a drop list's or radio group's
// 0-based choice, a list's positions ("1,3"), a check box's "1" or "0".
void ReadBackFormText(CFormControl& c, std::string_view text);

// The dialog's layout: where each window of each control goes (client coordinates) and the
// dialog's outer size. frameWidth and frameHeight are the outer size less the client size.
struct tagFORMLAYOUT {
    bool margins = false;
    int outerWidth = -1, outerHeight = -1;
    std::vector<std::vector<tagFORMRECT>> windows;  // per control, in id order
};
tagFORMLAYOUT LayOutMacroForm(const CMacroForm& form, int frameWidth, int frameHeight);

// Shows a form modally. The port reads the windows back into the controls on OK and sets the
// pressed flag of the button that closed it; it returns false for Cancel.
class IMacroFormPort {
public:
    virtual ~IMacroFormPort();
    virtual bool ShowForm(CMacroForm& form) = 0;
};
void InstallMacroFormPort(IMacroFormPort* port);

// Headless showing: scripted answers in order, each OK with texts by control id (as
// ReadBackFormText reads them; a file browser's "; "-separated names, or its folder in folder
// mode) and the button clicked (0: Enter), or Cancel; without an answer a form is cancelled.
struct tagFORMANSWER {
    bool ok = true;
    std::vector<std::pair<int, std::string>> texts;
    int clicked = 0;
};
void ScriptMacroFormAnswer(tagFORMANSWER answer);
// The forms shown so far this session (their ids), scripted or not.
const std::vector<int>& ShownMacroForms();

// Shows the form: false when there is none of that id or it was cancelled. Before showing, the
// first button becomes the default and the radio groups take their choice from their variables;
// after OK with no button clicked the default button counts as pressed.
bool RunMacroForm(int formId);
