/*
 * Writes a statement's result rows to a text stream, stepping through them once after a header
 * line of column names.
 */
#include "tables.h"

#include "data/fieldvalue.h"
#include "data/database.h"

namespace kmenak {

void printRows(Statement& st, QTextStream& out)
{
    for (int i = 0; i < st.columnCount(); ++i)
        out << (i ? "\t" : "") << st.columnName(i);
    out << '\n';
    while (st.step()) {
        for (int i = 0; i < st.columnCount(); ++i) {
            const QVariant v = st.value(i);
            out << (i ? "\t" : "");
            // Doubles go through hundredthsText with the C locale, whatever the system locale is.
            if (v.typeId() == QMetaType::Double)
                out << hundredthsText(v.toDouble(), QLocale::c());
            else
                out << v.toString();
        }
        out << '\n';
    }
}

} // namespace kmenak
