#include <QApplication>

#include "core/modglobals.h"
#include "ui/main/mainwindow.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("BrelvoClient"));
    modGlobals::CreateObjects();
    MainWindow window;
    window.show();
    return app.exec();
}
