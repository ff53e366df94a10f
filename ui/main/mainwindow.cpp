#include "ui/main/mainwindow.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("BrelvoClient"));
    move(200, 200);
    resize(1180, 620);
}
