// The windows of the go-to dialogs (a D-code, a layer, a line) and of the point dialog. What they
// accept is appsvc/GoToDialogs.h.
#pragma once

#include <QDialog>
#include <optional>

#include "appsvc/GoToDialogs.h"

class QLineEdit;

class CGoToWindow final : public QDialog {
public:
    CGoToWindow(const tagGOTODIALOG& dialog, QWidget* parent = nullptr);
    QLineEdit& Field() { return *m_field; }
    // The number accepted by OK.
    std::optional<int> Value() const { return m_value; }
    // OK with a number out of range or no number keeps the window open.
    void accept() override;

private:
    const tagGOTODIALOG& m_dialog;
    QLineEdit* m_field = nullptr;
    std::optional<int> m_value;
};

// Shows the dialog modally; the number after OK, nothing after Cancel.
std::optional<int> RunGoToDialog(const tagGOTODIALOG& dialog, QWidget* parent);

class CGetXYWindow final : public QDialog {
public:
    CGetXYWindow(std::string_view title, TPt<int> point, QWidget* parent = nullptr);
    QLineEdit& XField() { return *m_x; }
    QLineEdit& YField() { return *m_y; }
    TPt<int> Point() const { return m_point; }
    void accept() override;

private:
    tagGETXYDIALOG m_dialog;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
    TPt<int> m_point;
};

// The point entered after OK; the point given after Cancel.
TPt<int> GetXY(std::string_view title, TPt<int> point, QWidget* parent);
