#pragma once

#include "document/node_data.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace vocara {

class CVocaraView;
class DocumentAdapter;
class IvrSettings;

// The whole flow in miniature: a dot where nodes are, the part the canvas shows as a frame that
// follows scrolling and zoom, the selection and the simulator's running node. A click or a drag
// moves the canvas there. The miniature is kept up to date node by node; painting it costs the
// same however large the flow.
class Overview : public QWidget
{
    Q_OBJECT

public:
    // The marks take the user's colours from `settings` (the defaults without).
    Overview(DocumentAdapter &adapter, CVocaraView &view, const IvrSettings *settings,
             QWidget *parent = nullptr);

    QSize sizeHint() const override { return {240, 200}; }
    // The frame of the canvas's visible part, in this widget's pixels.
    QRectF visibleFrame() const;
    // Where a canvas point is drawn here.
    QPointF placeOf(double canvasX, double canvasY) const;
    // Draws the miniature anew at the widget's size (after a resize it waits for a pause).
    void rebuild();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // One node came or went at `cell`.
    void count(Cell cell, int change);
    void moveViewTo(const QPointF &at);
    QPoint pixelOf(Cell cell) const;

    DocumentAdapter &m_adapter;
    CVocaraView &m_view;
    const IvrSettings *m_settings;
    QTimer m_later; // a rebuild waits for a pause in resizing
    QImage m_picture;
    std::vector<std::uint32_t> m_counts; // nodes on each pixel
    double m_cellsPerPixel = 1;
    int m_rows = 0; // the cells the miniature spans
    int m_columns = 0;
    bool m_dirty = true; // the flow changed while it was closed
    QPointF m_grab;      // where in the frame a drag holds it, from its middle
};

} // namespace vocara
