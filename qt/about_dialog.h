#pragma once

#include <QDialog>

// The About box: the application icon, "Yendrim, Version 1.0", a line on
// what the program is, and OK. Modal to its parent, centred over it; OK,
// Enter, Escape and the close box end it.
class CAboutDlg : public QDialog {
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};
