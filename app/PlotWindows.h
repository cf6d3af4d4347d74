// The windows of "Export HPGL", "Export PostScript" and "HPGL Pen Setup" over their models
// (io/export/plot/PlotDialogs.h).
#pragma once

#include <QDialog>

#include <functional>

class CHpglPenSetupModel;
class CLayerTable;
class CPlotDialogModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

// The fields both plot dialogs share: output file, scale, media size and offset.
class CPlotWindowBase : public QDialog {
public:
    QLineEdit& File() { return *m_file; }
    QLineEdit& Scale() { return *m_scale; }
    QLineEdit& MediaX() { return *m_mediaX; }
    QLineEdit& MediaY() { return *m_mediaY; }
    QLineEdit& OffsetX() { return *m_offsetX; }
    QLineEdit& OffsetY() { return *m_offsetY; }
    QCheckBox& Rotate() { return *m_rotate; }
    QCheckBox& PadsOnly() { return *m_padsOnly; }
    QCheckBox& Batch() { return *m_batch; }
    QCheckBox& AddBorder() { return *m_border; }
    // OK: the controls into the model, whose checks decide whether the window closes.
    void Confirm();

protected:
    CPlotWindowBase(CPlotDialogModel& model, const char* title, const char* browseTitle, bool postScript,
                    QWidget* parent);
    // The fields of the common part into the working copy; the derived window reads the rest.
    void ReadCommon();
    virtual void Read() = 0;
    // A length edit rewritten rounded when it loses the focus.
    QLineEdit* LengthEdit(const QString& text);

    CPlotDialogModel& m_model;
    QLineEdit* m_file = nullptr;
    QLineEdit* m_scale = nullptr;
    QLineEdit* m_mediaX = nullptr;
    QLineEdit* m_mediaY = nullptr;
    QLineEdit* m_offsetX = nullptr;
    QLineEdit* m_offsetY = nullptr;
    QCheckBox* m_rotate = nullptr;
    QCheckBox* m_padsOnly = nullptr;
    QCheckBox* m_batch = nullptr;
    QCheckBox* m_border = nullptr;
};

class CExportHpglWindow final : public CPlotWindowBase {
public:
    // The design lists the layers of "Setup Pens...".
    CExportHpglWindow(CPlotDialogModel& model, CLayerTable* design, QWidget* parent);
    QRadioButton& LargeMedia() { return *m_large; }
    QRadioButton& ModeButton(int mode) { return *m_modes[mode < 0 || mode > 2 ? 0 : mode]; }
    QCheckBox& Interactive() { return *m_interactive; }
    QLineEdit& BorderPen() { return *m_borderPen; }
    // "Setup Pens...": the pen dialog over the working copy; the hook runs it (tests answer it).
    void SetupPens();
    std::function<bool(CHpglPenSetupModel&)> runPenSetup;

private:
    void Read() override;

    CLayerTable* m_design;
    QRadioButton* m_large = nullptr;
    QRadioButton* m_modes[3] = {};
    QCheckBox* m_interactive = nullptr;
    QLineEdit* m_borderPen = nullptr;
};

class CExportPostScriptWindow final : public CPlotWindowBase {
public:
    CExportPostScriptWindow(CPlotDialogModel& model, QWidget* parent);
    QRadioButton& Fill() { return *m_fill; }
    QCheckBox& FitToPage() { return *m_fit; }
    QCheckBox& GreyScale() { return *m_grey; }

private:
    void Read() override;

    QRadioButton* m_fill = nullptr;
    QCheckBox* m_fit = nullptr;
    QCheckBox* m_grey = nullptr;
};

class CHpglPenSetupWindow final : public QDialog {
public:
    CHpglPenSetupWindow(CHpglPenSetupModel& model, QWidget* parent);
    QListWidget& List() { return *m_list; }
    QLineEdit& LayerNumber() { return *m_layer; }
    QLineEdit& FlashPen() { return *m_flash; }
    QLineEdit& DrawPen() { return *m_draw; }
    QLineEdit& PenWidth() { return *m_width; }
    QLineEdit& PenSpeed() { return *m_speed; }
    void Confirm();

private:
    // The edited pens of the selected layer into the model, then the list and fields again.
    void StorePens();
    void ShowModel();

    CHpglPenSetupModel& m_model;
    QListWidget* m_list = nullptr;
    QLineEdit* m_layer = nullptr;
    QLineEdit* m_flash = nullptr;
    QLineEdit* m_draw = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_speed = nullptr;
    bool m_filling = false;
};
