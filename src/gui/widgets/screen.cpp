/*
 * Gives each screen its shared services and error handling. Construction registers the screen with
 * the keyboard rules and destruction removes it. Every user action runs through guard, which turns
 * a thrown Error into an error box, and guardLeave and postPending build on it. The registry links
 * screens back to itself as they are added.
 */
#include "widgets/screen.h"

#include "app/tfglobal.h"
#include "base/error.h"
#include "data/dataset.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/keyboard.h"

namespace kmenak {

ScreenBase::ScreenBase(TFGlobal& global) : global_(global)
{
    // Runs for each screen constructed, before this one is added. The destructor undoes only
    // addScreen.
    KeyboardRules::install();
    KeyboardRules::addScreen(this);
}

ScreenBase::~ScreenBase() { KeyboardRules::removeScreen(this); }

Dialogs& ScreenBase::dialogs() const { return global_.dialogs(); }

QWidget* ScreenBase::mainWindow() const { return registry_ ? registry_->mainWindow() : nullptr; }

bool ScreenBase::guard(const std::function<void()>& action) const
{
    try {
        action();
        return true;
    } catch (const Error& e) {
        // Only Error is caught. Any other exception passes through guard instead of reaching the
        // false below.
        dialogs().error(e.message());
    }
    return false;
}

bool ScreenBase::guardLeave(const QWidget& screen, const std::function<bool()>& leave) const
{
    // A text still being typed counts as typed work (the title bar's close
    // moves no focus that would hand it over); one its field refuses keeps
    // the screen open with its message.
    for (DBGrid* grid : screen.findChildren<DBGrid*>())
        if (grid->isVisible() && !grid->settle())
            return false;
    for (DBEdit* box : screen.findChildren<DBEdit*>())
        if (box->isVisible() && !box->settle())
            return false;
    // leave runs only once every visible grid and box has settled. A false answer from leave and a
    // thrown error both keep the screen open.
    bool leaving = false;
    return guard([&] { leaving = leave(); }) && leaving;
}

bool ScreenBase::postPending(DataSet& ds) const
{
    // Nothing to save counts as success, so callers may post without checking first.
    if (!ds.isActive() || !ds.isEditing())
        return true;
    bool posted = false;
    return guard([&] { posted = ds.post(); }) && posted;
}

void ScreenBase::listen(Event& event, std::function<void()> handler)
{
    subscriptions_.push_back(event.subscribe(std::move(handler)));
}

void ScreenRegistry::add(QWidget& window)
{
    windows_.push_back(&window);
    // Plain windows are only listed. Only ScreenBase windows get the back-pointer that findScreen
    // and mainWindow read.
    if (auto* screen = dynamic_cast<ScreenBase*>(&window)) {
        screen->registry_ = this;
        screens_.push_back(screen);
    }
}

} // namespace kmenak
