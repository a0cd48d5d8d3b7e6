#include "base/dialogs.h"

namespace kmenak {

namespace {

// Messages carry Windows line ends in their fixed texts.
QByteArray printable(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t.toUtf8();
}

} // namespace

void ConsoleDialogs::message(const QString& text)
{
    std::fprintf(out_, "%s\n", printable(text).constData());
}

bool ConsoleDialogs::question(const QString& text)
{
    std::fprintf(out_, "%s\n-> %s\n", printable(text).constData(), answerYes_ ? "Ano" : "Ne");
    return answerYes_;
}

QString ConsoleDialogs::saveFileName(const FileDialog&) { return fileName_; }

QString ConsoleDialogs::openFileName(const FileDialog&) { return fileName_; }

} // namespace kmenak
