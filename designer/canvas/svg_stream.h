#pragma once

#include <QPaintDevice>
#include <QSize>
#include <QString>

#include <memory>

class QIODevice;

namespace vocara {

class SvgStreamEngine;

// An SVG picture written to a device while it is drawn: what the painter draws goes out in
// pieces, so that a picture of any size is made in bounded memory (Qt's own generator holds
// the whole document until it ends). An image drawn again and again (a node's icon) is written
// once and used by reference; a tiled pixmap becomes a pattern.
class SvgStream : public QPaintDevice
{
public:
    SvgStream(QIODevice *out, const QSize &size, const QString &title);
    ~SvgStream() override;

    QPaintEngine *paintEngine() const override;
    // False once a write to the device failed.
    bool ok() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    std::unique_ptr<SvgStreamEngine> m_engine;
};

} // namespace vocara
