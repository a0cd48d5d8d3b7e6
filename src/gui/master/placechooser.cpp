/*
 * Base of the modal place choosers: a splitter with a read-only grid of places on the left and a
 * read-only grid of the selected place's stock on the right, each from its own query. Subclasses
 * give the SQL and the hooks prepareList, positionList, bindStock, takeResult and BPridatClick,
 * and the base calls them in a fixed order. fill, run on each non-spontaneous show and before a
 * picture, copies the confirmed-only switch from the stock service, loads locality types when a
 * type column was set, has ObnovStav run, reads the list, positions it and reads the stock. Every
 * scroll of the list rebinds and re-reads the stock. OK takes the result only while the list has a
 * current row.
 */
#include "master/placechooser.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "documents/register.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbgrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace kmenak {

// Both queries are only constructed here on the Kmenak connection; they are first opened by
// reloadList and reloadStock.
PlaceChooser::PlaceChooser(TFGlobal& global, const QString& caption, const QString& addCaption,
                           const QString& listSql, const QString& stockSql, QWidget* parent)
    : QDialog(parent), ScreenBase(global), list_(global.FDConnectionKmenak, listSql),
      stock_(global.FDConnectionKmenak, stockSql)
{
    setWindowTitle(caption);
    setModal(true);
    listModel_ = new DataSetModel(&list_, this);
    listModel_->setDialogs(&global.dialogs());
    stockModel_ = new DataSetModel(&stock_, this);
    stockModel_->setDialogs(&global.dialogs());
    listGrid_ = new DBGrid(this);
    listGrid_->setModel(listModel_);
    listGrid_->setReadOnly(true);
    listGrid_->setDialogs(&global.dialogs());
    stockGrid_ = new DBGrid(this);
    stockGrid_->setModel(stockModel_);
    stockGrid_->setReadOnly(true);
    stockGrid_->setDialogs(&global.dialogs());
    // A description last in a list takes the room left.
    for (DBGrid* grid : {listGrid_, stockGrid_})
        grid->horizontalHeader()->setStretchLastSection(true);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(listGrid_);
    splitter->addWidget(stockGrid_);
    // The places get three fifths of the extra width and the stock two fifths.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    potvrzene_ = new QCheckBox(QStringLiteral("Zahrnout jen potvrzené záznamy"), this);
    // Only a starting value; fill replaces it with the stock service's setting.
    potvrzene_->setChecked(true);
    pridat_ = new QPushButton(addCaption, this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);
    connect(potvrzene_, &QCheckBox::clicked, this, &PlaceChooser::CBPotvrzeneClick);
    connect(pridat_, &QPushButton::clicked, this, [this] { BPridatClick(); });
    connect(ok_, &QPushButton::clicked, this, &PlaceChooser::BBOKClick);
    connect(zpet_, &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicking a place chooses it.
    connect(listGrid_, &QAbstractItemView::doubleClicked, this, [this] {
        // Double-click follows OK's enabled state, so disabling OK also blocks choosing by
        // double-click.
        if (ok_->isEnabled())
            BBOKClick();
    });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(pridat_);
    bottom->addSpacing(12);
    bottom->addWidget(potvrzene_);
    bottom->addStretch();
    bottom->addWidget(ok_);
    bottom->addWidget(zpet_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);
    resize(860, 480);

    // Each move in the list binds the new place into the stock query and reads it again.
    listen(list_.afterScroll, [this] { reloadStock(); });
}

// Only hides the named fields of the list; the other columns stay as the model has them.
void PlaceChooser::setListColumns(const QStringList& hidden)
{
    for (const QString& field : hidden)
        listModel_->setHidden(field);
}

// The order given becomes the model's field list, and only positive widths are set; {{"A", 200},
// {"B", 0}} shows A at 200 and B at the grid's own width.
void PlaceChooser::orderListColumns(const QList<QPair<QString, int>>& columns)
{
    QStringList names;
    for (const auto& [field, width] : columns)
        names.append(field);
    listModel_->setFieldNames(names);
    for (const auto& [field, width] : columns)
        if (width > 0)
            listGrid_->setFieldWidth(field, width);
}

// The hint looks up the field index on every call, so it still works after the list is reopened
// with other columns.
void PlaceChooser::setTypeColumn(const QString& field)
{
    typeField_ = field;
    listGrid_->setCellHint([this](const QModelIndex& index) {
        const int f = list_.fieldIndex(typeField_);
        if (!index.isValid() || f < 0 || index.row() >= list_.recordCount()
            || listModel_->fieldName(index.column()).compare(typeField_, Qt::CaseInsensitive) != 0)
            return QString();
        // types_ is filled by fill, and only when a type column was set.
        return localityTypeHint(types_, list_.rowValue(index.row(), f));
    });
}

void PlaceChooser::setStockColumns(const QStringList& shown) { stockModel_->setFieldNames(shown); }

void PlaceChooser::reloadStock()
{
    guard([this] {
        // The subclass binds the current place first, so the stock query reads that place and not
        // the previous one.
        bindStock();
        if (stock_.isActive())
            stock_.refresh();
        else
            stock_.open();
    });
}

void PlaceChooser::reloadList()
{
    guard([this] {
        prepareList();
        if (list_.isActive())
            list_.refresh();
        else
            list_.open();
    });
    // An empty list moves nowhere, yet its stock must go.
    reloadStock();
}

// Nothing happens without an editor, or when opening the table or appending fails; a table that is
// not in editing after append shows no editor either.
void PlaceChooser::addThrough(DataSet& table, QDialog* editor, const QString& key, const QString& listField)
{
    if (!editor)
        return;
    if (!guard([&] {
            if (!table.isActive())
                table.open();
            table.append();
        }))
        return;
    if (!table.isEditing())
        return;
    const bool added = editor->exec() == QDialog::Accepted;
    // The key is read after the editor closed, so it is the saved row's value; a cancelled editor
    // passes a null value and the list is only read again.
    reloadListOn(listField, added ? table.value(key) : QVariant());
}

void PlaceChooser::reloadListOn(const QString& field, const QVariant& value)
{
    reloadList();
    guard([&] {
        // A null value leaves the list where reloadList put it.
        if (!value.isNull())
            list_.locate(field, {value});
    });
}

void PlaceChooser::fill()
{
    // The switch is shared with the stock screen through the service, so the chooser shows what
    // was last chosen there.
    potvrzene_->setChecked(global().services().stock.confirmedOnly());
    if (!typeField_.isEmpty())
        guard([this] { types_ = localityTypes(global().FDConnectionCiselnik); });
    // The stock is rebuilt before the list is read, so the list reflects it.
    guard([this] { global().services().stock.ObnovStav(); });
    reloadList();
    // Positioning comes after reading; the stock is then read again for the row the list landed
    // on.
    guard([this] { positionList(); });
    reloadStock();
}

void PlaceChooser::CBPotvrzeneClick()
{
    // The new setting is written back to the shared service before the stock is rebuilt and the
    // list read again.
    global().services().stock.setConfirmedOnly(potvrzene_->isChecked());
    guard([this] { global().services().stock.ObnovStav(); });
    reloadList();
}

void PlaceChooser::BBOKClick()
{
    // Without a current row OK does nothing and the dialog stays open.
    if (!list_.isActive() || list_.currentRow() < 0)
        return;
    takeResult();
    accept();
}

void PlaceChooser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows from the window system keep the lists and position as they are.
    if (!event->spontaneous())
        fill();
}

} // namespace kmenak
