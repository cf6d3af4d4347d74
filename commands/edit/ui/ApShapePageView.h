// The aperture set-up's property page of one shape over its page model: the model's field texts,
// boxes and choices as controls; leaving a field, a click or a choice writes it back and reports
// the change to the hosting dialog.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

struct ApCornerBoxes;
class CShpPropPage;
class IApShapePageOwner;
class QComboBox;
class QFormLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

class CApShapePageView final : public QWidget {
public:
    CApShapePageView(CShpPropPage& page, IApShapePageOwner& owner, QWidget* parent = nullptr);

    // The model's fields shown again, with the controls' enabled states.
    void Refresh();
    // The edit field of that label text (the first one; with a group title, the one in that group).
    QLineEdit* Field(const QString& label, const QString& group = {}) const;
    QComboBox* Combo(const QString& label) const;
    QSpinBox* Spin(const QString& label) const;

private:
    struct Binding {
        QWidget* control;
        QString label;
        QString group;
        std::function<void()> show;  // model to control
        std::function<bool()> enabled;
    };
    void Changed();
    QLineEdit* AddText(QFormLayout* form, const QString& group, const QString& label, std::string* field,
                       std::function<bool()> enabled = {}, bool readOnly = false);
    void AddCorners(QVBoxLayout* column, ApCornerBoxes& boxes, std::string& radius,
                    std::function<bool()> enabled);

    CShpPropPage& m_page;
    IApShapePageOwner& m_owner;
    std::vector<Binding> m_bindings;
    std::vector<std::pair<QLabel*, std::function<QString()>>> m_labels;
    bool m_showing = false;
};
