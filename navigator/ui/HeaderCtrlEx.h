// The header of the report lists: every column header drawn as a push button, the pressed
// column's pushed in.
#pragma once

#include <QHeaderView>

class CHeaderCtrlEx : public QHeaderView {
public:
    explicit CHeaderCtrlEx(QWidget* parent = nullptr);
    // The column drawn pushed in (0 by default; one beyond the last leaves all raised).
    void SetPressedColumn(int column);
    int PressedColumn() const { return m_pressed; }
    // A header's text as drawn: its first 255 characters.
    static QString DrawnText(const QString& text);
    QString SectionText(int logicalIndex) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int m_pressed = 0;
};
