#pragma once

#include "designer/canvas/canvas_painter.h"

#include <QString>

class QImage;

namespace vocara {

class CVocaraDoc;

// The whole canvas as the screen draws it scrolled to the top left with nothing selected,
// at 1:1 scale, into a picture file: PNG, SVG or PDF by the file name's extension. False,
// with the reason, when the picture cannot be made or written.
// Drawn as `look` says: the user's colours as the screen has them, with or without names. A canvas
// too large for a PNG at 1:1 is drawn scaled down to fit, and `notice` says so.
bool exportCanvasImage(const CVocaraDoc &doc, const QString &path, QString *error = nullptr,
                       const CanvasLook &look = {}, QString *notice = nullptr);

// The same drawing as an image, for the PNG and for tests, scaled down to fit when it would be
// too large (`scaled`: the scale drawn at); null when even that cannot be had.
QImage canvasImage(const CVocaraDoc &doc, const CanvasLook &look = {}, double *scaled = nullptr);

} // namespace vocara
