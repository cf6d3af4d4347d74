// The windows of the query dialogs, thin over their models: Query Net and Query User Data stay
// open beside the view (their Close ends the command), Query Extents is modal.
#pragma once

#include <QCloseEvent>
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class CQueryExtentsDialog;
class CQueryNetDialog;
class CQueryUserDataDialog;

// What the two windows that stay open beside the view share: the model they show until the
// command frees it, and Escape and the close box as the Close button.
template <class Model>
class CModelessQueryView : public QDialog {
public:
    // Before the command frees the model: the position is saved and the window lets go of it.
    void Detach()
    {
        if (!m_model)
            return;
        m_model->SavePosition(pos().x(), pos().y());
        m_model->SetListener(nullptr);
        m_model = nullptr;
    }
    // Escape: as the Close button.
    void reject() override { CloseCommand(); }

protected:
    CModelessQueryView(Model& model, QWidget* parent) : QDialog(parent), m_model(&model) { setModal(false); }
    ~CModelessQueryView() override { Detach(); }
    // The close box is the Close button: the command ends and closes the window.
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        CloseCommand();
    }
    void CloseCommand()
    {
        if (m_model)
            m_model->Close();
    }

    Model* m_model;
};

class CQueryNetView : public CModelessQueryView<CQueryNetDialog> {
public:
    explicit CQueryNetView(CQueryNetDialog& model, QWidget* parent = nullptr);
    ~CQueryNetView() override;
    // The model's fields into the controls.
    void Refresh();

    QLineEdit* SearchEdit() const { return m_search; }
    QRadioButton* NetNameButton() const { return m_netName; }
    QRadioButton* UserDataButton() const { return m_userData; }
    QPushButton* FindButton() const { return m_find; }
    QPushButton* AddUserDataButton() const { return m_addUserData; }
    QPushButton* ClearButton() const { return m_clear; }
    QPushButton* CloseButton() const { return m_close; }
    QCheckBox* ZoomBox() const { return m_zoom; }
    QLabel* StatusLabel() const { return m_status; }

private:
    QLineEdit* m_search = nullptr;
    QRadioButton* m_netName = nullptr;
    QRadioButton* m_userData = nullptr;
    QPushButton* m_find = nullptr;
    QPushButton* m_addUserData = nullptr;
    QPushButton* m_colour = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_close = nullptr;
    QCheckBox* m_zoom = nullptr;
    QLabel* m_status = nullptr;
    bool m_filling = false;
};

class CQueryUserDataView : public CModelessQueryView<CQueryUserDataDialog> {
public:
    explicit CQueryUserDataView(CQueryUserDataDialog& model, QWidget* parent = nullptr);
    ~CQueryUserDataView() override;
    void Refresh();

    QLineEdit* SearchEdit() const { return m_search; }
    QPushButton* FindButton() const { return m_find; }
    QPushButton* ClearButton() const { return m_clear; }
    QPushButton* CloseButton() const { return m_close; }
    QLabel* StatusLabel() const { return m_status; }

private:
    QLineEdit* m_search = nullptr;
    QPushButton* m_find = nullptr;
    QPushButton* m_colour = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_status = nullptr;
    bool m_filling = false;
};

class CQueryExtentsView : public QDialog {
public:
    explicit CQueryExtentsView(CQueryExtentsDialog& model, QWidget* parent = nullptr);
    void Refresh();
    QTreeWidget* List() const { return m_list; }
    QCheckBox* TrueSizeBox() const { return m_trueSize; }
    QCheckBox* VirtualBox() const { return m_virtual; }
    // "&Close": placement and column widths saved.
    void accept() override;

private:
    CQueryExtentsDialog& m_model;
    QTreeWidget* m_list = nullptr;
    QCheckBox* m_trueSize = nullptr;
    QCheckBox* m_virtual = nullptr;
};
