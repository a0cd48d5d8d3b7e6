#pragma once

#include <QString>

#include <stdexcept>

namespace kmenak {

// Every failure the program reports carries the text the user is shown.
// Each boundary (a screen action, a command-line verb, the start-up) catches
// this one type and shows message().
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A refused or failed operation, with its Czech message.
class AppError : public Error {
public:
    using Error::Error;
};

// A file that cannot be read or written, with a Czech message naming it and
// the reason alone (what the system said), for a message about another file.
class FileError : public AppError {
public:
    explicit FileError(const QString& message, const QString& reason = {})
        : AppError(message), reason_(reason.isEmpty() ? message : reason)
    {
    }
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

// What the system said about a file (an errno value), in Czech: the usual
// causes in words of their own, any other as "neočekávaná chyba systému"
// with its number and the system's words; fallback when the value is 0, as
// where the system gave no number.
QString systemErrorText(int error, const QString& fallback = {});

} // namespace kmenak
