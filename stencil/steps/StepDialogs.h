// The step dialogs as models a view drives: the thickness table over a working copy of a list,
// the step area definition, the corner radius prompt and the step outline settings. Each writes
// into its target only when its OK succeeds; warnings go through the UI port.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "layers/StencilSteps.h"
#include "stencil/steps/StepMarks.h"

class CLayerTable;

// "Stencil Step Thickness Setup": rows of the working copy, one editor at a time.
class CStepThicknessTable {
public:
    enum Column { Thickness = 0, ColourFrom = 1, TopColour = 2, BottomColour = 3, ShapeSetColumn = 4 };

    CStepThicknessTable(CLayerTable& design, std::vector<CST_Data>& target);

    const std::vector<CST_Data>& Working() const { return m_working; }
    // The five column texts of a row (the colour cells are painted, their texts empty).
    std::array<std::string, 5> RowTexts(int row) const;

    // Right click "Add": a default record appended, its thickness editor open.
    void Add();
    // Right click "Delete"; a used record asks first. False when it stayed.
    bool Delete(int row);
    // "Load": a file through the file dialog appended to the working copy.
    bool Load();
    bool Save() const;

    // The thickness editor on a row, holding the row's text; SetEditorText is the typing.
    void EditThickness(int row);
    void SetEditorText(std::string text) { m_editorText = std::move(text); }
    int EditedRow() const { return m_editedRow; }
    // Takes the open editor's value; a thickness not above 0 is refused with its warning.
    void CommitEditor();
    // "User" (true) or "Layer".
    void SetColourSource(int row, bool own);

    // OK: true when the dialog closes and the target holds the working copy.
    bool Ok();
    // Cancel: true when the dialog closes (an open editor only closes itself).
    bool Cancel();

private:
    CLayerTable& m_design;
    std::vector<CST_Data>& m_target;
    std::vector<CST_Data> m_working;
    int m_editedRow = -1;
    std::string m_editorText;
};

// "Step Area Definition": lengths as text in the display units.
class CStepAreaDefinitionDialog {
public:
    explicit CStepAreaDefinitionDialog(CStepAreaSettings& settings);
    std::string selectedX, selectedY, unselectedX, unselectedY, radius;
    bool useRadius = true;
    // Checks and stores; false (after its warning) keeps the dialog open and stores nothing.
    bool Ok();

private:
    CStepAreaSettings& m_settings;
};

// "Step Area Corner Radius": a radius up to a maximum.
class CStepCornerRadiusDialog {
public:
    // current -1: the edit starts with the maximum.
    CStepCornerRadiusDialog(int maximum, int current, std::string prompt);
    std::string prompt;
    std::string text;
    bool Ok();
    int Radius() const { return m_radius; }

private:
    int m_maximum;
    int m_radius = -1;
};

// The radius prompt through the UI port's text prompt until its OK succeeds; false on Cancel.
bool RunStepCornerRadiusPrompt(CStepCornerRadiusDialog& dialog);

// "Step Outlines": three rows of check box, size and offset.
class CStepOutlineDialog {
public:
    explicit CStepOutlineDialog(CStepOutlineSettings& settings);
    struct Row {
        bool on = false;
        std::string size, offset;
    };
    std::array<Row, 3> rows;
    void Ok();

private:
    CStepOutlineSettings& m_settings;
};
