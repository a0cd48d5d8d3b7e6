#include "widgets/screen.h"

#include "app/tfglobal.h"
#include "base/error.h"
#include "data/dataset.h"
#include "widgets/keyboard.h"

namespace kmenak {

ScreenBase::ScreenBase(TFGlobal& global) : global_(global)
{
    KeyboardRules::install();
    KeyboardRules::addScreen(this);
}

ScreenBase::~ScreenBase() { KeyboardRules::removeScreen(this); }

Dialogs& ScreenBase::dialogs() const { return global_.dialogs(); }

bool ScreenBase::guard(const std::function<void()>& action) const
{
    try {
        action();
        return true;
    } catch (const Error& e) {
        dialogs().message(e.message());
    }
    return false;
}

bool ScreenBase::guardLeave(const std::function<bool()>& leave) const
{
    bool leaving = false;
    return guard([&] { leaving = leave(); }) && leaving;
}

bool ScreenBase::postPending(DataSet& ds) const
{
    if (!ds.isActive() || !ds.isEditing())
        return true;
    bool posted = false;
    return guard([&] { posted = ds.post(); }) && posted;
}

void ScreenBase::listen(Event& event, std::function<void()> handler)
{
    subscriptions_.push_back(event.subscribe(std::move(handler)));
}

} // namespace kmenak
