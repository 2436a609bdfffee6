#include "designer/docks/node_tool_grid.h"

#include <QAction>
#include <QToolButton>

#include <algorithm>

namespace vocara {

namespace {
constexpr int ButtonSide = 32;
constexpr int GroupGap = 8;
} // namespace

NodeToolGrid::NodeToolGrid(const QList<QAction *> &tools, const QList<QAction *> &groupEnds,
                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NodeToolGrid"));
    for (QAction *tool : tools) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(tool);
        button->setAutoRaise(true);
        button->setIconSize(QSize(24, 24));
        button->setFixedSize(ButtonSide, ButtonSide);
        m_buttons.append(button);
        m_groupEnd.append(groupEnds.contains(tool));
    }
    arrange();
}

void NodeToolGrid::setOrientation(Qt::Orientation orientation)
{
    if (m_orientation == orientation)
        return;
    m_orientation = orientation;
    arrange();
}

void NodeToolGrid::setAvailableLength(int length)
{
    if (m_available == length)
        return;
    m_available = length;
    arrange();
}

int NodeToolGrid::lengthOf(int from, int to) const
{
    int length = 0;
    for (int i = from; i < to; ++i)
        length += ButtonSide + (m_groupEnd[i] && i + 1 < to ? GroupGap : 0);
    return length;
}

void NodeToolGrid::arrange()
{
    const int count = int(m_buttons.size());
    const int whole = lengthOf(0, count);
    // As few lines as fit the room; a line breaks only at the end of a group when it can.
    m_lines = m_available > ButtonSide && whole > m_available
                  ? (whole + m_available - 1) / m_available
                  : 1;
    const int perLine = (count + m_lines - 1) / m_lines;
    int along = 0;
    int across = 0;
    int longest = 0;
    int inLine = 0;
    for (int i = 0; i < count; ++i) {
        const QPoint at =
            m_orientation == Qt::Horizontal ? QPoint(along, across) : QPoint(across, along);
        m_buttons[i]->move(at);
        along += ButtonSide;
        longest = std::max(longest, along);
        if (++inLine == perLine && i + 1 < count) {
            inLine = 0;
            along = 0;
            across += ButtonSide;
        } else if (m_groupEnd[i]) {
            along += GroupGap;
        }
    }
    const int thickness = across + ButtonSide;
    m_hint =
        m_orientation == Qt::Horizontal ? QSize(longest, thickness) : QSize(thickness, longest);
    updateGeometry();
}

QSize NodeToolGrid::sizeHint() const
{
    return m_hint;
}

} // namespace vocara
