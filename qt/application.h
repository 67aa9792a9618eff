#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

class QApplication;

// The sizes, in pixels, at which the application icon is drawn for the
// desktop's icon theme (hicolor).
inline constexpr int kAppIconSizes[] = {16, 32, 48, 64, 128, 256};

// The application icon, a hard disk with a rising bar chart, drawn at
// `size` × `size` pixels on a transparent background.
QImage RenderAppIcon(int size);

// The application icon at every size of kAppIconSizes, drawn at a size when
// a pixmap of that size is first taken from the icon (or a copy of it): the
// same pixmaps, at every size, mode and scale, as an icon holding
// RenderAppIcon at every size of kAppIconSizes. Needs a QGuiApplication.
QIcon AppIcon();

// The application's name for a program started as `path`: the file name
// without its last extension ("dravelin" for "/usr/bin/dravelin",
// "Storage" for "Storage.exe"). Message boxes carry it as their caption.
QString ApplicationNameFromPath(const QString& path);

// Names the application after the file it was started from, ties it to the
// desktop entry "dravelin" and gives its windows the application icon.
void SetUpApplication(QApplication& app);
