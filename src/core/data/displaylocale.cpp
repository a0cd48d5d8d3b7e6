#include "data/displaylocale.h"

namespace kmenak {

QLocale displayLocale()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Czech, QLocale::Czechia);
    // Czech grouping is a no-break space, which nobody wants in an amount.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace kmenak
