/*
 * Builds and runs the main window. The constructor prepares the database files and makes the four
 * maintenance buttons and the bottom row; addScreens, called once every screen exists, adds a
 * button for each screen that offers one, lays all buttons out three to a row and sets the tab
 * order. setDataModule ties the ledger line to the data module's events. A restore or a new empty
 * database calls dataReplaced, which refreshes the line and runs every registered action. Closing
 * asks the open screens first, then closes the data and saves the grid layouts.
 */
#include "app/tform1.h"

#include "app/services.h"
#include "base/error.h"
#include "app/paths.h"
#include "app/startup.h"
#include "app/tfglobal.h"
#include "app/version.h"
#include "widgets/dbgrid.h"
#include "widgets/screen.h"
#include "widgets/statusline.h"
#include "widgets/zoombar.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kmenak {

TForm1::TForm1(const AppPaths& paths, QWidget* parent) : QWidget(parent), paths_(paths)
{
    prepareDatabaseFiles(paths);

    setWindowTitle(QStringLiteral("BORVAN DŘÍVÍ"));

    const struct {
        const char* caption;
        const char* hint;
    } actions[] = {
        {"Záloha databáze", "Uloží kopii databáze do souboru (složka Zalohy)."},
        {"Obnova databáze", "Nahradí data databáze daty ze zálohy."},
        {"Prázdná databáze", "Nahradí databázi novou prázdnou databází."},
        {"Konec", "Ukončí program."},
    };
    // The buttons are looked up by caption below, so a caption changed here must change in its
    // connect as well.
    for (const auto& a : actions)
        actionButtons_.append(addButton(QString::fromUtf8(a.caption), QString::fromUtf8(a.hint)));
    connect(button(QStringLiteral("Záloha databáze")), &QPushButton::clicked, this, &TForm1::ZalohaClick);
    connect(button(QStringLiteral("Obnova databáze")), &QPushButton::clicked, this, &TForm1::ObnovaClick);
    connect(button(QStringLiteral("Prázdná databáze")), &QPushButton::clicked, this, &TForm1::PrazdnaClick);
    // Konec closes the window, so it takes the same closeEvent path as the window's own close
    // button.
    connect(button(QStringLiteral("Konec")), &QPushButton::clicked, this, &QWidget::close);

    zoomBar_ = new ZoomBar(this);
    lVerze_ = new QLabel(QStringLiteral("Verze: ") + QLatin1String(kVersion), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(zoomBar_);
    bottom->addWidget(lVerze_);
    bottom->addStretch();
    lEvidence_ = new QLabel(this);
    lEvidence_->setWordWrap(true);
    lEvidence_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    buttonGrid_ = new QGridLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttonGrid_);
    layout->addStretch();
    layout->addWidget(lEvidence_);
    layout->addLayout(bottom);
    addStatusLine(this);
}

QPushButton* TForm1::addButton(const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, this);
    b->setToolTip(hint);
    b->setMinimumHeight(32);
    // A second button with the same caption replaces the first in the map, though both stay on the
    // window.
    buttons_.insert(caption, b);
    return b;
}

void TForm1::addScreens(const ScreenRegistry& registry)
{
    // Three to a row: the screens' buttons in the registry's order, then the
    // maintenance actions.
    QList<QPushButton*> grid;
    for (ScreenBase* screen : registry.screens()) {
        auto* widget = dynamic_cast<QWidget*>(screen);
        if (const auto button = screen->mainWindowButton()) {
            // Only screens with a button are kept for closeEvent; screens_ holds guarded pointers,
            // so a screen deleted later reads there as null.
            screens_.append(widget);
            QPushButton* b = addButton(button->caption, button->hint);
            connect(b, &QPushButton::clicked, widget, [widget] {
                widget->show();
                widget->raise();
                widget->activateWindow();
            });
            grid.append(b);
        }
        for (const ScreenBase::SavedGrid& saved : screen->savedGrids())
            registerGridLayout(saved.section,
                               [grid = saved.grid] { return grid->visibleColumnsInDisplayOrder(); });
    }
    grid.append(actionButtons_);
    // The maintenance actions follow the screens' buttons; with three to a row, the fifth button
    // (index 4) goes to row 1, column 1.
    for (int i = 0; i < grid.size(); ++i)
        buttonGrid_->addWidget(grid[i], i / 3, i % 3);
    // Tab as laid out, the zoom bar last, though the screens' buttons were
    // made after it.
    QList<QWidget*> chain(grid.cbegin(), grid.cend());
    chain << zoomBar_->SpeedButton1() << zoomBar_->TrackBar1() << zoomBar_->SpeedButton2();
    // Each widget is chained to the one before it, so Tab runs through the buttons row by row and
    // ends on the zoom bar.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    // The registry's list is copied into the action, so it does not need the registry beyond this
    // call.
    afterDataReplaced([screens = registry.screens()] {
        for (ScreenBase* screen : screens)
            screen->dataReplaced();
    });

    setMinimumSize(535, 200);
    resize(std::max(535, sizeHint().width()), std::max(200, sizeHint().height()));
    // The zoom is made last, once the window has its layout and size.
    zoom_ = new ScreenZoom(this, zoomBar_, zoomBar_->TrackBar1());
}

void TForm1::setDataModule(TFGlobal* global, Dialogs* dialogs)
{
    global_ = global;
    dialogs_ = dialogs;
    // The enterprise opened, chosen, renamed or deleted, the data replaced
    // (they open anew) and the year's documents or closing (the stock is
    // rebuilt after each) all change what the line says.
    subscriptions_.clear();
    for (Event* event : {&global->FDTPodnik.afterOpen, &global->FDTPodnik.afterScroll, &global->FDTPodnik.afterPost,
                         &global->FDTPodnik.afterDelete, &global->services().stock.stockRebuilt})
        subscriptions_.push_back(event->subscribe([this] { showLedger(); }));
    // The line is filled at once too, since none of the subscribed events may fire before the
    // first change.
    showLedger();
}

void TForm1::showLedger()
{
    // Before setDataModule there is no data module, and the label keeps its text.
    if (global_)
        lEvidence_->setText(global_->services().hierarchy.ledgerDescription());
}

void TForm1::registerGridLayout(const QString& section, std::function<GridLayoutFile::Columns()> columns)
{
    gridLayouts_.append({section, std::move(columns)});
}

void TForm1::runMaintenance(const std::function<void()>& action)
{
    // Before the data module is set, the maintenance buttons do nothing; only Error is caught and
    // shown, any other exception passes on.
    if (!global_)
        return;
    try {
        action();
    } catch (const Error& e) {
        dialogs_->error(e.message());
    }
}

void TForm1::ZalohaClick()
{
    runMaintenance([this] { global_->services().maintenance.Zaloha(); });
}

void TForm1::ObnovaClick()
{
    runMaintenance([this] {
        // The screens are told only when the restore reports that the data were replaced.
        if (global_->services().maintenance.ObnovaDatabaze())
            dataReplaced();
    });
}

void TForm1::PrazdnaClick()
{
    runMaintenance([this] {
        if (global_->services().maintenance.PrazdnaDatabaze())
            dataReplaced();
    });
}

void TForm1::dataReplaced()
{
    showLedger();
    // as_const keeps the list from being copied while the actions run.
    for (const auto& action : std::as_const(afterDataReplaced_))
        action();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A screen with unsaved work asks first; "Storno" there keeps the
    // program running. The screens ask in the reverse of the registry's
    // order, the documents before the registers they come from.
    for (auto it = screens_.crbegin(); it != screens_.crend(); ++it) {
        QWidget* screen = *it;
        // Hidden screens are skipped; a visible screen whose close returns false keeps the whole
        // program open.
        if (screen && screen->isVisible() && !screen->close()) {
            event->ignore();
            return;
        }
    }
    // The data are closed only after every open screen has agreed to close.
    if (global_)
        global_->CloseData();
    if (!gridLayouts_.isEmpty()) {
        // The file is read first and only the registered sections are set before saving.
        GridLayoutFile file(paths_.layoutFile());
        file.load();
        for (const auto& [section, columns] : gridLayouts_)
            file.setColumns(section, columns());
        try {
            file.save();
        } catch (const Error& e) {
            if (dialogs_)
                dialogs_->error(e.message());
        }
    }
    event->accept();
    emit closed();
}

void TForm1::wheelEvent(QWheelEvent* event)
{
    // One notch is 120 units: a delta of 240 moves the zoom two steps, while any delta below 120
    // gives 0 and is ignored; the event is accepted either way so it does not pass on.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0)
        zoomBar_->setPosition(zoomBar_->position() + notches);
    event->accept();
}

} // namespace kmenak
