/*
 * Exposes a LedNumber to assistive technology as static text whose value and read-only text are
 * the display's current text. install() registers a factory with Qt once; Qt then calls it for
 * each object that needs an interface, and it answers only for LedNumber widgets. Every text
 * method reads led()->text() at the moment it is called.
 */
#include "widgets/LedNumberAccessible.h"

#include "widgets/LedNumber.h"

namespace {

// Returning nullptr for any other class leaves the interface to other factories or to Qt's
// defaults.
QAccessibleInterface* ledNumberFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("LedNumber") && object && object->isWidgetType())
        return new LedNumberAccessible(static_cast<LedNumber*>(object));
    return nullptr;
}

} // namespace

LedNumberAccessible::LedNumberAccessible(LedNumber* led) : QAccessibleWidget(led, QAccessible::StaticText) {}

void LedNumberAccessible::install() {
    // A function-local static is initialised only once, so repeated install() calls register the
    // factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(ledNumberFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

const LedNumber* LedNumberAccessible::led() const {
    return static_cast<const LedNumber*>(object());
}

QString LedNumberAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value)
        return led()->text();
    return QAccessibleWidget::text(kind);
}

void* LedNumberAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void LedNumberAccessible::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

QString LedNumberAccessible::text(int startOffset, int endOffset) const {
    // Offsets are character positions: text "12.5" with offsets 1 and 3 gives "2.".
    return led()->text().mid(startOffset, endOffset - startOffset);
}

int LedNumberAccessible::characterCount() const {
    return static_cast<int>(led()->text().size());
}

QString LedNumberAccessible::attributes(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}
