#pragma once

#include <QString>

// Number texts handed to the engine, which reads a point as decimal separator whatever the
// operator's locale.
namespace NumberText {

// Fixed notation with two decimals: 43509.6458 gives "43509.65".
QString fixedTwoDecimals(double value);

} // namespace NumberText
