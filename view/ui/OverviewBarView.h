// The "Aerial" bar's window: one owner-drawn square that shows the design's extents and the view
// window, repainted whenever the view changes.
#pragma once

#include <QWidget>

class COverviewBarView : public QWidget {
public:
    explicit COverviewBarView(QWidget* parent = nullptr);
    ~COverviewBarView() override;
    QSize sizeHint() const override { return {96, 96}; }
    // The picture as painted, for tests and for the paint event.
    QImage Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_listener = 0;
};
