// The application icon, drawn lazily, against an icon that holds the
// pixmaps of RenderAppIcon at every size of kAppIconSizes: the same pixels
// for every size, scale, mode and state asked for, on the offscreen
// platform.

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include "qt/application.h"

namespace {

// Compares the icon from AppIcon with a plain QIcon built here from ready-made pixmaps. A test
// asks both icons for the same thing and expects equal answers: pixmaps, device pixel ratios,
// actual sizes, painted images and lists of sizes. Both icons are built anew in each comparing
// test, so no pixmap is carried over from one QIcon object to another. One test leaves the
// reference out and holds the icon directly against RenderAppIcon.
QIcon ReferenceIcon() {
  QIcon icon;
  for (const int size : kAppIconSizes) {
    icon.addPixmap(QPixmap::fromImage(RenderAppIcon(size)));
  }
  return icon;
}

QImage Painted(const QIcon& icon, const QRect& rect, QIcon::Mode mode) {
  // QRect::right() is left + width - 1, so one clear column and row remain beyond the rect: a 16
  // pixel rect at (1, 1) gives an 18 by 18 image. Drawing that strays outside the rect shows up
  // there.
  QImage image(rect.right() + 2, rect.bottom() + 2, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  icon.paint(&painter, rect, Qt::AlignCenter, mode);
  painter.end();
  return image;
}

}  // namespace

Q_DECLARE_METATYPE(QIcon::Mode)
Q_DECLARE_METATYPE(QIcon::State)

class AppIconTest : public QObject {
  Q_OBJECT

 private slots:
  void drawnSizesAreRenderAppIcon();
  void sameAsPixmapIcon_data();
  void sameAsPixmapIcon();
  void sameSizes();
};

void AppIconTest::drawnSizesAreRenderAppIcon() {
  const QIcon icon = AppIcon();
  for (const int size : kAppIconSizes) {
    const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
    // QImage equality also looks at the format, which for a pixmap's image depends on the
    // platform, hence the conversion first.
    QCOMPARE(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), RenderAppIcon(size));
  }
}

void AppIconTest::sameAsPixmapIcon_data() {
  QTest::addColumn<int>("size");
  QTest::addColumn<qreal>("scale");
  QTest::addColumn<QIcon::Mode>("mode");
  QTest::addColumn<QIcon::State>("state");
  const int sizes[] = {1, 15, 16, 20, 32, 40, 48, 50, 64, 100, 128, 200, 256, 300};
  const qreal scales[] = {1.0, 1.5, 2.0};
  const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
  for (const int size : sizes) {
    for (const qreal scale : scales) {
      for (const QIcon::Mode mode : modes) {
        for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
          QTest::addRow("%d@%gx mode %d state %d", size, scale, int(mode), int(state))
              << size << scale << mode << state;
        }
      }
    }
  }
}

void AppIconTest::sameAsPixmapIcon() {
  QFETCH(int, size);
  QFETCH(qreal, scale);
  QFETCH(QIcon::Mode, mode);
  QFETCH(QIcon::State, state);
  const QIcon icon = AppIcon();
  const QIcon reference = ReferenceIcon();
  const QSize wanted(size, size);
  const QPixmap pixmap = icon.pixmap(wanted, scale, mode, state);
  const QPixmap expected = reference.pixmap(wanted, scale, mode, state);
  QCOMPARE(pixmap.devicePixelRatio(), expected.devicePixelRatio());
  QCOMPARE(pixmap.toImage(), expected.toImage());
  QCOMPARE(icon.actualSize(wanted, mode, state), reference.actualSize(wanted, mode, state));
  const QRect rect(1, 1, size, size);
  QCOMPARE(Painted(icon, rect, mode), Painted(reference, rect, mode));
}

void AppIconTest::sameSizes() {
  const QIcon icon = AppIcon();
  const QIcon reference = ReferenceIcon();
  QVERIFY(!icon.isNull());
  for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
    for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
      QCOMPARE(icon.availableSizes(mode, state), reference.availableSizes(mode, state));
    }
  }
}

QTEST_MAIN(AppIconTest)
#include "app_icon_test.moc"
