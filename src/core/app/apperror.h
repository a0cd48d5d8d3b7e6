#pragma once

#include <QString>

#include <stdexcept>

namespace kmenak {

// A refused or failed operation, with the Czech message the user is shown.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace kmenak
