#pragma once

#include <QString>
#include <cstdint>

// What the operator reads when the engine refuses: where the engine's own text would leave them
// guessing (a lock, a missing table, a file that is no database), plain words first and the
// engine's text below them as the detail. Pure: reads a status vector, calls no engine.
namespace EngineErrors {

// The message for a failed engine call, from its status vector (pairs of argument kind and value,
// ended by isc_arg_end) and the engine's formatted text. The engine's text alone when no plain
// account is known.
QString operatorMessage(const std::intptr_t* statusVector, const QString& engineText);

// Whether the failure says the server of a file on a server cannot be reached or has gone away
// (network errors, a lost connection, a server shutting down): the data is not at fault, and the
// same statement may succeed once the server is back.
bool isConnectionLost(const std::intptr_t* statusVector);

// Whether the failure is a value its column cannot take (too large, too long, not a number): the
// row carrying it is at fault, and no retry stores it.
bool isValueRejected(const std::intptr_t* statusVector);

// A column of a kind that is no single value (a blob or an array).
QString unreadableColumn(const QString& column);

} // namespace EngineErrors
