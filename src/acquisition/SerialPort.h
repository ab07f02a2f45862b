#pragma once

#include "acquisition/ArrivalInbox.h"
#include "acquisition/StampedBuffer.h"
#include "util/WorkerThread.h"

#include <QObject>
#include <functional>

class Clock;
class PortReader;

// A tester's serial port: numbered like the system's COM ports, fixed at the instrument's line
// settings (2400 baud, 7 data bits, no parity, 2 stop bits, no flow control). The port is read on
// a thread of its own, which stamps every chunk with the clock's time as it arrives, so a busy
// window delays when a line is shown but not the time it carries. Characters are announced by
// dataAvailable on the thread that owns this object; the handler takes them one by one with
// getChar and asks lastArrival when a character came.
class SerialPort : public QObject {
    Q_OBJECT
public:
    // Turns a port number into the device to open; the port map of the program.
    using DeviceResolver = std::function<QString(int)>;
    // Asked when a port with number 0 is opened; returns the chosen number or throws.
    using PortChooser = std::function<quint16()>;

    // The reader's thread stamps arrivals with the clock's moment; the day counts are worked out on
    // this object's thread.
    SerialPort(const Clock& clock, DeviceResolver resolver, QObject* parent = nullptr);
    ~SerialPort() override;

    quint16 comNumber() const { return m_comNumber; }
    void setComNumber(quint16 number) { m_comNumber = number; }
    void setPortChooser(PortChooser chooser) { m_chooser = std::move(chooser); }

    bool isOpen() const { return m_open; }
    // Throws KandeloError with the reason when the port cannot be opened.
    void open();
    // What arrived and was not taken yet is dropped.
    void close();

    // The next waiting character; throws InputBufferEmpty when none is waiting.
    char getChar() { return m_buffer.take(); }
    int waiting() const { return m_buffer.waiting(); }
    // When the character getChar returned last arrived, by the clock.
    double lastArrival() const { return m_buffer.lastArrival(); }
    // Announces at once everything that has arrived by now, in as many dataAvailable as it takes,
    // instead of a few lines a turn of the event loop.
    void announceArrived();
    // Reads what the device holds right now and announces it with everything else that arrived:
    // nothing that came before this call is left waiting.
    void announceEverythingArrived();

    // What waits to be taken, and what could not be kept since the port was opened.
    ArrivalInbox::Backlog backlog() const { return m_inbox.backlog(); }
    // When the oldest character still waiting arrived, as a day count; 0 when none waits.
    double oldestWaitingArrival() const { return m_buffer.oldestWaitingArrival(); }

signals:
    // count characters are waiting; the handler takes them all. A few lines' worth are announced in
    // one turn of the event loop; the rest follow in the next turns.
    void dataAvailable(quint16 count);
    // The device failed while open (unplugged, I/O error); the port has been closed.
    void portLost();

private:
    void startReader();
    // Runs a call on the reader's thread and waits for it.
    void onReader(const std::function<void()>& call);
    // Moves what the reader handed over into the buffer; false when the port is closed.
    bool bufferArrivals();
    void takeArrivals();
    void announceTurn();
    void emitDataAvailable(int waitingNow);

    const Clock& m_clock;
    DeviceResolver m_resolver;
    PortChooser m_chooser;
    quint16 m_comNumber = 0;
    bool m_open = false;
    bool m_turnPending = false;
    // The device failed after the characters still waiting.
    bool m_lostAfterBuffer = false;
    ArrivalInbox m_inbox;
    StampedBuffer m_buffer;
    WorkerThread m_readerThread{"serialReader"};
    PortReader* m_reader;
};
