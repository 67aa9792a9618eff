#include "qt/application.h"

#include <QApplication>
#include <QColor>
#include <QFileInfo>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <array>
#include <cstddef>
#include <iterator>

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

namespace {

constexpr std::size_t kAppIconSizeCount = std::size(kAppIconSizes);

// The application icon, drawn at each size of kAppIconSizes only when one
// of its pixmaps is first asked for, and kept for the icon's lifetime (its
// copies share it). Answers every request as a QIcon holding the pixmaps of
// all kAppIconSizes, in Normal mode and Off state, does: a request picks the
// smallest of those sizes that covers it (else the largest), scales it down
// smoothly to fit, and leaves the style to generate the other modes.
class CAppIconEngine : public QIconEngine {
 public:
  CAppIconEngine() = default;

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const QPaintDevice* device = painter->device();
    const qreal ratio = device != nullptr ? device->devicePixelRatio() : qApp->devicePixelRatio();
    painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    return FittedSize(kAppIconSizes[BestIndex(size)], size);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal) override {
    const std::size_t index = BestIndex(size);
    QPixmap pixmap = Drawn(index);
    const QSize fitted = FittedSize(kAppIconSizes[index], size);
    if (pixmap.size() != fitted) {
      pixmap = pixmap.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (mode != QIcon::Normal) {
      if (const QStyle* style = QApplication::style()) {
        QStyleOption option(0);
        option.palette = QGuiApplication::palette();
        const QPixmap generated = style->generatedIconPixmap(mode, pixmap, &option);
        if (!generated.isNull()) {
          pixmap = generated;
        }
      }
    }
    return pixmap;
  }

  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    if (mode == QIcon::Normal && state == QIcon::Off) {
      for (const int size : kAppIconSizes) {
        sizes.push_back(QSize(size, size));
      }
    }
    return sizes;
  }

  QString key() const override { return QStringLiteral("DravelinAppIcon"); }
  QIconEngine* clone() const override { return new CAppIconEngine(*this); }
  bool isNull() override { return false; }

 private:
  CAppIconEngine(const CAppIconEngine&) = default;

  // The index in kAppIconSizes of the smallest size whose area covers that
  // of `size`, or of the largest size when none does.
  static std::size_t BestIndex(const QSize& size) {
    const long long wanted = static_cast<long long>(size.width()) * size.height();
    for (std::size_t i = 0; i < kAppIconSizeCount; ++i) {
      if (static_cast<long long>(kAppIconSizes[i]) * kAppIconSizes[i] >= wanted) {
        return i;
      }
    }
    return kAppIconSizeCount - 1;
  }

  // A square of `side` pixels, scaled down to fit into `bounds` when it is
  // larger, keeping its aspect ratio.
  static QSize FittedSize(int side, const QSize& bounds) {
    QSize size(side, side);
    if (size.width() > bounds.width() || size.height() > bounds.height()) {
      size.scale(bounds, Qt::KeepAspectRatio);
    }
    return size;
  }

  const QPixmap& Drawn(std::size_t index) {
    QPixmap& pixmap = m_pixmaps[index];
    if (pixmap.isNull()) {
      pixmap = QPixmap::fromImage(RenderAppIcon(kAppIconSizes[index]));
    }
    return pixmap;
  }

  std::array<QPixmap, kAppIconSizeCount> m_pixmaps;
};

}  // namespace

QIcon AppIcon() {
  return QIcon(new CAppIconEngine);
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
