/*
 * Runs the port dialog for a tester's port or for a bare port number.
 */
#include "app/CommunicationCommand.h"

#include "util/KandeloError.h"
#include "util/Prompts.h"
#include "widgets/PortDialog.h"

#include <exception>

void selectTesterPort(TesterPort& port, PortCatalog& catalog, Prompts& prompts) {
    std::exception_ptr failure;
    {
        PortDialog dialog(catalog.presentPorts());
        if (port.comNumber() != 0)
            dialog.selectPort(port.comNumber());
        try {
            if (prompts.execDialog(dialog) == PortDialog::ResultOk) {
                port.close();
                port.setComNumber(static_cast<quint16>(dialog.selectedPortNumber()));
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // When open throws, its exception leaves here and the held failure is dropped.
    port.open();
    if (failure)
        std::rethrow_exception(failure);
}

quint16 askForPortNumber(PortCatalog& catalog, Prompts& prompts) {
    PortDialog dialog(catalog.presentPorts());
    if (prompts.execDialog(dialog) != PortDialog::ResultOk)
        throw KandeloError(QStringLiteral("No serial port selected."));
    return static_cast<quint16>(dialog.selectedPortNumber());
}
