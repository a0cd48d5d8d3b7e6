/*
 * Maps a column's declared SQL type to the kind and text length used to read and write it. Also
 * names each kind in Czech for error messages.
 */
#include "data/columnkind.h"

namespace kmenak {

ColumnType columnTypeFromDeclared(const QString& declaredType)
{
    const QString decl = declaredType.trimmed().toUpper();
    const qsizetype paren = decl.indexOf(QLatin1Char('('));
    // The declared type is trimmed and uppercased first, so "varchar (40)" gives the name VARCHAR.
    const QString name = (paren < 0 ? decl : decl.left(paren)).trimmed();
    int length = 0;
    if (paren >= 0) {
        const qsizetype close = decl.indexOf(QLatin1Char(')'), paren);
        const QString args = decl.mid(paren + 1, close < 0 ? -1 : close - paren - 1);
        // The length is the first argument inside the parentheses, up to a comma: "REAL (10, 2)"
        // gives 10, which Float ignores. A missing ")" takes the rest of the text, and an argument
        // that is no number gives 0.
        length = args.section(QLatin1Char(','), 0, 0).trimmed().toInt();
    }

    if (name == QLatin1String("INTEGER"))
        return {ColumnKind::Integer};
    if (name == QLatin1String("REAL") || name == QLatin1String("DOUBLE"))
        return {ColumnKind::Float};
    if (name == QLatin1String("BOOLEAN"))
        return {ColumnKind::Flag};
    if (name == QLatin1String("DATE"))
        return {ColumnKind::Date};
    if (name == QLatin1String("DATETIME"))
        return {ColumnKind::DateTime};
    if (name == QLatin1String("TEXT"))
        return length > 0 ? ColumnType{ColumnKind::Text, length} : ColumnType{ColumnKind::LongText};
    if (name == QLatin1String("STRING") || name == QLatin1String("VARCHAR") || name == QLatin1String("CHAR"))
        return {ColumnKind::Text, length > 0 ? length : kUnboundedStringLength};

    // Types this application never declares: follow SQLite's affinity rules.
    if (name.contains(QLatin1String("INT")))
        return {ColumnKind::Integer};
    if (name.contains(QLatin1String("CHAR")) || name.contains(QLatin1String("CLOB")))
        return {ColumnKind::Text, length > 0 ? length : kUnboundedStringLength};
    if (name.contains(QLatin1String("REAL")) || name.contains(QLatin1String("FLOA"))
        || name.contains(QLatin1String("DOUB")))
        return {ColumnKind::Float};
    // Anything matched by none of these, including an empty declared type, is read as LongText.
    return {ColumnKind::LongText};
}

QString expectedValueText(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer:
        return QStringLiteral("celé číslo");
    case ColumnKind::Float:
        return QStringLiteral("číslo");
    case ColumnKind::Flag:
        return QStringLiteral("True nebo False");
    case ColumnKind::Date:
        return QStringLiteral("datum ve tvaru d.M.rrrr");
    case ColumnKind::DateTime:
        return QStringLiteral("datum ve tvaru d.M.rrrr nebo d.M.rrrr h:mm:ss");
    case ColumnKind::Text:
    case ColumnKind::LongText:
        break;
    }
    // Text, LongText and any value outside the listed kinds all ask for text.
    return QStringLiteral("text");
}

} // namespace kmenak
