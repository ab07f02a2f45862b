#include "app/MainWindow.h"
#include "util/StopSignals.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kandelo");
    MainWindow window(QApplication::applicationFilePath(), QApplication::arguments().mid(1));
    window.showMaximized();
    // A logout, a shutdown or Ctrl+C ends the program as closing its window does.
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::received, &window, &MainWindow::closeWhenFree);
    // exit(), not quit(): quit() would close the window and so save Config.ini, which this
    // path must not do.
    if (window.exitRequested())
        QTimer::singleShot(0, &app, [] { QApplication::exit(0); });
    return QApplication::exec();
}
