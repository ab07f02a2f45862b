// Shows the About box of a program file on the current display, grabs it from the screen and
// saves it: about_box_screenshot PROGRAM OUTPUT.png. Run under Xvfb by the test suite.

#include "widgets/AboutBox.h"
#include "widgets/QtPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(QFileInfo(output).absolutePath());

    QtPrompts prompts;
    AboutBox box(nullptr, prompts, program);
    box.show();
    box.activateWindow();
    int status = 1;
    QTimer::singleShot(800, &box, [&] {
        QPixmap shot;
        if (QScreen* screen = box.screen())
            shot = screen->grabWindow(box.winId());
        if (shot.isNull() || shot.width() < 50)
            shot = box.grab();
        if (shot.save(output)) {
            std::printf("%s: %dx%d, caption \"%s\"\n", qPrintable(output), shot.width(), shot.height(),
                        qPrintable(box.windowTitle()));
            status = 0;
        } else {
            std::fprintf(stderr, "cannot save %s\n", qPrintable(output));
        }
        app.quit();
    });
    app.exec();
    return status;
}
