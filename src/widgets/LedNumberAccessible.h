#pragma once

#include <QAccessibleWidget>

class LedNumber;

// What assistive technology reads of an LED display: its name ("Lamp 3") and, as value and as
// read-only text, exactly the text it shows (empty when blank).
class LedNumberAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit LedNumberAccessible(LedNumber* led);

    // Makes Qt build this interface for every LedNumber.
    static void install();

    QString text(QAccessible::Text kind) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // Read-only text: the shown text, no selection, no caret to move.
    void selection(int, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override;

private:
    const LedNumber* led() const;
};
