#pragma once

#include "life/LampLifeTracker.h"

#include <QString>

// The texts the operator reads about a lamp's life: under its display and in the alarms.
namespace LampStateText {

// "burning", "failed", "not fitted".
QString stateWord(LampState state);
// "burning 123.4 h", "FAILED 2026-12-13 14:02 after 512.3 h", "burning 2 h 05 min", "burning under
// 1 min" or "not fitted".
QString stateLine(const LampLife& life);
// Burn hours with one decimal, always with a point so a spreadsheet reads them alike everywhere.
QString hoursText(double seconds);
// A burn time or life to the precision it has: "40 s", "12 min", "2 h 05 min" below ten hours,
// "512.3 h" from there on, where a tenth of an hour is finer than anyone reads a life.
QString durationText(double seconds);
// "Lamp 4 (SN A4) failed at 2026-12-13 14:02 after 512.3 h" (or "after 12 min"); a lamp without a serial
// number says so.
QString failureAlarm(int channel, const QString& serialNumber, const LampLife& life);
// "instrument silent for more than 10 s"
QString silenceAlarm(double silenceSeconds);

} // namespace LampStateText
