// A recorder in a process of its own, to be killed while readings wait: appends readings numbered
// from FIRST, COUNT of them, says "appended" and waits to be killed.
#include "datafile/DbCredentials.h"
#include "session/JournalingRecorder.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5)
        return 2;
    JournalingRecorder recorder(arguments[1], DbCredentials::fromSettings(nullptr), arguments[2]);
    const int first = arguments[3].toInt();
    for (int number = first; number < first + arguments[4].toInt(); ++number)
        recorder.appendReading(46000 + number / 86400.0, {QString::number(number), "1", "2", "3", "4"});
    std::puts("appended");
    std::fflush(stdout);
    for (int second = 0; second < 120; ++second)
        sleep(1);
    return 1;
}
