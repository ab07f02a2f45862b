#include "acquisition/PortReader.h"

#include "acquisition/ArrivalInbox.h"
#include "util/Clock.h"
#include "util/SanitizerHandOver.h"

#include <QSerialPort>

PortReader::PortReader(const Clock& clock, ArrivalInbox& inbox)
    : m_clock(clock), m_inbox(inbox), m_port(new QSerialPort(this)) {
    connect(m_port, &QSerialPort::readyRead, this, &PortReader::onReadyRead);
    connect(m_port, &QSerialPort::errorOccurred, this, &PortReader::onError);
}

PortReader::Refusal PortReader::open(const QString& device) {
    m_port->setPortName(device);
    // The line settings go in before opening: a pty refuses some of them once open.
    m_port->setBaudRate(QSerialPort::Baud2400);
    m_port->setDataBits(QSerialPort::Data7);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::TwoStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (m_port->open(QIODevice::ReadOnly))
        return {};
    Refusal refusal{m_port->errorString(), m_port->error() == QSerialPort::PermissionError};
    m_port->clearError();
    return refusal;
}

void PortReader::close() {
    if (m_port->isOpen())
        m_port->close();
}

void PortReader::readWaiting() {
    if (!m_port->isOpen())
        return;
    // A look that finds nothing is no fault of the device.
    if (!m_port->waitForReadyRead(0) && m_port->error() == QSerialPort::TimeoutError)
        m_port->clearError();
    hand(m_port->readAll());
}

void PortReader::onReadyRead() {
    hand(m_port->readAll());
}

void PortReader::hand(QByteArray chars) {
    if (chars.isEmpty())
        return;
    // Taken after the read, so no character is stamped before it was there.
    const double arrival = m_clock.moment();
    if (m_inbox.push(std::move(chars), arrival)) {
        const QueuedPost posting;
        emit arrived();
    }
}

void PortReader::onError() {
    const auto error = m_port->error();
    if (error == QSerialPort::NoError || !m_port->isOpen())
        return;
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError) {
        // What was read before the failure still counts.
        hand(m_port->readAll());
        m_port->close();
        if (m_inbox.markLost()) {
            const QueuedPost posting;
            emit arrived();
        }
    }
}
