// "Select Custom Aperture": the custom definitions of one aperture list with their sizes, of which
// the caller's operation takes the chosen ones (in list order) or, in rename mode, every row's
// name as edited. The window shows it through a view; without one the picker answers Cancel.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CAperture;
class CApertureList;

struct tagCUSTOMAPROW {
    int definition = -1;  // index in the list's custom definitions
    std::string name;
    std::string width, height;  // in display units, "%.5lf"
};

class COpenCustomApDialog {
public:
    enum Filter { kAll = 0, kUsedOnly = 1, kUnusedOnly = 2 };

    // list null: the design's aperture list. The verb names the operation ("rename" and
    // "Convert", in any case, choose those modes).
    COpenCustomApDialog(CApertureList* list, std::string_view verb, bool several, bool allSelected, int filter);
    ~COpenCustomApDialog();

    const std::string& Title() const { return m_title; }
    static const std::vector<std::string>& Columns();
    bool RenameMode() const { return m_rename; }
    bool ConvertMode() const { return m_convert; }
    bool Several() const { return m_several; }
    CApertureList& List() const { return *m_list; }
    const std::vector<tagCUSTOMAPROW>& Rows() const { return m_rows; }

    // Selection as the list gives it; a single-selection list keeps one row at most.
    bool IsSelected(int row) const;
    void SetSelected(int row, bool on);
    int FocusRow() const { return m_focus; }
    void SetFocusRow(int row);
    // The definition the preview shows: the focused row when selected, else the first selected
    // row's; -1 draws nothing.
    int PreviewDefinition() const;
    // That definition as a custom aperture of the listed list (null without one).
    std::unique_ptr<CAperture> MakePreviewAperture() const;

    // True when a double click ends the dialog as OK; in rename mode it starts an edit instead.
    bool DoubleClickCloses() const { return !m_rename; }
    // The end of an in-place edit: nothing when it was cancelled; false when the name is refused
    // (the row keeps its text).
    bool EndEdit(int row, const std::optional<std::string>& text);

    // Convert mode's tolerance, in percent.
    const std::string& ToleranceText() const { return m_tolerance; }
    void SetToleranceText(std::string text) { m_tolerance = std::move(text); }

    // False keeps the dialog open (an invalid tolerance, after the warning).
    bool Ok();
    // The next chosen definition, -1 when none is left.
    int NextSelected();
    // Rename mode: the next row's name and definition; no name and -1 at the end.
    int NextRenamed(std::string& name);

    // Runs the dialog through the installed view: true on OK.
    bool DoModal();

private:
    CApertureList* m_list = nullptr;
    std::string m_title;
    bool m_rename = false;
    bool m_convert = false;
    bool m_several = false;
    std::vector<tagCUSTOMAPROW> m_rows;
    std::vector<bool> m_selected;
    int m_focus = -1;
    std::string m_tolerance;
    std::vector<int> m_results;
    std::vector<std::string> m_names;
    size_t m_read = 0;
};

// The picker run once: the chosen definitions in list order; nothing when cancelled.
std::optional<std::vector<int>> PickCustomAps(CApertureList& list, std::string_view verb, bool several,
                                              bool allSelected, int filter);

// The modal window of the picker.
class ICustomApPickerView {
public:
    virtual ~ICustomApPickerView();
    // True when the window ended with OK (the model's Ok having accepted).
    virtual bool Run(COpenCustomApDialog& dialog) = 0;
};
// Null uninstalls.
void SetCustomApPickerView(ICustomApPickerView* view);
