/*
 * Imports the forest plan's stand data from an XML file and lets the user choose a storey and,
 * optionally, a tree species from it. Three queries are shown side by side: the storeys, the
 * species entries of the current storey linked to it as master and detail, and the species
 * codebook. Scrolling the species entries or the codebook moves the other one to the matching
 * abbreviation, with a flag that stops them chasing each other. ShowDb re-reads the tables at
 * every showing, and done closes them again at every close. chooseStand and chooseSpecies preset
 * the position, run the dialog modally and read the result back.
 */
#include "reports/tfporostyxml.h"

#include "base/error.h"
#include "app/tfglobal.h"
#include "reports/lhpimport.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/fieldform.h"
#include "widgets/statusline.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace kmenak {

namespace {

// A label whose shortcut moves focus to its field.
QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TFPorostyXml::TFPorostyXml(TFGlobal& global, QWidget* parent)
    : QDialog(parent),
      ScreenBase(global),
      etaz_(global.FDConnectionKmenak, QStringLiteral("select * from LhpEtaz")),
      drv_(global.FDConnectionKmenak, QStringLiteral("select * from LhpDrv")),
      drevina_(global.FDConnectionCiselnik, QStringLiteral("select * from C_Drevina order by NKOD"))
{
    setWindowTitle(QStringLiteral("Data LHP/LHO"));
    // The main window's button shows it modally too.
    setModal(true);

    // The species entries follow the current storey through IdEtaz, so they must be opened after
    // the storeys.
    drv_.setMaster(&etaz_, QStringLiteral("IdEtaz"), QStringLiteral("IdEtaz"));
    listen(drv_.afterScroll, [this] { drvAfterScroll(); });
    listen(drevina_.afterScroll, [this] { drevinaAfterScroll(); });

    // The plan code and name follow the storey table's current row and cannot be edited, either
    // through the field or in the widget.
    lhcKod_ = new DBEdit(this);
    lhcKod_->setField(&etaz_, QStringLiteral("LHC_KOD"));
    lhcNaz_ = new DBEdit(this);
    lhcNaz_->setField(&etaz_, QStringLiteral("LHC_NAZ"));
    for (DBEdit* edit : {lhcKod_, lhcNaz_}) {
        edit->setFieldReadOnly(true);
        edit->setReadOnly(true);
        edit->setDialogs(&dialogs());
    }
    // The storey count and the chosen abbreviation are plain text set by the code, not bound to a
    // field.
    pocetEtazi_ = new QLineEdit(this);
    drZkr_ = new QLineEdit(this);
    for (QLineEdit* edit : {pocetEtazi_, drZkr_})
        edit->setReadOnly(true);

    // All three grids are read-only, so the dialog only shows and chooses.
    auto grid = [this](DataSet* dataSet, DataSetModel*& model) {
        model = new DataSetModel(dataSet, this);
        model->setDialogs(&dialogs());
        auto* g = new DBGrid(this);
        g->setDialogs(&dialogs());
        g->setModel(model);
        g->setReadOnly(true);
        return g;
    };
    gridEtaz_ = grid(&etaz_, etazModel_);
    gridDrv_ = grid(&drv_, drvModel_);
    gridDrevina_ = grid(&drevina_, drevinaModel_);
    // Only the codebook gets named columns; the code column is 30 wide and is passed false, and
    // the last column stretches.
    applyColumns(*drevinaModel_, *gridDrevina_,
                 {{QStringLiteral("NKOD"), QStringLiteral("Kód"), {}, false, 30},
                  {QStringLiteral("CKOD"), QStringLiteral("Zkratka")},
                  {QStringLiteral("POPIS_CS"), QStringLiteral("Název")}});
    gridDrevina_->horizontalHeader()->setStretchLastSection(true);

    nacist_ = new QPushButton(QStringLiteral("Načíst data LHP/LHO"), this);
    vybrat_ = new QPushButton(QStringLiteral("Vybrat"), this);
    // Enter in the dialog picks the current row.
    vybrat_->setDefault(true);
    zpet_ = new QPushButton(QStringLiteral("&Zpět"), this);
    connect(nacist_, &QPushButton::clicked, this, &TFPorostyXml::BNacistClick);
    connect(vybrat_, &QPushButton::clicked, this, &TFPorostyXml::BVybratClick);
    connect(zpet_, &QPushButton::clicked, this, &QDialog::reject);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(caption(QStringLiteral("Kód LHC"), lhcKod_, this));
    boxes->addWidget(lhcKod_, 1);
    boxes->addWidget(caption(QStringLiteral("Název LHC"), lhcNaz_, this));
    boxes->addWidget(lhcNaz_, 3);
    boxes->addWidget(caption(QStringLiteral("Počet etáží"), pocetEtazi_, this));
    boxes->addWidget(pocetEtazi_, 1);
    boxes->addWidget(caption(QStringLiteral("Vybraná dřevina"), drZkr_, this));
    boxes->addWidget(drZkr_, 1);
    auto* grids = new QHBoxLayout;
    grids->addWidget(gridEtaz_, 5);
    grids->addWidget(gridDrv_, 2);
    grids->addWidget(gridDrevina_, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(nacist_);
    buttons->addStretch();
    buttons->addWidget(vybrat_);
    buttons->addWidget(zpet_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
    // The status line shows the import summary that XmlToDb writes.
    addStatusLine(this);
    resize(1100, 560);
}

void TFPorostyXml::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing, including the one started by exec in the choose methods, re-reads the tables
    // and positions on the preset values.
    ShowDb();
}

std::optional<ScreenBase::MainWindowButton> TFPorostyXml::mainWindowButton() const
{
    return MainWindowButton{
        QStringLiteral("Data LHP/LHO"),
        QStringLiteral("Načtení dat LHP z výměnného formátu informačního standardu lesního hospodářství.")};
}

void TFPorostyXml::prepareForPicture() { ShowDb(); }

void TFPorostyXml::ShowDb()
{
    // Any failure in these steps is handled by guard, and the steps after it are skipped.
    guard([&] {
        // Re-read: an import or a restore may have replaced the tables.
        etaz_.close();
        etaz_.open();
        // The first storey is current unless the IdEtaz locate below finds the preset one.
        etaz_.first();
        pocetEtazi_->setText(QString::number(etaz_.recordCount()));
        // An empty text means a storey can be chosen; any other text disables Vybrat and tells why
        // in its tooltip.
        const QString noChoice = storeyChoiceProblem(etaz_.recordCount());
        vybrat_->setEnabled(noChoice.isEmpty());
        vybrat_->setToolTip(noChoice);
        // Opened after the storeys, so it starts as the detail of the current storey.
        drv_.open();
        for (DBGrid* grid : {gridEtaz_, gridDrv_})
            grid->resizeColumnsToContents();
        // Reopened like the storeys, so a restored codebook is read again.
        drevina_.close();
        drevina_.open();
        etaz_.locate(QStringLiteral("IdEtaz"), {IdEtaz});
        // A species code below 1 means none was given: the codebook follows the abbreviation of
        // the current species entry, when there is one. Otherwise the code itself is looked up.
        if (DrKod < 1) {
            if (drv_.currentRow() >= 0)
                drevina_.locate(QStringLiteral("CKOD"), {drv_.value(QStringLiteral("DR_ZKR"))});
        } else {
            drevina_.locate(QStringLiteral("NKOD"), {DrKod});
        }
    });
}

void TFPorostyXml::drvAfterScroll()
{
    // Skipped while the other handler is moving this table, when the codebook is closed, or with
    // no species entry.
    if (syncing_ || !drevina_.isActive() || drv_.currentRow() < 0)
        return;
    // The scope guard clears the flag even if locate throws, so later scrolling still syncs.
    syncing_ = true;
    const auto done = qScopeGuard([this] { syncing_ = false; });
    drevina_.locate(QStringLiteral("CKOD"), {drv_.value(QStringLiteral("DR_ZKR"))});
}

void TFPorostyXml::drevinaAfterScroll()
{
    // The abbreviation box follows the codebook on every scroll, including one made while syncing,
    // and is cleared when no row is current.
    const bool onRow = drevina_.isActive() && drevina_.currentRow() >= 0;
    drZkr_->setText(onRow ? drevina_.value(QStringLiteral("CKOD")).toString() : QString());
    // The entry is searched by storey and abbreviation together, so it only moves within the
    // current storey's entries.
    if (syncing_ || !onRow || !drv_.isActive() || etaz_.currentRow() < 0)
        return;
    syncing_ = true;
    const auto done = qScopeGuard([this] { syncing_ = false; });
    drv_.locate(QStringLiteral("IdEtaz;DR_ZKR"),
                {etaz_.value(QStringLiteral("IdEtaz")), drevina_.value(QStringLiteral("CKOD"))});
}

void TFPorostyXml::BNacistClick()
{
    FileDialog dialog;
    // The dialog starts in the backups folder; an empty name means it was cancelled.
    dialog.folder = global().paths().zalohy();
    dialog.filter = QStringLiteral("xml|*.xml|all|*.*");
    dialog.defaultSuffix = QStringLiteral("xml");
    const QString file = dialogs().openFileName(dialog);
    if (!file.isEmpty())
        XmlToDb(file);
}

void TFPorostyXml::XmlToDb(const QString& xmlFile)
{
    // The detail is closed before its master, and both before the import, which may replace their
    // tables.
    drv_.close();
    etaz_.close();
    PlanImportCounts counts;
    bool imported = false;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The wait cursor is restored when the block ends, even if the import throws, and before
        // any message is shown.
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        // guard reports whether the import ran without error; on failure counts keeps its default
        // values.
        imported = guard([&] {
            counts = global().Lhp().XmlToDb(xmlFile, dialogs().progress(QStringLiteral("Import porostů"), true));
        });
    }
    // A refused file left the tables as they were; they are shown again.
    ShowDb();
    // The summary is written to the status line only after a successful import.
    if (imported)
        dialogs().status(planImportSummary(global().paths().shown(xmlFile), counts));
    // The stands are in; the shapes that could not be used and the stands
    // kept from an earlier plan are named.
    constexpr int kShown = 20;
    // Shows at most 20 lines: 25 lines give the first 20 and a line saying 5 more.
    const auto listed = [&](const QStringList& lines) {
        QString text = lines.mid(0, kShown).join(QLatin1Char('\n'));
        if (lines.size() > kShown)
            text += QStringLiteral("\n… a dalších %1.").arg(lines.size() - kShown);
        return text;
    };
    // Each problem adds its own paragraph; with none, no message appears.
    QStringList parts;
    const QStringList refused = refusedShapeLines(counts);
    if (!refused.isEmpty())
        parts.append(QStringLiteral("Tvary %1 porostních skupin byly uloženy, tvary těchto %2 porostních skupin byly "
                                    "odmítnuty:\n\n%3")
                         .arg(counts.shapes)
                         .arg(refused.size())
                         .arg(listed(refused)));
    if (!counts.storeysOutOfPlan.isEmpty())
        parts.append(QStringLiteral("Tyto etáže (%1) už v plánu nejsou, ale odkazují na ně lokality, výkony nebo stav, "
                                    "proto zůstaly uloženy (se svým dřívějším tvarem) a jsou označeny jako mimo "
                                    "platný plán:\n\n%2")
                         .arg(counts.storeysOutOfPlan.size())
                         .arg(listed(counts.storeysOutOfPlan)));
    if (!counts.damagedMapSetAside.isEmpty())
        parts.append(QStringLiteral("Mapa porostních skupin byla poškozená, je vytvořena znovu z plánu; poškozený "
                                    "soubor zůstal uložen jako %1.")
                         .arg(QDir::toNativeSeparators(counts.damagedMapSetAside)));
    if (!parts.isEmpty())
        dialogs().message(QStringLiteral("Porosty jsou načteny. ") + parts.join(QStringLiteral("\n\n")));
}

void TFPorostyXml::BVybratClick()
{
    // Without a current storey the dialog stays open and nothing is changed.
    if (!etaz_.isActive() || etaz_.isEmpty())
        return;
    LHC = etaz_.value(QStringLiteral("LHC_KOD")).toLongLong();
    Odd = etaz_.value(QStringLiteral("ODD")).toLongLong();
    Dil = etaz_.value(QStringLiteral("DIL")).toString();
    Por = etaz_.value(QStringLiteral("POR")).toString();
    Etaz = etaz_.value(QStringLiteral("ETAZ")).toString();
    IdEtaz = etaz_.value(QStringLiteral("IdEtaz")).toLongLong();
    // The species code is only replaced when the codebook has a current row; otherwise the
    // previous DrKod stays.
    if (drevina_.isActive() && drevina_.currentRow() >= 0)
        DrKod = drevina_.value(QStringLiteral("NKOD")).toInt();
    accept();
}

std::optional<qint64> TFPorostyXml::chooseStand(qint64 idEtaz)
{
    // Read by ShowDb when exec shows the dialog, so the list opens on this storey.
    IdEtaz = idEtaz;
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return IdEtaz;
}

std::optional<int> TFPorostyXml::chooseSpecies(qint64 idEtaz, int drKod)
{
    IdEtaz = idEtaz;
    // A code below 1 lets the codebook follow the current storey's species instead.
    DrKod = drKod;
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return DrKod;
}

void TFPorostyXml::closeViews()
{
    // The detail is closed before its master, as in XmlToDb.
    drv_.close();
    etaz_.close();
    drevina_.close();
    // The abbreviation box is emptied, because closing the codebook does not clear it.
    drZkr_->clear();
}

void TFPorostyXml::done(int result)
{
    // Every close, accepted or rejected, closes the views, so the next showing reads them fresh.
    closeViews();
    QDialog::done(result);
}

} // namespace kmenak
