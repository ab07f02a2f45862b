#pragma once

#include <QtGlobal>

class PortCatalog;
class Prompts;

// What the port commands need of a tester's serial port.
class TesterPort {
public:
    virtual ~TesterPort() = default;
    virtual quint16 comNumber() const = 0;
    virtual void setComNumber(quint16 n) = 0;
    virtual bool isOpen() const = 0;
    // Throws the reason when the port cannot be opened.
    virtual void open() = 0;
    virtual void close() = 0;
};

// A TesterPort over any port class with these five members.
template <typename Port> class TesterPortOf final : public TesterPort {
public:
    explicit TesterPortOf(Port& port) : m_port(port) {}
    quint16 comNumber() const override { return m_port.comNumber(); }
    void setComNumber(quint16 n) override { m_port.setComNumber(n); }
    bool isOpen() const override { return m_port.isOpen(); }
    void open() override { m_port.open(); }
    void close() override { m_port.close(); }

private:
    Port& m_port;
};

// Tools > Communication on a tester: offers the present ports with the tester's own selected;
// OK closes the port and gives it the chosen number. Whatever the answer, and also when taking
// the choice fails, the port is opened at the end; an error from that opening is the one reported.
void selectTesterPort(TesterPort& port, PortCatalog& catalog, Prompts& prompts);

// For a port opened while its number is 0: asks for a port with the same dialog and returns the
// chosen number. Cancel throws "No serial port selected."
quint16 askForPortNumber(PortCatalog& catalog, Prompts& prompts);
