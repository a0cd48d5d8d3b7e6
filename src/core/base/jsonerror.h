#pragma once

#include <QByteArray>
#include <QJsonParseError>
#include <QString>

namespace kmenak {

// Where and why text is no JSON, in Czech: "na řádku 3, ve sloupci 15:
// objekt není uzavřen, chybí „}“ nebo čárka (unterminated object)"; Qt's
// own words follow in parentheses.
QString jsonErrorText(const QByteArray& text, const QJsonParseError& error);

} // namespace kmenak
