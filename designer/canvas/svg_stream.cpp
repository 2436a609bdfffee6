#include "designer/canvas/svg_stream.h"

#include <QBuffer>
#include <QIODevice>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

#include <cmath>
#include <unordered_map>

namespace vocara {

namespace {

QByteArray number(double value)
{
    if (std::abs(value - std::round(value)) < 1e-9)
        return QByteArray::number(static_cast<long long>(std::llround(value)));
    QByteArray text = QByteArray::number(value, 'f', 3);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

QByteArray colour(const QColor &color)
{
    return color.name(QColor::HexRgb).toLatin1();
}

QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

QByteArray pngBase64(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64();
}

} // namespace

class SvgStreamEngine : public QPaintEngine
{
public:
    SvgStreamEngine(QIODevice *out, const QSize &size, const QString &title)
        : QPaintEngine(AllFeatures &
                       ~(PatternBrush | PerspectiveTransform | ConicalGradientFill | PorterDuff))
        , m_out(out)
        , m_size(size)
        , m_title(title)
    {}

    bool ok() const { return m_ok; }

    bool begin(QPaintDevice *) override
    {
        m_text += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                  "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" "
                  "shape-rendering=\"crispEdges\" width=\"" +
                  number(m_size.width()) + "\" height=\"" + number(m_size.height()) +
                  "\" viewBox=\"0 0 " + number(m_size.width()) + " " + number(m_size.height()) +
                  "\">\n<title>" + escaped(m_title) + "</title>\n";
        return true;
    }
    bool end() override
    {
        m_text += "</svg>\n";
        flush(0);
        return m_ok;
    }
    Type type() const override { return SVG; }

    void updateState(const QPaintEngineState &changed) override
    {
        const DirtyFlags dirty = changed.state();
        if (dirty & DirtyPen)
            m_pen = changed.pen();
        if (dirty & DirtyBrush)
            m_brush = changed.brush();
        if (dirty & DirtyTransform)
            m_transform = changed.transform();
    }

    void drawRects(const QRectF *rects, int count) override
    {
        if (count > 1) {
            // Many squares (a row of the grid) go as one shape.
            m_text += "<path d=\"";
            for (int i = 0; i < count; ++i) {
                const QRectF &r = rects[i];
                m_text += "M" + number(r.x()) + " " + number(r.y()) + "h" + number(r.width()) +
                          "v" + number(r.height()) + "h" + number(-r.width()) + "z";
            }
            m_text += "\"" + paintAttributes(true) + "/>\n";
            flush();
            return;
        }
        for (int i = 0; i < count; ++i) {
            const QRectF &r = rects[i];
            m_text += "<rect x=\"" + number(r.x()) + "\" y=\"" + number(r.y()) + "\" width=\"" +
                      number(r.width()) + "\" height=\"" + number(r.height()) + "\"" +
                      paintAttributes(true) + "/>\n";
        }
        flush();
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }
    void drawLines(const QLineF *lines, int count) override
    {
        // Many lines go as one path, a thousand at a time.
        for (int first = 0; first < count; first += 1000) {
            m_text += "<path d=\"";
            for (int i = first; i < std::min(count, first + 1000); ++i) {
                const QLineF &l = lines[i];
                m_text += "M" + number(l.x1()) + " " + number(l.y1()) + "L" + number(l.x2()) + " " +
                          number(l.y2());
            }
            m_text += "\"" + paintAttributes(false) + "/>\n";
            flush();
        }
    }
    void drawLines(const QLine *lines, int count) override
    {
        std::vector<QLineF> converted(lines, lines + count);
        drawLines(converted.data(), count);
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        m_text += mode == PolylineMode ? "<polyline points=\"" : "<polygon points=\"";
        for (int i = 0; i < count; ++i)
            m_text += number(points[i].x()) + "," + number(points[i].y()) + " ";
        m_text += "\"" + paintAttributes(mode != PolylineMode);
        if (mode == OddEvenMode)
            m_text += " fill-rule=\"evenodd\"";
        m_text += "/>\n";
        flush();
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        std::vector<QPointF> converted(points, points + count);
        drawPolygon(converted.data(), count, mode);
    }
    void drawPath(const QPainterPath &path) override
    {
        m_text += "<path d=\"";
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isMoveTo()) {
                m_text += "M";
            } else if (e.isLineTo()) {
                m_text += "L";
            } else if (e.isCurveTo()) {
                m_text += "C";
            } else {
                m_text += " ";
            }
            m_text += number(e.x) + " " + number(e.y);
        }
        m_text += "\"" + paintAttributes(true);
        if (path.fillRule() == Qt::OddEvenFill)
            m_text += " fill-rule=\"evenodd\"";
        m_text += "/>\n";
        flush();
    }
    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &sr) override
    {
        drawImage(r, pixmap.toImage(), sr, Qt::AutoColor);
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                   Qt::ImageConversionFlags) override
    {
        const bool whole = sr == QRectF(image.rect());
        const QByteArray id = whole ? imageId(image) : imageId(image.copy(sr.toAlignedRect()));
        const double sx = r.width() / std::max(1.0, whole ? image.width() : sr.width());
        const double sy = r.height() / std::max(1.0, whole ? image.height() : sr.height());
        m_text += "<use xlink:href=\"#" + id + "\"" +
                  transformAttribute(QTransform(sx, 0, 0, sy, r.x(), r.y())) + "/>\n";
        flush();
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pixmap, const QPointF &offset) override
    {
        const QImage image = pixmap.toImage();
        const QByteArray key = QByteArray::number(pixmap.cacheKey()) + "/" + number(offset.x()) +
                               "/" + number(offset.y());
        auto found = m_patterns.find(key);
        if (found == m_patterns.end()) {
            const QByteArray id = "pattern" + QByteArray::number(m_patterns.size() + 1);
            const QByteArray imageRef = imageId(image);
            m_text += "<defs><pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" x=\"" +
                      number(-offset.x()) + "\" y=\"" + number(-offset.y()) + "\" width=\"" +
                      number(image.width()) + "\" height=\"" + number(image.height()) +
                      "\"><use xlink:href=\"#" + imageRef + "\"/></pattern></defs>\n";
            found = m_patterns.emplace(key, id).first;
        }
        m_text += "<rect x=\"" + number(r.x()) + "\" y=\"" + number(r.y()) + "\" width=\"" +
                  number(r.width()) + "\" height=\"" + number(r.height()) + "\" fill=\"url(#" +
                  found->second + ")\"" + transformAttribute(m_transform) + "/>\n";
        flush();
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QFont font = item.font();
        m_text += "<text x=\"" + number(p.x()) + "\" y=\"" + number(p.y()) + "\" font-family=\"" +
                  escaped(font.family()) + "\" font-size=\"" +
                  number(font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72) +
                  "\"" + (font.bold() ? QByteArray(" font-weight=\"bold\"") : QByteArray()) +
                  " fill=\"" + colour(m_pen.color()) + "\"" + transformAttribute(m_transform) +
                  ">" + escaped(item.text()) + "</text>\n";
        flush();
    }

private:
    // The image's id, written into the picture the first time it is drawn.
    QByteArray imageId(const QImage &image)
    {
        const qint64 key = image.cacheKey();
        if (const auto found = m_images.find(key); found != m_images.end())
            return found->second;
        const QByteArray id = "image" + QByteArray::number(m_images.size() + 1);
        m_text += "<defs><image id=\"" + id + "\" width=\"" + number(image.width()) +
                  "\" height=\"" + number(image.height()) +
                  "\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64," +
                  pngBase64(image) + "\"/></defs>\n";
        m_images.emplace(key, id);
        return id;
    }

    QByteArray transformAttribute(const QTransform &t) const
    {
        if (t.isIdentity())
            return {};
        return " transform=\"matrix(" + number(t.m11()) + " " + number(t.m12()) + " " +
               number(t.m21()) + " " + number(t.m22()) + " " + number(t.dx()) + " " +
               number(t.dy()) + ")\"";
    }

    QByteArray paintAttributes(bool filled) const
    {
        QByteArray a;
        if (filled && m_brush.style() == Qt::SolidPattern) {
            a += " fill=\"" + colour(m_brush.color()) + "\"";
            if (m_brush.color().alpha() < 255)
                a += " fill-opacity=\"" + number(m_brush.color().alphaF()) + "\"";
        } else {
            a += " fill=\"none\"";
        }
        if (m_pen.style() == Qt::NoPen) {
            a += " stroke=\"none\"";
        } else {
            const double width = m_pen.widthF() > 0 ? m_pen.widthF() : 1.0;
            a += " stroke=\"" + colour(m_pen.color()) + "\" stroke-width=\"" + number(width) + "\"";
            if (m_pen.color().alpha() < 255)
                a += " stroke-opacity=\"" + number(m_pen.color().alphaF()) + "\"";
            if (m_pen.style() != Qt::SolidLine) {
                a += " stroke-dasharray=\"";
                for (double dash : m_pen.dashPattern())
                    a += number(dash * width) + " ";
                a += "\"";
            }
            a += m_pen.capStyle() == Qt::FlatCap    ? " stroke-linecap=\"butt\""
                 : m_pen.capStyle() == Qt::RoundCap ? " stroke-linecap=\"round\""
                                                    : " stroke-linecap=\"square\"";
            a += m_pen.joinStyle() == Qt::RoundJoin   ? " stroke-linejoin=\"round\""
                 : m_pen.joinStyle() == Qt::BevelJoin ? " stroke-linejoin=\"bevel\""
                                                      : " stroke-linejoin=\"miter\"";
        }
        // A line of an odd number of pixels on whole coordinates covers whole pixels on the
        // screen; in SVG it would straddle two: it moves by half a pixel, as a pixel's middle.
        const double width = m_pen.widthF() > 0 ? m_pen.widthF() : 1.0;
        const bool oddLine =
            m_pen.style() != Qt::NoPen && !filledHere(filled) && std::fmod(width, 2.0) == 1.0;
        return a + transformAttribute(oddLine ? QTransform::fromTranslate(0.5, 0.5) * m_transform
                                              : m_transform);
    }
    bool filledHere(bool filled) const { return filled && m_brush.style() == Qt::SolidPattern; }

    // Hands what was drawn to the device once there is enough of it.
    void flush(qsizetype atLeast = 256 * 1024)
    {
        if (m_text.size() < atLeast)
            return;
        if (m_ok && m_out->write(m_text) != m_text.size())
            m_ok = false;
        m_text.clear();
    }

    QIODevice *m_out;
    QSize m_size;
    QString m_title;
    QByteArray m_text;
    bool m_ok = true;
    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
    std::unordered_map<qint64, QByteArray> m_images;
    std::unordered_map<QByteArray, QByteArray> m_patterns;
};

SvgStream::SvgStream(QIODevice *out, const QSize &size, const QString &title)
    : m_size(size)
    , m_engine(std::make_unique<SvgStreamEngine>(out, size, title))
{}

SvgStream::~SvgStream() = default;

QPaintEngine *SvgStream::paintEngine() const
{
    return m_engine.get();
}

bool SvgStream::ok() const
{
    return m_engine->ok();
}

int SvgStream::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        return int(m_size.width() * 25.4 / 96);
    case PdmHeightMM:
        return int(m_size.height() * 25.4 / 96);
    case PdmNumColors:
        return 0xffffff;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    default:
        return 0;
    }
}

} // namespace vocara
