#include "acquisition/SerialPort.h"

#include "acquisition/PortReader.h"
#include "util/Clock.h"
#include "util/DeviceAccess.h"
#include "util/KandeloError.h"
#include "util/SanitizerHandOver.h"

#include <QThread>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A thread that sleeps until characters arrive and then only reads and stamps them may run ahead
// of the window and of other programs without taking their time. Real-time scheduling at its
// lowest priority puts it on a core as soon as it wakes; a lower niceness alone still left it
// waiting up to 85 ms behind busy programs on a loaded two-core machine. Either needs a privilege
// most desktops do not grant; without it the reader keeps the usual weight.
void favourTheReader() {
    sched_param realTime{};
    realTime.sched_priority = ::sched_get_priority_min(SCHED_FIFO);
    if (::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &realTime) == 0)
        return;
    // Linux keeps a niceness per thread.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), -10);
}

// Characters announced in one turn of the event loop: four instrument lines. A backlog left by a
// window that was held up is worked off between its repaints, timers and other pages rather than
// in one long stretch.
constexpr int kCharsPerTurn = 100;

} // namespace

// Why a thread with Qt's serial port rather than a plain reader over the descriptor: the port keeps
// the line settings, the refusals' texts and the unplug detection the program has always had, and
// its event loop wakes on the descriptor as a blocking read would.
SerialPort::SerialPort(const Clock& clock, DeviceResolver resolver, QObject* parent)
    : QObject(parent), m_clock(clock), m_resolver(std::move(resolver)),
      m_reader(new PortReader(clock, m_inbox)) {
    m_reader->moveToThread(m_readerThread.thread());
    connect(m_readerThread.thread(), &QThread::finished, m_reader, &QObject::deleteLater);
    connect(m_reader, &PortReader::arrived, this, &SerialPort::takeArrivals, Qt::QueuedConnection);
}

SerialPort::~SerialPort() {
    if (!m_readerThread.isRunning()) {
        delete m_reader;
        return;
    }
    onReader([this] { m_reader->close(); });
    m_readerThread.stop();
}

void SerialPort::startReader() {
    if (m_readerThread.isRunning())
        return;
    m_readerThread.start([this](std::stop_token) {
        favourTheReader();
        m_readerThread.runEventLoop();
    });
}

void SerialPort::onReader(const std::function<void()>& call) {
    const QueuedPost posting;
    QMetaObject::invokeMethod(m_reader, handOver(call), Qt::BlockingQueuedConnection);
}

void SerialPort::open() {
    if (m_open)
        return;
    if (m_comNumber == 0) {
        if (!m_chooser)
            throw KandeloError("No serial port is selected");
        m_comNumber = m_chooser();
    }
    const QString device = m_resolver(m_comNumber);
    // Emptied before the reader may hand anything over: what it hands from now on is this opening's.
    m_inbox.clear();
    m_buffer.clear();
    startReader();
    PortReader::Refusal refusal;
    onReader([&] { refusal = m_reader->open(device); });
    if (!refusal.reason.isEmpty()) {
        QString message =
            QString("Unable to open COM%1 (%2): %3").arg(m_comNumber).arg(device, refusal.reason);
        const QString advice = refusal.permission ? deviceAccessAdvice(device) : QString();
        if (!advice.isEmpty())
            message += "\n\n" + advice;
        throw KandeloError(message);
    }
    m_open = true;
}

void SerialPort::close() {
    if (m_readerThread.isRunning())
        onReader([this] { m_reader->close(); });
    m_open = false;
    m_lostAfterBuffer = false;
    m_inbox.clear();
    m_buffer.clear();
}

bool SerialPort::bufferArrivals() {
    ArrivalInbox::Taken taken = m_inbox.takeAll();
    if (!m_open)
        return false;
    for (const ArrivalInbox::Arrival& arrival : taken.arrivals)
        m_buffer.append(arrival.chars, m_clock.dayOf(arrival.moment));
    m_lostAfterBuffer = m_lostAfterBuffer || taken.lost;
    return true;
}

void SerialPort::takeArrivals() {
    if (bufferArrivals() && !m_turnPending)
        announceTurn();
}

void SerialPort::announceArrived() {
    if (!bufferArrivals())
        return;
    while (m_open && waiting() > 0) {
        const int before = waiting();
        emitDataAvailable(before);
        if (waiting() >= before)
            break;
    }
    if (m_open && m_lostAfterBuffer && waiting() == 0) {
        close();
        emit portLost();
    }
}

void SerialPort::announceEverythingArrived() {
    if (!m_open)
        return;
    onReader([this] { m_reader->readWaiting(); });
    announceArrived();
}

void SerialPort::emitDataAvailable(int waitingNow) {
    emit dataAvailable(static_cast<quint16>(qMin(waitingNow, kCharsPerTurn)));
    // What the handler took no longer counts against the bound of what may wait.
    const StampedBuffer::Taken taken = m_buffer.takeTakenCount();
    m_inbox.worked(taken.chars, taken.lineEnds);
}

void SerialPort::announceTurn() {
    m_turnPending = false;
    const int before = waiting();
    if (before > 0 && m_open)
        emitDataAvailable(before);
    if (!m_open)
        return;
    // The handler takes every character it is told of, so nothing that arrived is dropped; one that
    // took none is not asked again until more arrives.
    const int left = waiting();
    if (left > 0 && left < before) {
        m_turnPending = true;
        QMetaObject::invokeMethod(this, &SerialPort::announceTurn, Qt::QueuedConnection);
        return;
    }
    // Lost after everything it read: the page has had all of that by now.
    if (m_lostAfterBuffer) {
        close();
        emit portLost();
    }
}
