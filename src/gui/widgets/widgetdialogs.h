#pragma once

#include "base/dialogs.h"
#include "widgets/qtdialogs.h"

namespace kmenak {

// The data-bound widgets report refused input and failed edits through the
// screen's dialogs, or through boxes over themselves when the screen gave
// none.
inline void showError(Dialogs* dialogs, QWidget* parent, const QString& text)
{
    if (dialogs)
        dialogs->error(text);
    else
        QtDialogs(parent).error(text);
}

inline bool askQuestion(Dialogs* dialogs, QWidget* parent, const QString& text)
{
    return dialogs ? dialogs->question(text) : QtDialogs(parent).question(text);
}

} // namespace kmenak
