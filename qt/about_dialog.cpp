#include "qt/about_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "qt/application.h"
#include "qt/dialog_units.h"

namespace {

constexpr int kTemplateWidth = 170;
constexpr int kTemplateHeight = 62;

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("IDD_ABOUT"));
  setWindowTitle(QStringLiteral("About Dravelin"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  const CDialogUnits units(font());
  setFixedSize(units.X(kTemplateWidth), units.Y(kTemplateHeight));

  // An icon control takes the size of the icon, not that of its box.
  const int iconSize = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(AppIcon().pixmap(iconSize, iconSize));
  icon->setGeometry(QRect(units.Rect(14, 14, 21, 20).topLeft(), QSize(iconSize, iconSize)));

  struct Line {
    const char* name;
    const char* text;
    int y;
  };
  const Line lines[] = {
      {"version", "Yendrim, Version 1.0", 14},
      {"description", "Recorder storage planner", 26},
  };
  // A line wider than its template box (a wider font than the template was
  // drawn for) widens the box and moves OK along, instead of being cut.
  int extra = 0;
  for (const Line& line : lines) {
    auto* label = new QLabel(QString::fromLatin1(line.text), this);
    label->setObjectName(QString::fromLatin1(line.name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QRect rect = units.Rect(42, line.y, 114, 8);
    extra = std::max(extra, label->sizeHint().width() - rect.width());
    rect.setWidth(std::max(rect.width(), label->sizeHint().width()));
    rect.setHeight(std::max(rect.height(), label->sizeHint().height()));
    label->setGeometry(rect);
  }
  setFixedWidth(width() + extra);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("IDOK"));
  ok->setAutoDefault(true);
  ok->setDefault(true);
  ok->setGeometry(units.Rect(113, 41, 50, 14).translated(extra, 0));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  ok->setFocus(Qt::OtherFocusReason);
}
