#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QString>

// Converts the dialog units of a window template into pixels for a font, the
// way the Windows dialog manager lays out its templates: one horizontal unit
// is a quarter of the font's average character width (taken over the 52
// Latin letters), one vertical unit an eighth of the font's height. Each
// coordinate rounds to the nearest pixel, halves away from zero.
class CDialogUnits {
 public:
  explicit CDialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseWidth = (letters / 26 + 1) / 2;
    m_baseHeight = metrics.height();
  }

  int BaseWidth() const { return m_baseWidth; }
  int BaseHeight() const { return m_baseHeight; }

  int X(int units) const { return Scale(units, m_baseWidth, 4); }
  int Y(int units) const { return Scale(units, m_baseHeight, 8); }

  // The pixel rectangle of a template rectangle: its edges are mapped one by
  // one, so neighbouring controls keep their shared edges.
  QRect Rect(int x, int y, int cx, int cy) const {
    return QRect(QPoint(X(x), Y(y)), QPoint(X(x + cx) - 1, Y(y + cy) - 1));
  }

 private:
  static int Scale(int units, int base, int divisor) {
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor
                                         : -((-product + half) / divisor));
  }

  int m_baseWidth = 0;
  int m_baseHeight = 0;
};

// The smallest font size FontToFit goes down to, in points.
inline constexpr qreal kMinimumPointSize = 5.0;

// `font`, or the same font smaller in steps of half a point (or of a pixel,
// for a font sized in pixels) until a template of `templateSize` dialog units
// fits into `available` pixels; never below kMinimumPointSize (or its pixel
// equivalent at 96 dots per inch), where the template may not fit.
inline QFont FontToFit(QFont font, QSize templateSize, QSize available) {
  const auto fits = [&](const QFont& candidate) {
    const CDialogUnits units(candidate);
    return units.X(templateSize.width()) <= available.width() &&
           units.Y(templateSize.height()) <= available.height();
  };
  const bool inPoints = font.pointSizeF() > 0;
  while (!fits(font)) {
    if (inPoints) {
      const qreal smaller = font.pointSizeF() - 0.5;
      if (smaller < kMinimumPointSize) {
        break;
      }
      font.setPointSizeF(smaller);
    } else {
      const int smaller = font.pixelSize() - 1;
      if (smaller < kMinimumPointSize * 96.0 / 72.0) {
        break;
      }
      font.setPixelSize(smaller);
    }
  }
  return font;
}
