#pragma once

#include "util/KandeloError.h"

// The engine refused a value for its column (it does not fit, or is no number of its kind): the row
// that carries it can never be stored, while other rows may.
class ValueRejected : public KandeloError {
public:
    using KandeloError::KandeloError;
};
