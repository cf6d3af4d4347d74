// The Page Setup window (title "Page Setup"): scale, overlap and border text, the options as check
// boxes (the control ids as object names), OK, Cancel and Set As Default.
#pragma once

#include <QDialog>
#include <cstdint>

#include "appsvc/PageSetup.h"

class QCheckBox;
class QLineEdit;

class CPageSetupWindow final : public QDialog {
public:
    CPageSetupWindow(CPageSetup& model, QWidget* parent = nullptr);
    QCheckBox* Box(int id) const;
    QLineEdit& Scale() { return *m_scale; }
    QLineEdit& Overlap() { return *m_overlap; }
    QLineEdit& BorderText() { return *m_borderText; }
    // OK: the model reads the fields and puts them in force; a refused field keeps the window open.
    void accept() override;
    // Set As Default: as OK, then written to the settings; the window stays.
    void SetAsDefault();

private:
    bool ToModel(bool asDefault);
    void FromModel();
    CPageSetup& m_model;
    QLineEdit* m_scale = nullptr;
    QLineEdit* m_overlap = nullptr;
    QLineEdit* m_borderText = nullptr;
};

// File > Page Setup (1890): the window over the settings in force.
void RunPageSetup(QWidget* parent);
