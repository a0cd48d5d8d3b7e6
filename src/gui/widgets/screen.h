#pragma once

#include "base/event.h"

#include <functional>
#include <vector>

class QWidget;

namespace kmenak {

class DataSet;
class Dialogs;
class TFGlobal;

// What every screen has besides its widget: the data module and the dialogs,
// one guard that turns every error of an action into its message, the
// posting of a pending edit, and subscriptions to the shared tables' events
// that end with the screen. A screen derives from its Qt widget class first
// and from this second.
class ScreenBase {
public:
    // The screen's window gets the shared keys (widgets/keyboard.h).
    explicit ScreenBase(TFGlobal& global);
    ScreenBase(const ScreenBase&) = delete;
    ScreenBase& operator=(const ScreenBase&) = delete;
    virtual ~ScreenBase();

protected:
    TFGlobal& global() const { return global_; }
    Dialogs& dialogs() const;

    // Runs an action of the user; an error it throws is shown as its
    // message. False when it threw.
    bool guard(const std::function<void()>& action) const;
    // Whether the screen may be left: a text still typed in a grid cell or a
    // box is handed over first (a refused one stays, told), then leave
    // answers (asking about unsaved work itself); when it throws, the error
    // is shown and the screen stays.
    bool guardLeave(const QWidget& screen, const std::function<bool()>& leave) const;
    // Saves a row of ds still being edited; false (the user told) when it
    // cannot be saved.
    bool postPending(DataSet& ds) const;
    // Calls handler whenever event happens, as long as the screen lives.
    void listen(Event& event, std::function<void()> handler);

private:
    TFGlobal& global_;
    std::vector<Subscription> subscriptions_;
};

} // namespace kmenak
