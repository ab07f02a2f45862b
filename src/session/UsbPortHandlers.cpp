#include "session/UsbPortHandlers.h"

#include "acquisition/PortMap.h"
#include "util/Prompts.h"

namespace {
bool usesListedPort(const TesterView& page, const QStringList& comPorts) {
    return comPorts.contains(PortMap::comName(page.comNumber()), Qt::CaseInsensitive);
}
} // namespace

// The lists are taken by value: a message box lets a further device change be handled inside it,
// and that must not change the lists this call is walking.
void reopenInsertedPorts(const QList<TesterView*>& pages, QStringList comPorts, Prompts& prompts) {
    const QList<TesterView*> walk = pages;
    for (TesterView* page : walk) {
        if (!usesListedPort(*page, comPorts))
            continue;
        if (!page->isPortOpen())
            page->openPort();
        prompts.errorBox(QStringLiteral("USB Inserted: ") + comPorts.join(QLatin1Char(',')));
    }
}

void closeRemovedPorts(const QList<TesterView*>& pages, QStringList comPorts, Prompts& prompts) {
    const QList<TesterView*> walk = pages;
    for (TesterView* page : walk) {
        if (!usesListedPort(*page, comPorts))
            continue;
        if (page->running()) {
            page->stopRun();
            prompts.errorBox(QStringLiteral("Instrument disconnectded: please check USB Cable"));
        }
        page->blankLeds();
        page->closePort();
    }
}
