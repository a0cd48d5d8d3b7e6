/*
 * A strip of tool buttons that steps through a dataset and inserts, deletes, edits, posts, cancels
 * and refreshes its rows. Each button's look comes from a table indexed by the Button value. Every
 * press, by mouse or by a call from outside, goes through click, which checks that the button is
 * enabled, asks beforeAction, runs the dataset operation and reports errors. Then clicked is
 * called, but only when the operation was carried out. updateButtons recomputes each button's
 * enabled state from the dataset's position and state whenever the dataset signals a change.
 */
#include "widgets/dbnavigator.h"

#include "data/dataset.h"
#include "widgets/widgetdialogs.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace kmenak {

namespace {

struct ButtonLook {
    const char* glyph;
    const char* hint;
};

// Entries are indexed by Button value, so their order must match the enum's.
constexpr ButtonLook kLooks[DBNavigator::kButtonCount] = {
    {"|◀", "První záznam"},     {"◀", "Předchozí záznam"},  {"▶", "Další záznam"},
    {"▶|", "Poslední záznam"},  {"+", "Vložit záznam"},     {"−", "Odstranit záznam"},
    {"▲", "Upravit záznam"},    {"✓", "Potvrdit změny"},    {"✗", "Zrušit změny"},
    {"↻", "Obnovit data"},
};

} // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < kButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(kLooks[i].glyph));
        b->setToolTip(QString::fromUtf8(kLooks[i].hint));
        b->setAutoRaise(false);
        const Button which = Button(i);
        // Routing the mouse through click gives it the same enabled check, handlers and error
        // reporting as calls from code.
        connect(b, &QToolButton::clicked, this, [this, which] { click(which); });
        layout->addWidget(b);
        buttons_[i] = b;
    }
    // Without a dataset every button starts disabled.
    updateButtons();
}

void DBNavigator::setDataSet(DataSet* dataSet)
{
    // Connections to the previous dataset are dropped, so it no longer updates this strip.
    for (const auto& c : std::as_const(connections_))
        disconnect(c);
    connections_.clear();
    dataSet_ = dataSet;
    if (dataSet_) {
        connections_ = {
            connect(dataSet_, &DataSet::dataReset, this, &DBNavigator::updateButtons),
            connect(dataSet_, &DataSet::currentRowChanged, this, &DBNavigator::updateButtons),
            connect(dataSet_, &DataSet::rowInserted, this, &DBNavigator::updateButtons),
            connect(dataSet_, &DataSet::rowRemoved, this, &DBNavigator::updateButtons),
            connect(dataSet_, &DataSet::stateChanged, this, &DBNavigator::updateButtons),
            connect(dataSet_, &QObject::destroyed, this, &DBNavigator::updateButtons, Qt::QueuedConnection),
        };
    }
    updateButtons();
}

void DBNavigator::setVisibleButtons(const QList<Button>& buttons)
{
    for (int i = 0; i < kButtonCount; ++i)
        buttons_[i]->setVisible(buttons.contains(Button(i)));
}

void DBNavigator::setButtonVisible(Button button, bool visible) { buttons_[int(button)]->setVisible(visible); }

// isHidden rather than isVisible, so a button counts as shown even while the navigator itself is
// not on screen.
bool DBNavigator::isButtonVisible(Button button) const { return !buttons_[int(button)]->isHidden(); }

void DBNavigator::setHint(Button button, const QString& hint) { buttons_[int(button)]->setToolTip(hint); }

QString DBNavigator::hint(Button button) const { return buttons_[int(button)]->toolTip(); }

void DBNavigator::updateButtons()
{
    const DataSet* ds = dataSet_;
    const bool active = ds && ds->isActive();
    const int row = active ? ds->currentRow() : -1;
    const int count = active ? ds->recordCount() : 0;
    const bool editing = active && ds->isEditing();
    const bool writable = active && !ds->isReadOnly();
    const auto set = [this](Button b, bool on) { buttons_[int(b)]->setEnabled(on); };
    // By position, not by the dataset's bof/eof: those are only set after a
    // step past the end, so the first row would still offer "first".
    set(Button::First, row > 0);
    set(Button::Prior, row > 0);
    set(Button::Next, row >= 0 && row < count - 1);
    set(Button::Last, row >= 0 && row < count - 1);
    set(Button::Insert, writable);
    set(Button::Delete, writable && row >= 0);
    set(Button::Edit, writable && row >= 0 && !editing);
    set(Button::Post, editing);
    set(Button::Cancel, editing);
    set(Button::Refresh, active);
}

void DBNavigator::click(Button button)
{
    DataSet* ds = dataSet_;
    // No dataset or a closed one: nothing happens, not even the handlers.
    if (!ds || !ds->isActive() || !buttons_[int(button)]->isEnabled())
        return;
    // A veto from beforeAction also skips clicked.
    if (beforeAction && !beforeAction(button))
        return;
    // append, remove, edit and post give false when they were not carried out. The step buttons
    // leave done true, so only those four can hold back clicked.
    bool done = true;
    try {
        switch (button) {
        case Button::First:
            ds->first();
            break;
        case Button::Prior:
            ds->prior();
            break;
        case Button::Next:
            ds->next();
            break;
        case Button::Last:
            ds->last();
            break;
        case Button::Insert:
            done = ds->append();
            break;
        case Button::Delete:
            // A table whose guard asks already is not asked about twice.
            if (confirmDelete_ && !ds->guards.beforeDeleteAsks
                && !askQuestion(dialogs_, this, QStringLiteral("Vymazat záznam ?")))
                return;
            done = ds->remove();
            break;
        case Button::Edit:
            done = ds->edit();
            break;
        case Button::Post:
            done = ds->post();
            break;
        case Button::Cancel:
            ds->cancel();
            break;
        case Button::Refresh:
            ds->refresh();
            break;
        }
    } catch (const Error& e) {
        // The dataset keeps its state (a failed post stays in editing).
        showError(dialogs_, this, e.message());
        return;
    }
    if (done && clicked)
        clicked(button);
}

} // namespace kmenak
