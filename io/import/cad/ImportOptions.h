#pragma once
// The options dialog of the CAD database imports ("Import PADS ASCII" and its kin): whether the
// imported nets become external nets, and then whether a netlist is generated from the artwork and
// compared. The model holds what the controls show and writes the choices back on OK; the window
// only shows it.
#include <string>

class CImportEdaDialogModel {
public:
    static constexpr int kResource = 524;
    static constexpr const char* kAssignText = "Assign Net Data to External Net Layer";
    static constexpr const char* kAssignPhyNetText = "Assign PhyNet Data to External Net Layer";
    static constexpr const char* kGenerateText = "Generate new Netlist from Artwork";
    static constexpr const char* kCompareText = "Run Netlist Compare";
    static constexpr const char* kShiftText = "Display this dialog only if shift key is pressed.";

    // The dialog of resource 524: the section is the caption without "Import ", "PADS ASCII"
    // without a caption; a caption naming 2581 forces the assign option on.
    explicit CImportEdaDialogModel(const std::string& caption = std::string());
    // The dialogs built on it (ODB++(X)): their own resource, settings of section "ODB++".
    CImportEdaDialogModel(int resource, const std::string& caption);
    virtual ~CImportEdaDialogModel();

    const std::string& Title() const { return m_title; }
    const std::string& Section() const { return m_section; }
    int Resource() const { return m_resource; }
    bool Ipc2581Mode() const { return m_ipc2581; }

    bool Assign() const { return m_assign; }
    bool Generate() const { return m_generate; }
    bool Compare() const { return m_compare; }
    bool ShiftOnly() const { return m_shiftOnly; }
    // Clearing assign clears generate (compare keeps its value; its box is disabled).
    virtual void SetAssign(bool on);
    void SetGenerate(bool on) { m_generate = on; }
    void SetCompare(bool on) { m_compare = on; }
    void SetShiftOnly(bool on) { m_shiftOnly = on; }

    const char* AssignText() const { return m_ipc2581 ? kAssignPhyNetText : kAssignText; }
    virtual bool AssignEnabled() const { return !m_ipc2581; }
    virtual bool GenerateEnabled() const { return m_assign; }
    virtual bool CompareEnabled() const { return m_assign; }

    // OK: the four values into the section.
    virtual void Ok();

protected:
    void Load();
    std::string m_title;
    std::string m_section;
    int m_resource;
    bool m_ipc2581 = false;
    bool m_assign = false, m_generate = false, m_compare = false, m_shiftOnly = false;
};

// "Import ODB++(X)": the input file and whether EDA data is read; graphics only greys the three
// net options and turns them off.
class CImportODBXDialogModel : public CImportEdaDialogModel {
public:
    static constexpr int kResource = 531;
    static constexpr const char* kYesText = "Yes";
    static constexpr const char* kGraphicsOnlyText = "No  (Graphics Only)";
    static constexpr const char* kGroupText = "Import EDA Data";
    static constexpr const char* kInputFileText = "Input File:";
    static constexpr const char* kBrowseText = "...";
    static constexpr const char* kBrowseTitle = "Import ODB++(X)";
    static constexpr const char* kBrowseFilter = "ODB++(X) Files (*.xml)|*.xml";

    CImportODBXDialogModel();

    std::string inputFile;
    // Where the browse button's file dialog starts: the input file's folder, else the "Import
    // ODBX" folder, else the current folder.
    std::string BrowseFolder() const;
    // The browse button: the chosen file becomes the input file; false when cancelled.
    bool Browse();
    bool GraphicsOnly() const { return m_graphicsOnly; }
    void SetGraphicsOnly(bool on);
    void SetAssign(bool on) override;
    bool AssignEnabled() const override { return !m_graphicsOnly; }
    bool GenerateEnabled() const override { return !m_graphicsOnly && m_assign; }
    bool CompareEnabled() const override { return !m_graphicsOnly && m_assign; }
    // OK: "Import Graphics Only", the input file as the import path, then the four values.
    void Ok() override;

private:
    bool m_graphicsOnly = false;
};

// "Import ODB++": where the nets come from (the CADnet netlist, the EDA data, or none: graphics
// only). CADnet forces assign on; graphics only turns the three net options off. Assign is offered
// only for the EDA data.
class CImportODBDialogModel : public CImportEdaDialogModel {
public:
    static constexpr int kResource = 525;
    enum Option : int { Cadnet = 0, EdaData = 1, GraphicsOnly = 2 };
    static constexpr const char* kGroupText = "Netlist Import Options";
    static constexpr const char* kCadnetText = "CADnet Netlist";
    static constexpr const char* kEdaDataText = "EDA Data";
    static constexpr const char* kGraphicsOnlyText = "Graphics Only";

    CImportODBDialogModel();

    int GetOption() const { return m_option; }
    // A radio button: the option, then its rule over the check boxes.
    void SetOption(int option);
    void SetAssign(bool on) override;
    bool AssignEnabled() const override { return m_option == EdaData; }
    // OK: "Netlist Import Options", then the four values.
    void Ok() override;

private:
    void ApplyOptionRule();
    int m_option = EdaData;
};

// The file the next ODB++(X) import reads (at most 260 characters are kept).
std::string& OdbxImportPath();
