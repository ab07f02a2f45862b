#pragma once

#include "util/KandeloError.h"

// The server of a data file could not be reached, or the connection to it was lost. Whatever was
// being written is not in the file; it may be written again once the server answers.
class ServerUnreachable : public KandeloError {
public:
    using KandeloError::KandeloError;
};

// The server of a data file took longer than the time limit to answer (a server that hangs, or a
// network that drops what is sent without refusing it); the connection to it was cut.
class ServerNotAnswering : public ServerUnreachable {
public:
    using ServerUnreachable::ServerUnreachable;
};
