/*
 * Turns a Qt JSON parse failure into a Czech message. The byte offset Qt reports becomes a line
 * and a character column, followed by a Czech reason for the error kind and Qt's own error text.
 */
#include "base/jsonerror.h"

namespace kmenak {

namespace {

QString czechReason(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::NoError:
        return {};
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("objekt není uzavřen, chybí „}“ nebo čárka");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("za názvem chybí dvojtečka");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("seznam není uzavřen, chybí „]“ nebo čárka");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("mezi hodnotami chybí čárka");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("neplatná hodnota; text patří do uvozovek, desetinná čísla se píší s tečkou");
    case QJsonParseError::TerminationByNumber:
        return QStringLiteral("soubor končí uprostřed čísla");
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("neplatné číslo");
    case QJsonParseError::IllegalEscapeSequence:
        return QStringLiteral("neplatný znak za zpětným lomítkem");
    case QJsonParseError::IllegalUTF8String:
        return QStringLiteral("text není v kódování UTF-8");
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("text není uzavřen uvozovkami");
    case QJsonParseError::MissingObject:
        return QStringLiteral("chybí objekt");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("příliš hluboké vnoření");
    case QJsonParseError::DocumentTooLarge:
        return QStringLiteral("dokument je příliš velký");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("za koncem dokumentu následuje další text");
    }
    // Reached only by an error value that is none of the cases above.
    return QStringLiteral("neplatný zápis");
}

} // namespace

QString jsonErrorText(const QByteArray& text, const QJsonParseError& error)
{
    // Qt gives the offset in bytes; the user counts characters on a line.
    const QByteArray before = text.left(qBound(0, error.offset, int(text.size())));
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    const qsizetype line = before.count('\n') + 1;
    // The rest of the line is decoded as UTF-8 and counted in characters, so the two-byte é counts
    // once: five bytes give four characters and column 5.
    const qsizetype column = QString::fromUtf8(before.mid(lineStart)).size() + 1;
    return QStringLiteral("na řádku %1, ve sloupci %2: %3 (%4)")
        .arg(line)
        .arg(column)
        .arg(czechReason(error.error), error.errorString());
}

} // namespace kmenak
