#pragma once

#include <QString>

#include <cstdio>

namespace kmenak {

// Every message and question of the core goes through this interface; the
// desktop program shows boxes, the command line and tests answer by script.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void message(const QString& text) = 0;
    // Buttons "Ne" (the default) and "Ano"; true only for "Ano".
    virtual bool question(const QString& text) = 0;
};

// Never waits for input: messages and questions go to a stream, and every
// question takes the default answer "Ne", or "Ano" when told so.
class ConsoleDialogs : public Dialogs {
public:
    explicit ConsoleDialogs(bool answerYes = false, std::FILE* out = stderr)
        : answerYes_(answerYes), out_(out)
    {
    }
    void message(const QString& text) override;
    bool question(const QString& text) override;

private:
    bool answerYes_;
    std::FILE* out_;
};

} // namespace kmenak
