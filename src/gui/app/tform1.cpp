#include "app/tform1.h"

#include "app/services.h"
#include "base/error.h"
#include "app/paths.h"
#include "app/startup.h"
#include "app/tfglobal.h"
#include "app/version.h"
#include "widgets/notyet.h"
#include "widgets/statusline.h"
#include "widgets/zoombar.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kmenak {

namespace {

const QString kNotYet = notYetAvailable();

} // namespace

TForm1::TForm1(const AppPaths& paths, QWidget* parent) : QWidget(parent), paths_(paths)
{
    prepareDatabaseFiles(paths);

    setWindowTitle(QStringLiteral("BORVAN DŘÍVÍ"));

    auto* grid = new QGridLayout;
    const struct {
        const char* caption;
        const char* hint;
    } screens[] = {
        {"Podnik", "Podnik, jeho závody, střediska a úseky."},
        {"Doklady, sklady", "Lokality, odběratelé, výrobní a dodací lístky úseku a stav na jeho místech."},
        {"Stav", "Stav zásob: počáteční stav, výroba, odvoz, pohyby, konečný stav a roční uzávěrka."},
        {"Vystupy pro VKL", "Statistický výkaz Les 1-01 a jeho sešit."},
        {"Výrobní lístek", "Výrobní lístek"},
        {"Dodací a výkupní lístek", "Dodací lístek (odvoz, prodej) a výkupní lístek (nákup), elektronická přejímka "
                                    "a faktura."},
        {"Ceník sortimentů", "Ceník sortimentů s cenami a sazbami DPH."},
        {"Faktury", "Faktury podniku, jejich sešity a export EUDR."},
        {"Data LHP/LHO", "Načtení dat LHP z výměnného formátu informačního standardu lesního hospodářství."},
    };
    int index = 0;
    for (const auto& s : screens) {
        addButton(QString::fromUtf8(s.caption), QString::fromUtf8(s.hint));
        QPushButton* b = buttons_.value(QString::fromUtf8(s.caption));
        b->setEnabled(false);
        b->setToolTip(b->toolTip().isEmpty() ? kNotYet : b->toolTip() + QLatin1Char('\n') + kNotYet);
        grid->addWidget(b, index / 3, index % 3);
        ++index;
    }
    const struct {
        const char* caption;
        const char* hint;
    } actions[] = {
        {"Záloha databáze", "Uloží kopii databáze do souboru (složka Zalohy)."},
        {"Obnova databáze", "Nahradí data databáze daty ze zálohy."},
        {"Prázdná databáze", "Nahradí databázi novou prázdnou databází."},
        {"Konec", "Ukončí program."},
    };
    for (const auto& a : actions) {
        addButton(QString::fromUtf8(a.caption), QString::fromUtf8(a.hint));
        grid->addWidget(buttons_.value(QString::fromUtf8(a.caption)), index / 3, index % 3);
        ++index;
    }
    connect(button(QStringLiteral("Záloha databáze")), &QPushButton::clicked, this, &TForm1::ZalohaClick);
    connect(button(QStringLiteral("Obnova databáze")), &QPushButton::clicked, this, &TForm1::ObnovaClick);
    connect(button(QStringLiteral("Prázdná databáze")), &QPushButton::clicked, this, &TForm1::PrazdnaClick);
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
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(lEvidence_);
    layout->addLayout(bottom);
    addStatusLine(this);

    setMinimumSize(535, 200);
    resize(std::max(535, sizeHint().width()), std::max(200, sizeHint().height()));
    zoom_ = new ScreenZoom(this, zoomBar_, zoomBar_->TrackBar1());
}

void TForm1::addButton(const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, this);
    b->setToolTip(hint);
    b->setMinimumHeight(32);
    buttons_.insert(caption, b);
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
    showLedger();
}

void TForm1::showLedger()
{
    if (global_)
        lEvidence_->setText(global_->services().hierarchy.ledgerDescription());
}

void TForm1::registerScreen(const QString& caption, QWidget* screen)
{
    QPushButton* b = button(caption);
    if (!b)
        qFatal("TForm1: no button \"%s\" for a screen", qPrintable(caption));
    b->setEnabled(true);
    screens_.append(screen);
    QString hint = b->toolTip();
    hint.remove(QLatin1Char('\n') + kNotYet).remove(kNotYet);
    b->setToolTip(hint);
    connect(b, &QPushButton::clicked, screen, [screen] {
        screen->show();
        screen->raise();
        screen->activateWindow();
    });
}

void TForm1::registerGridLayout(const QString& section, std::function<GridLayoutFile::Columns()> columns)
{
    gridLayouts_.append({section, std::move(columns)});
}

void TForm1::runMaintenance(const std::function<void()>& action)
{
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
    for (const auto& action : std::as_const(afterDataReplaced_))
        action();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A screen with unsaved work asks first; "Storno" there keeps the
    // program running. The documents, registered last, ask first.
    for (auto it = screens_.crbegin(); it != screens_.crend(); ++it) {
        QWidget* screen = *it;
        if (screen && screen->isVisible() && !screen->close()) {
            event->ignore();
            return;
        }
    }
    if (global_)
        global_->CloseData();
    if (!gridLayouts_.isEmpty()) {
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
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0)
        zoomBar_->setPosition(zoomBar_->position() + notches);
    event->accept();
}

} // namespace kmenak
