#include "designer/canvas/canvas_export.h"

#include "designer/canvas/canvas_painter.h"
#include "designer/canvas/svg_stream.h"
#include "designer/designer_text.h"
#include "designer/qt_text.h"
#include "document/vocara_doc.h"

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vocara {

namespace {

// Beyond this a PNG would take gigabytes, and beyond the side picture viewers give up; a larger
// canvas is drawn scaled down to fit. SVG and PDF have no such limit.
constexpr qint64 MaxImagePixels = qint64(16384) * 16384;
constexpr int MaxImageSide = 32767;

double fittingScale(const QSize &size)
{
    const double pixels = double(size.width()) * size.height();
    double scale = 1.0;
    if (pixels > double(MaxImagePixels))
        scale = std::sqrt(double(MaxImagePixels) / pixels);
    scale = std::min({scale, double(MaxImageSide) / std::max(1, size.width()),
                      double(MaxImageSide) / std::max(1, size.height())});
    return scale;
}

QSize extentOf(const CVocaraDoc &doc)
{
    const CanvasExtent extent = doc.canvasExtent();
    return QSize(extent.width, extent.height);
}

// Draws `area` of the canvas a square of cells at a time: what drawing keeps meanwhile (the
// links near, their arrowheads) is the size of a square, however large the flow.
// The names come last, a square at a time again, each drawn once over whatever it overlaps.
void paintTiles(QPainter &painter, const CVocaraDoc &doc, const Canvas::LinkIndex &links,
                const QRect &area, GridStyle grid, const CanvasLook &look)
{
    constexpr int Side = 64 * CellSize;
    std::vector<QRect> tiles;
    for (int top = area.top(); top <= area.bottom(); top += Side) {
        for (int left = area.left(); left <= area.right(); left += Side)
            tiles.emplace_back(left, top, std::min(Side, area.right() - left + 1),
                               std::min(Side, area.bottom() - top + 1));
    }
    for (const QRect &tile : tiles)
        paintCanvas(painter, doc, links, tile, CanvasMarks{}, look.colors, grid);
    if (!look.names)
        return;
    for (const QRect &tile : tiles)
        paintNames(painter, doc,
                   Canvas::cellsIn({tile.left(), tile.top(), tile.right(), tile.bottom()}));
}

void paintWhole(QPainter &painter, const CVocaraDoc &doc, const QSize &size, GridStyle grid,
                const CanvasLook &look)
{
    Canvas::LinkIndex links;
    links.setLanes(look.names);
    links.rebuild(doc);
    paintTiles(painter, doc, links, QRect(QPoint(0, 0), size), grid, look);
}

// A PDF page is at most 200 inches a side: a larger canvas takes a page for each part.
constexpr int MaxPdfPageSide = 14400 / CellSize * CellSize;

bool writePdf(QIODevice &file, const CVocaraDoc &doc, const QSize &size, const CanvasLook &look)
{
    QPdfWriter pdf(&file);
    pdf.setResolution(96);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(qt(doc.title().empty() ? Ui::Untitled : doc.title()));
    auto pageSize = [&](const QRect &part) {
        return QPageSize(QSizeF(part.size()), QPageSize::Unit(QPageSize::Point), QString(),
                         QPageSize::ExactMatch);
    };
    std::vector<QRect> parts;
    for (int top = 0; top < size.height(); top += MaxPdfPageSide) {
        for (int left = 0; left < size.width(); left += MaxPdfPageSide)
            parts.emplace_back(left, top, std::min(MaxPdfPageSide, size.width() - left),
                               std::min(MaxPdfPageSide, size.height() - top));
    }
    pdf.setPageSize(pageSize(parts.front()));
    Canvas::LinkIndex links;
    links.setLanes(look.names);
    links.rebuild(doc);
    QPainter painter(&pdf);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            pdf.setPageSize(pageSize(parts[i]));
            if (!pdf.newPage())
                return false;
        }
        // 96 dots to the inch on a page measured in points.
        const double scale = pdf.width() / double(std::max(1, parts[i].width()));
        painter.resetTransform();
        painter.scale(scale, scale);
        painter.translate(-parts[i].topLeft());
        paintTiles(painter, doc, links, parts[i], GridStyle::Lines, look);
    }
    return painter.end();
}

} // namespace

QImage canvasImage(const CVocaraDoc &doc, const CanvasLook &look, double *scaled)
{
    const QSize size = extentOf(doc);
    const double scale = fittingScale(size);
    if (scaled)
        *scaled = scale;
    auto side = [&](int full) {
        return std::clamp(int(std::ceil(full * scale - 1e-6)), 1, std::max(1, full));
    };
    const QSize fitted(side(size.width()), side(size.height()));
    QImage image(fitted, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    if (scale < 1.0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
    }
    paintWhole(painter, doc, size, GridStyle::Tiles, look);
    return image;
}

bool exportCanvasImage(const CVocaraDoc &doc, const QString &path, QString *error,
                       const CanvasLook &look, QString *notice)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    };
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QSize size = extentOf(doc);
    // Written under a temporary name and renamed: an old picture is replaced whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (suffix == QLatin1String("svg")) {
        // Written as it is drawn.
        SvgStream svg(&file, size, qt(doc.title().empty() ? Ui::Untitled : doc.title()));
        {
            QPainter painter(&svg);
            paintWhole(painter, doc, size, GridStyle::Lines, look);
        }
        if (!svg.ok())
            return fail(file.errorString());
    } else if (suffix == QLatin1String("pdf")) {
        if (!writePdf(file, doc, size, look))
            return fail(QStringLiteral("the picture could not be written"));
    } else if (suffix == QLatin1String("png")) {
        double scale = 1.0;
        const QImage image = canvasImage(doc, look, &scale);
        if (image.isNull())
            return fail(QStringLiteral("the flow is too large for a PNG picture; "
                                       "export it as SVG or PDF"));
        if (scale < 1.0 && notice)
            *notice = qt(Ui::PictureScaled).arg(QString::number(scale * 100.0, 'g', 2), path);
        if (!image.save(&file, "PNG"))
            return fail(QStringLiteral("the picture could not be written"));
    } else {
        file.cancelWriting();
        return fail(QStringLiteral("give the picture a .png, .svg or .pdf name"));
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace vocara
