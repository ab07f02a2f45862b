#pragma once

#include <QObject>
#include <QString>

class ArrivalInbox;
class Clock;
class QSerialPort;

// The serial port on a thread of its own: it reads whatever arrives as soon as the thread wakes,
// stamps it with the clock's moment right then and puts it in the inbox. Every call runs on the reader's
// thread.
class PortReader : public QObject {
    Q_OBJECT
public:
    PortReader(const Clock& clock, ArrivalInbox& inbox);

    struct Refusal {
        QString reason;
        bool permission = false;
    };
    // Opens the device at the instrument's line settings; returns why it cannot, or an empty
    // reason.
    Refusal open(const QString& device);
    void close();
    // Reads what the device holds now, without waiting for more.
    void readWaiting();

signals:
    // The inbox holds something the window's thread has not been told about yet.
    void arrived();

private:
    void onReadyRead();
    void onError();
    void hand(QByteArray chars);

    const Clock& m_clock;
    ArrivalInbox& m_inbox;
    QSerialPort* m_port;
};
