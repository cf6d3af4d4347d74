// The two dialogs the "Import DXF" window opens: "Advanced Poly Smoothing Settings" and
// "Map DXF Blocks", thin views over their models (io/import/dxf/).
#pragma once

#include <QDialog>

class CDXFSmoothPolyDlg;
class CMapDXFBlocksDialog;
class QLineEdit;
class QListWidget;
struct tagDXFIMPORT;

class CDxfSmoothPolyWindow final : public QDialog {
public:
    CDxfSmoothPolyWindow(CDXFSmoothPolyDlg& model, tagDXFIMPORT& target, QWidget* parent);
    QLineEdit& Edit(int field) { return *m_edits[field]; }
    // OK as its button does: the window closes only when the model stores the values.
    void Accept();

private:
    void Collect();
    CDXFSmoothPolyDlg& m_model;
    tagDXFIMPORT& m_target;
    QLineEdit* m_edits[6] = {};
};

class CMapDxfBlocksWindow final : public QDialog {
public:
    explicit CMapDxfBlocksWindow(CMapDXFBlocksDialog& model, QWidget* parent);
    QListWidget& Blocks() { return *m_blocks; }
    QListWidget& Dcodes() { return *m_dcodes; }

private:
    void ShowSelection();
    CMapDXFBlocksDialog& m_model;
    QListWidget* m_blocks = nullptr;
    QListWidget* m_dcodes = nullptr;
    bool m_showing = false;
};
