#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QToolButton;

namespace vocara {

// The node tools as the node toolbar holds them: one row (or column) while they fit, more
// rows (or columns) side by side when the window is too small, so every tool stays one
// click away instead of going behind the toolbar's overflow button.
class NodeToolGrid : public QWidget
{
    Q_OBJECT

public:
    // `groupEnds`: the tools after which a group ends (a little space follows).
    NodeToolGrid(const QList<QAction *> &tools, const QList<QAction *> &groupEnds,
                 QWidget *parent = nullptr);

    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return m_orientation; }
    // The room along the toolbar, in pixels: beyond it the tools wrap.
    void setAvailableLength(int length);
    // Rows (horizontal) or columns (vertical) the tools take now.
    int lines() const { return m_lines; }

    QSize sizeHint() const override;
    // Never what holds the window's size up: the tools wrap instead.
    QSize minimumSizeHint() const override { return QSize(32, 32); }

private:
    void arrange();
    int lengthOf(int from, int to) const;

    QList<QToolButton *> m_buttons;
    QList<bool> m_groupEnd;
    Qt::Orientation m_orientation = Qt::Horizontal;
    int m_available = 0;
    int m_lines = 1;
    QSize m_hint;
};

} // namespace vocara
