#pragma once

// The property grid's measures and colours, shared by the files that lay it out, paint it and
// handle its input.
#include <QColor>
#include <QPixmap>
#include <QString>

namespace fieldora::grid {

inline const QColor CategoryBand(136, 157, 194); // 12754312
inline const QColor Gutter(232, 236, 243);
inline const QColor GridLine(218, 220, 224);
inline constexpr int BandOffset = 5;
inline constexpr int ExpandWidth = 22;
inline constexpr int SplitterReach = 4;
inline constexpr int CaptionIndent = 20;
inline constexpr int ValueIndent = 4;
inline constexpr int MinimumSplitter = 16;
inline constexpr int MaximumSplitter = 84;
inline constexpr int PictureRowHeight = 52;

inline bool isWebAddress(const QString &source)
{
    return source.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           source.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

inline QPixmap thumbnail(const QPixmap &picture, int side)
{
    return picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace fieldora::grid
