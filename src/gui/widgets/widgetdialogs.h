#pragma once

#include "base/dialogs.h"
#include "widgets/qtdialogs.h"

namespace kmenak {

// The data-bound widgets report through the screen's dialogs, or through
// message boxes over themselves when the screen gave none.
inline void showMessage(Dialogs* dialogs, QWidget* parent, const QString& text)
{
    if (dialogs)
        dialogs->message(text);
    else
        QtDialogs(parent).message(text);
}

inline bool askQuestion(Dialogs* dialogs, QWidget* parent, const QString& text)
{
    return dialogs ? dialogs->question(text) : QtDialogs(parent).question(text);
}

} // namespace kmenak
