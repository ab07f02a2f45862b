#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

// The program's own failures. Commands fail by throwing; the message is what the operator reads.
class KandeloError : public std::runtime_error {
public:
    explicit KandeloError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

inline QString errorMessage(const std::exception& error) {
    return QString::fromUtf8(error.what());
}
