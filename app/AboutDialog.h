// Help > About: the program's version text and a link to the maker's web site, titled "About "
// followed by the main window's title.
#pragma once

#include <QDialog>
#include <QLabel>
#include <memory>
#include <string>

// A text that opens its target (its own text when no target is set) with the desktop's program
// when clicked: blue and underlined until visited, purple afterwards; a target that cannot be
// opened only beeps.
class CStaticLink final : public QLabel {
public:
    explicit CStaticLink(const QString& text, QWidget* parent = nullptr);
    void SetTarget(std::string target) { m_target = std::move(target); }
    std::string Target() const;
    bool Visited() const { return m_visited; }
    // The colour of the text now: (0, 0, 255) before a visit, (128, 0, 128) after.
    QColor LinkColour() const;
    // What a click does; true when the target could be handed to the desktop.
    bool Open();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowState();
    std::string m_target;
    bool m_visited = false;
};

class CAboutDialog final : public QDialog {
public:
    // The version text is cut to 1,000 characters; an empty site leaves the link out.
    CAboutDialog(const std::string& frameTitle, const std::string& versionText, const std::string& site,
                 QWidget* parent = nullptr);
    QLabel* VersionLabel() const { return m_version; }
    CStaticLink* Link() const { return m_link; }

private:
    QLabel* m_version = nullptr;
    CStaticLink* m_link = nullptr;
};

// The program's About box (version text and web site) over a frame of that title; Show runs it
// modally.
std::unique_ptr<CAboutDialog> MakeAboutBox(const std::string& frameTitle, QWidget* parent);
void ShowAboutBox(const std::string& frameTitle, QWidget* parent);
