#include "datafile/NumberText.h"

namespace NumberText {

QString fixedTwoDecimals(double value) {
    // QString::number never uses the locale.
    return QString::number(value, 'f', 2);
}

} // namespace NumberText
