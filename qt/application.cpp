#include "qt/application.h"

#include <QApplication>
#include <QColor>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QStringList>

namespace {

// The artwork is drawn on a 64 × 64 canvas and scaled.
constexpr qreal kCanvas = 64.0;

struct Bar {
  qreal x;
  qreal height;
  QRgb colour;
};

// clang-format off
constexpr Bar kBars[] = {
    {36.0, 12.0, 0xff2e86de},
    {45.0, 20.0, 0xff10ac84},
    {54.0, 30.0, 0xfff39c12},
};
// clang-format on

constexpr qreal kBarWidth = 7.0;
constexpr qreal kBarBase = 60.0;

}  // namespace

QImage RenderAppIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);

  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / kCanvas, size / kCanvas);

  // The drive's case.
  QLinearGradient body(0, 4, 0, 58);
  body.setColorAt(0, QColor(0x6b, 0x77, 0x80));
  body.setColorAt(1, QColor(0x36, 0x3e, 0x45));
  painter.setPen(QPen(QColor(0x24, 0x2a, 0x2f), 1.5));
  painter.setBrush(body);
  painter.drawRoundedRect(QRectF(3, 4, 50, 54), 6, 6);

  // The platter with its spindle.
  QLinearGradient platter(10, 10, 40, 46);
  platter.setColorAt(0, QColor(0xf2, 0xf4, 0xf6));
  platter.setColorAt(1, QColor(0xa9, 0xb3, 0xbb));
  painter.setPen(QPen(QColor(0x2b, 0x31, 0x36), 1.0));
  painter.setBrush(platter);
  painter.drawEllipse(QPointF(26, 28), 19, 19);
  painter.setBrush(QColor(0x5b, 0x65, 0x6d));
  painter.drawEllipse(QPointF(26, 28), 4, 4);

  // The head arm.
  QPainterPath arm;
  arm.moveTo(47, 10);
  arm.lineTo(33, 35);
  painter.setPen(QPen(QColor(0xc0, 0x39, 0x2b), 3.0, Qt::SolidLine, Qt::RoundCap));
  painter.drawPath(arm);

  // The chart: three rising bars, outlined so they stand off the case.
  painter.setPen(QPen(Qt::white, 1.5));
  for (const Bar& bar : kBars) {
    painter.setBrush(QColor::fromRgba(bar.colour));
    painter.drawRect(QRectF(bar.x, kBarBase - bar.height, kBarWidth, bar.height));
  }
  painter.end();
  return image;
}

QIcon AppIcon() {
  QIcon icon;
  for (const int size : kAppIconSizes) {
    icon.addPixmap(QPixmap::fromImage(RenderAppIcon(size)));
  }
  return icon;
}

QString ApplicationNameFromPath(const QString& path) {
  return QFileInfo(path).completeBaseName();
}

void SetUpApplication(QApplication& app) {
  const QStringList arguments = QApplication::arguments();
  if (!arguments.isEmpty()) {
    QApplication::setApplicationName(ApplicationNameFromPath(arguments.first()));
  }
  QGuiApplication::setDesktopFileName(QStringLiteral("dravelin"));
  app.setWindowIcon(AppIcon());
}
