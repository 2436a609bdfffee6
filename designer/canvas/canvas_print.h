#pragma once

#include "designer/canvas/canvas_painter.h"

#include "document/canvas_geometry.h"
#include "document/link_index.h"

#include <QRectF>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;

namespace vocara {

class CVocaraDoc;

// The flow on paper: four times the screen's scale, a page at a time.
class CanvasPrint
{
public:
    // `reportedPage` is the printer's page in layout units when it reports one of the sizes
    // the layout knows; anything else prints on the default page.
    // Links and node frames take the user's colours (a white frame, invisible on paper,
    // prints black); names are printed when `look` has them.
    CanvasPrint(const CVocaraDoc &doc, Canvas::Point reportedPage, const CanvasLook &look = {});

    int pageCount() const { return m_grid.count(); }
    Canvas::Point pageSize() const { return m_page; }
    // Draws one page (0-based) scaled into `target` (device pixels).
    void paintPage(QPainter &painter, int page, const QRectF &target) const;
    // Every page onto the printer, a new sheet for each. `progress` is told each page before
    // it is drawn (pages done, pages in all) and stops the printing by answering false.
    void print(QPrinter &printer,
               const std::function<bool(int done, int pages)> &progress = {}) const;

private:
    // The links near a page are found in an index, filed on the first page.
    const Canvas::LinkIndex &links() const;

    const CVocaraDoc &m_doc;
    mutable std::unique_ptr<Canvas::LinkIndex> m_links;
    CanvasColors m_colors;
    bool m_names = false;
    Canvas::Point m_page;
    Canvas::Print::PageGrid m_grid;
};

} // namespace vocara
