#pragma once

#include "base/error.h"

#include <QString>

#include <functional>

namespace kmenak {

// A long operation says how far it is through a callback: the part done
// out of the whole; the callback returns false when the user asked to stop.
using ProgressCallback = std::function<bool(qint64 done, qint64 total)>;

// The stop the user asked for. Thrown only where nothing has changed yet
// (or everything changed rolls back), so every operation that throws it
// leaves its data as they were.
class Cancelled : public AppError {
public:
    Cancelled() : AppError(QStringLiteral("Práce byla přerušena, data zůstala beze změny.")) {}
};

// What an operation holds to report its progress; a default one reports
// nowhere.
class Progress {
public:
    Progress() = default;
    explicit Progress(ProgressCallback callback) : callback_(std::move(callback)) {}

    // Reports; throws Cancelled when the user asked to stop.
    void step(qint64 done, qint64 total) const
    {
        if (callback_ && !callback_(done, total))
            throw Cancelled();
    }
    // Reports where a stop cannot be taken (past the point of no return, or
    // work whose half would mislead); a request to stop is not heard.
    void report(qint64 done, qint64 total) const
    {
        if (callback_)
            callback_(done, total);
    }

private:
    ProgressCallback callback_;
};

} // namespace kmenak
