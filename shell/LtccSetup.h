// "MCM / LTCC Setup": the design's MCM/LTCC stack-up as rows, top first. The dialog proposes one
// from the layer table, lets each row take another layer of its kind, and OK stores the rows as
// the set "MCM/LTCC_Stackup".
#pragma once

#include <string>
#include <vector>

class CLayerTable;

class CLtccSetupModel {
public:
    explicit CLtccSetupModel(CLayerTable& design);

    // The stored stack-up when valid, else the table's proposal (with the warning when a stored
    // one is not valid).
    void Open();

    const std::vector<int>& Rows() const { return m_rows; }
    // "L%d:%s" of a row, of a layer.
    std::string RowText(int row) const;
    std::string LayerText(int layer) const;
    int LayerType(int layer) const;
    // The layer type (0-19) of the row's icon.
    int RowType(int row) const;
    // What the row's pick list offers: layers of the row's kind (copper, or NC and insulator)
    // that no other row holds, the row's own first choice being its layer.
    std::vector<int> Choices(int row) const;
    // False when the layer is not among the row's choices.
    bool Replace(int row, int layer);

    // "Clear" or "Reset".
    const char* ClearText() const { return m_cleared ? "Reset" : "Clear"; }
    // "Clear" empties the rows, "Reset" appends a fresh proposal.
    void ClearOrReset();

    // False with the warning while the rows are no valid stack-up (the dialog stays open); else
    // the design's MCM/LTCC sets are replaced by the rows (none when there are none).
    bool Ok();

private:
    CLayerTable& m_design;
    std::vector<int> m_rows;
    bool m_cleared = false;
};

extern const char* const kLtccStackupName;
extern const char* const kLtccInvalidOnOkWarning;

// Command "SetupMCMLTCC" (2245): refused with the note while a blind/buried via set is valid; else
// the opened dialog through the window (Cancel without one), whose OK runs the model's Ok. True
// when OK went through.
bool OpenLTCCSetup(CLayerTable& design);
