// dravelin_icon_png DIR: writes the application icon as DIR/NxN/apps/dravelin.png
// for every size of the desktop icon theme. Exits with 1 when a file cannot
// be written.

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>

#include "qt/application.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dravelin_icon_png DIR\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  for (const int size : kAppIconSizes) {
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
    const QString file = dir + QStringLiteral("/dravelin.png");
    if (!QDir().mkpath(dir) || !RenderAppIcon(size).save(file, "PNG")) {
      std::fprintf(stderr, "dravelin_icon_png: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
