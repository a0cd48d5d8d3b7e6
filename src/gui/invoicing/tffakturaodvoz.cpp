/*
 * Builds the modal invoice dialog for a delivery note, plus the invoice field list and form
 * builder it shares with the browser. openFor replaces any earlier NoteInvoice, opens it, enables
 * OK through mayLink, fills the five date pickers and draws the lines with their totals; open_ is
 * true only while such an invoice is open, and the actions check it first. Picker events store
 * dates into the invoice through DTPCloseUp, OK links the note with the pickers' dates, and done()
 * asks about changes when leaving without OK and then cancels the invoice's pending work.
 */
#include "invoicing/tffakturaodvoz.h"

#include "app/deliverynote.h"
#include "app/tfglobal.h"
#include "base/error.h"
#include "documents/tfdodacilist.h"
#include "data/displaylocale.h"
#include "master/places.h"
#include "widgets/datepicker.h"
#include "widgets/dbedit.h"
#include "widgets/fieldform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kmenak {

namespace {

using Date = NoteInvoice::Date;

constexpr int kLabelWidth = 120;
// pickers_ is indexed by int(NoteInvoice::Date), so the loops over 0..kPickers-1 rely on the five
// dates being numbered 0 to 4.
constexpr int kPickers = 5;

// Two decimals in the display locale: 1234.5 is shown as 1234.50 with that locale's separators.
QString amountText(double value) { return displayLocale().toString(value, 'f', 2); }

QString numberText(const QVariant& value)
{
    // A null value gives an empty cell rather than 0.00, so a missing m3 or Prm stays visibly
    // empty.
    return value.isNull() ? QString() : amountText(value.toDouble());
}

QLineEdit* totalEdit(QWidget* owner)
{
    auto* edit = new QLineEdit(owner);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(130);
    return edit;
}

} // namespace

QList<FieldSpec> TFFakturaOdvoz::fields(bool browser)
{
    using Flag = DataSetModel::FlagStyle;
    // Entries differ only in name, title and read-only flag; the dates and Cislo take readOnly =
    // browser, so e.g. Splatnost is editable in this dialog (browser false) and read-only in the
    // browser.
    const auto f = [](const char* name, const char* title, bool readOnly) {
        return FieldSpec{QString::fromLatin1(name), QString::fromUtf8(title), {}, false, 0, Flag::Check, readOnly};
    };
    // The browser changes only what the invoice screen leaves to the user
    // and no invoicing rule derives: the order and the issuer.
    return {
        f("Odberatel", "Odběratel", true),
        f("ID_Faktura", "Interní číslo faktury", true),
        f("Objednavka", "Objednávka č.", false),
        f("ObjDatum", "ze dne", false),
        f("Rok", "Rok", true),
        f("Vystaveno", "Vystaveno", browser),
        f("Mesic", "Měsíc", true),
        f("Splatnost", "Splatnost", browser),
        f("Cislo", "Faktura číslo", browser),
        f("ZdanitelnePlneni", "Zdanitelné plnění", browser),
        f("ID_Doklad", "Dodací list", true),
        f("Dodano", "Dodáno", browser),
        f("ID_Podnik", "Interní číslo podniku", true),
        f("Vystavil", "Vystavil", false),
    };
}

QLayout* buildInvoiceForm(QWidget* owner, TFGlobal& global, Dialogs* dialogs, bool browser,
                          const QList<DatePicker*>& pickers, InvoiceEdits& edits)
{
    using Flag = DataSetModel::FlagStyle;
    // The enterprise's number comes from the enterprise table, the master
    // of the invoices.
    const QList<FieldSpec> podnikFields = {
        {QStringLiteral("Cislo"), QStringLiteral("Číslo podniku"), {}, false, 0, Flag::Check, true}};
    // A separate FieldForm over FDTPodnik, so the enterprise number is read from that table and
    // not from FDTFaktura.
    FieldForm podnik(owner, global.FDTPodnik, dialogs, podnikFields);
    edits.cisloPodniku = podnik.addEdit(QStringLiteral("Cislo"));
    edits.cisloPodniku->setMaximumWidth(120);

    // The browser passes an empty picker list, so its date edits get nullptr and have no picker;
    // otherwise the picker is chosen by the date's index.
    const auto picker = [&pickers](Date d) -> QWidget* { return pickers.isEmpty() ? nullptr : pickers[int(d)]; };
    FieldForm form(owner, global.FDTFaktura, dialogs, TFFakturaOdvoz::fields(browser));
    edits.odberatel = form.addEdit(QStringLiteral("Odberatel"));
    // The customer's name under its number, following the invoice shown.
    edits.odberatelNazev = new QLabel(owner);
    edits.odberatelNazev->setTextFormat(Qt::PlainText);
    // Wrapped within the form's width, never widening it.
    edits.odberatelNazev->setWordWrap(true);
    edits.odberatelNazev->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    form.addWide(edits.odberatelNazev);
    TableDataSet& faktura = global.FDTFaktura;
    QLabel* name = edits.odberatelNazev;
    // The name is looked up from the Odberatel value through warehouseName; with no open table or
    // no current row the label is cleared.
    const auto showName = [&global, &faktura, name] {
        QString text;
        try {
            if (faktura.isActive() && faktura.currentRow() >= 0)
                text = warehouseName(global.FDConnectionKmenak, faktura.value(QStringLiteral("Odberatel")));
        } catch (const Error&) {
            // The number stays readable; a name that cannot be read is left out.
        }
        name->setText(text);
    };
    // Refreshed on reset, cursor move and row change so the label matches the invoice shown; with
    // the label as context object these connections end when it is destroyed.
    QObject::connect(&faktura, &DataSet::dataReset, name, showName);
    QObject::connect(&faktura, &DataSet::currentRowChanged, name, showName);
    QObject::connect(&faktura, &DataSet::rowChanged, name, showName);
    edits.idFaktura = form.addEdit(QStringLiteral("ID_Faktura"));
    edits.objednavka = form.addEdit(QStringLiteral("Objednavka"));
    edits.objDatum = form.addEdit(QStringLiteral("ObjDatum"), picker(Date::ObjDatum));
    edits.rok = form.addEdit(QStringLiteral("Rok"));
    edits.vystaveno = form.addEdit(QStringLiteral("Vystaveno"), picker(Date::Vystaveno));
    edits.mesic = form.addEdit(QStringLiteral("Mesic"));
    edits.splatnost = form.addEdit(QStringLiteral("Splatnost"), picker(Date::Splatnost));
    edits.cislo = form.addEdit(QStringLiteral("Cislo"));
    edits.zdanitelnePlneni = form.addEdit(QStringLiteral("ZdanitelnePlneni"), picker(Date::ZdanitelnePlneni));
    edits.idDoklad = form.addEdit(QStringLiteral("ID_Doklad"));
    edits.dodano = form.addEdit(QStringLiteral("Dodano"), picker(Date::Dodano));
    edits.idPodnik = form.addEdit(QStringLiteral("ID_Podnik"));
    edits.vystavil = form.addEdit(QStringLiteral("Vystavil"));
    form.finish();

    // Both forms' label columns get kLabelWidth so their edits start at the same position.
    podnik.layout()->setColumnMinimumWidth(0, kLabelWidth);
    form.layout()->setColumnMinimumWidth(0, kLabelWidth);
    podnik.layout()->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout;
    layout->addLayout(podnik.layout());
    layout->addLayout(form.layout(), 1);
    return layout;
}

TFFakturaOdvoz::TFFakturaOdvoz(TFGlobal& global, QWidget* parent) : QDialog(parent), ScreenBase(global)
{
    setWindowTitle(QStringLiteral("Faktura"));
    setModal(true);
    Dialogs* dialogs = &global.dialogs();

    // One picker per NoteInvoice::Date, appended in index order so pickers_[int(date)] finds it.
    for (int i = 0; i < kPickers; ++i) {
        auto* picker = new DatePicker(this);
        const auto which = Date(i);
        // Picking, clicking and typing a date all store it.
        connect(picker, &DatePicker::closeUp, this, [this, which] { DTPCloseUp(which); });
        connect(picker, &DatePicker::clicked, this, [this, which] { DTPCloseUp(which); });
        connect(picker, &DatePicker::edited, this, [this, which] { DTPCloseUp(which); });
        pickers_.append(picker);
    }
    // browser is false here, so the dates and Cislo are editable.
    QLayout* form = buildInvoiceForm(this, global, dialogs, false, pickers_, edits_);

    // Nine columns, matching the nine cells showLines builds for each line.
    grid_ = new QTableWidget(0, 9, this);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Dodávka"), QStringLiteral("Sortiment"), QStringLiteral("m3"),
                                      QStringLiteral("Prm"), QStringLiteral("Cena Kč/MJ"), QStringLiteral("% DPH"),
                                      QStringLiteral("Kč bez DPH"), QStringLiteral("Kč DPH"),
                                      QStringLiteral("Kč s DPH")});
    // The grid only displays the lines; nothing is edited in it.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    grid_->setToolTip(QStringLiteral("Dodávky"));

    bezDph_ = totalEdit(this);
    dph_ = totalEdit(this);
    sDph_ = totalEdit(this);
    auto* totals = new QGridLayout;
    totals->addWidget(new QLabel(QStringLiteral("Celkem Kč  bez DPH"), this), 0, 0);
    totals->addWidget(bezDph_, 0, 1);
    totals->addWidget(new QLabel(QStringLiteral("Celkem Kč DPH"), this), 1, 0);
    totals->addWidget(dph_, 1, 1);
    totals->addWidget(new QLabel(QStringLiteral("CelkemKč s DPH"), this), 2, 0);
    totals->addWidget(sDph_, 2, 1);
    totals->setColumnStretch(2, 1);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);
    excel_ = new QPushButton(QStringLiteral("Export do excelu"), this);
    // In a QDialog, auto-default buttons take Enter; turning it off keeps Enter in an edit from
    // pressing OK, Zpět or the export.
    ok_->setAutoDefault(false);
    zpet_->setAutoDefault(false);
    excel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, &TFFakturaOdvoz::BBOkClick);
    connect(zpet_, &QPushButton::clicked, this, &TFFakturaOdvoz::BBZpetClick);
    connect(excel_, &QPushButton::clicked, this, &TFFakturaOdvoz::BBExcelFaktClick);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Dodávky"), this));
    right->addWidget(grid_, 1);
    right->addLayout(totals);
    auto* top = new QHBoxLayout;
    top->addLayout(form);
    top->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(excel_);
    bottom->addStretch();
    bottom->addWidget(ok_);
    bottom->addWidget(zpet_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    resize(1150, 560);
}

TFFakturaOdvoz::~TFFakturaOdvoz() = default;

void TFFakturaOdvoz::prepareForPicture()
{
    // Without a delivery-note screen nothing is opened.
    if (TFDodaciList* notes = findScreen<TFDodaciList>())
        openFor(notes->note());
}

// reject goes through done(), which cancels the opened invoice.
void TFFakturaOdvoz::endPicture() { reject(); }

bool TFFakturaOdvoz::openFor(DeliveryNote& note)
{
    // An invoice left open by an earlier call is cancelled before it is replaced.
    if (open_)
        guard([this] { invoice_->cancel(); });
    open_ = false;
    invoice_ = std::make_unique<NoteInvoice>(global(), note);
    // open_ is set only from open()'s result inside guard, so it stays false when opening fails.
    guard([this] { open_ = invoice_->open(); });
    if (!open_) {
        // An opening that failed midway may have left the new row open.
        guard([this] {
            if (global().FDTFaktura.isEditing())
                global().FDTFaktura.cancel();
        });
        // The unopened invoice is dropped; editInvoice then returns Rejected without showing the
        // dialog.
        invoice_.reset();
        return false;
    }
    // OK is enabled only when mayLink allows it, with mayLinkHint shown on hover as the reason.
    ok_->setEnabled(invoice_->mayLink());
    ok_->setToolTip(invoice_->mayLinkHint());
    // Each picker shows its stored date, or today for an empty one, which
    // OK then stores.
    for (int i = 0; i < kPickers; ++i) {
        const QVariant stored = global().FDTFaktura.value(NoteInvoice::columnOf(Date(i)));
        pickers_[i]->showDate(stored.isNull() ? QDate::currentDate() : stored.toDate());
    }
    showLines();
    return true;
}

int TFFakturaOdvoz::editInvoice(DeliveryNote& note)
{
    if (!openFor(note))
        return QDialog::Rejected;
    return exec();
}

void TFFakturaOdvoz::showLines()
{
    // Grid and totals are cleared first, so with no invoice or a failed read they stay empty
    // instead of showing an earlier note.
    grid_->setRowCount(0);
    bezDph_->clear();
    dph_->clear();
    sDph_->clear();
    if (!invoice_)
        return;
    guard([this] {
        const QList<NoteInvoice::Line> lines = invoice_->lines();
        grid_->setRowCount(int(lines.size()));
        InvoiceTotals totals;
        for (int r = 0; r < lines.size(); ++r) {
            const NoteInvoice::Line& line = lines[r];
            // The rate uses the shortest form, so 21 shows as 21, while amounts always carry two
            // decimals.
            const QStringList cells = {line.idDodavka.toString(),
                                       line.sortiment.toString(),
                                       numberText(line.m3),
                                       numberText(line.prm),
                                       numberText(line.cenaF),
                                       displayLocale().toString(line.ratePercent, 'f', QLocale::FloatingPointShortest),
                                       amountText(line.amounts.base),
                                       amountText(line.amounts.vat),
                                       amountText(line.amounts.total)};
            for (int c = 0; c < cells.size(); ++c) {
                auto* item = new QTableWidgetItem(cells[c]);
                // Numbers are right-aligned; the Sortiment column (index 1) stays left and carries
                // the assortment description as its tooltip.
                if (c != 1)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                else
                    item->setToolTip(line.sortimentPopis);
                grid_->setItem(r, c, item);
            }
            // The totals are the sum of the shown lines' amounts, built up in the same loop.
            totals.add(line.amounts);
        }
        bezDph_->setText(amountText(totals.base));
        dph_->setText(amountText(totals.vat));
        sDph_->setText(amountText(totals.total));
    });
}

void TFFakturaOdvoz::DTPCloseUp(NoteInvoice::Date which)
{
    // Dates are ignored while no invoice is open, for example after done() has run.
    if (!open_)
        return;
    // The picker's date is stored into the invoice at once, not only on OK.
    guard([&] { invoice_->pickDate(which, pickers_[int(which)]->date()); });
}

void TFFakturaOdvoz::BBOkClick()
{
    // Checking isEnabled keeps a direct call from linking when mayLink has disabled OK.
    if (!open_ || !ok_->isEnabled())
        return;
    bool linked = false;
    guard([&] { linked = invoice_->link(shownDates()); });
    // The dialog closes only after a successful link; otherwise it stays open.
    if (linked)
        accept();
}

QHash<NoteInvoice::Date, QDate> TFFakturaOdvoz::shownDates() const
{
    QHash<Date, QDate> shown;
    for (int i = 0; i < kPickers; ++i)
        shown.insert(Date(i), pickers_[i]->date());
    return shown;
}

void TFFakturaOdvoz::BBZpetClick() { reject(); }

void TFFakturaOdvoz::BBExcelFaktClick()
{
    if (!open_)
        return;
    guard([&] { invoice_->saveWorkbook(); });
}

void TFFakturaOdvoz::done(int result)
{
    // Leaving without OK asks about changes; "Ano" links as OK does.
    if (open_ && result != QDialog::Accepted) {
        bool linked = false;
        // A false result keeps the dialog open with the invoice untouched.
        const bool leaving = guardLeave(*this, [&] {
            // The lambda records whether the "Ano" path linked, e.g. "Ano" with a successful link
            // turns a Zpět into an Accepted result.
            return mayLeave(
                dialogs(), invoice_->changed(), [&] { return linked = invoice_->link(shownDates()); }, [] {});
        });
        if (!leaving)
            return;
        if (linked)
            result = QDialog::Accepted;
    }
    // After OK only the clean-ups remain; otherwise the new invoice goes
    // and the changes are cancelled.
    if (open_) {
        // open_ is cleared before cancelling, so no action reaches the invoice once the dialog is
        // leaving.
        open_ = false;
        guard([this] { invoice_->cancel(); });
    }
    // Every exit passes through here: Zpět, Esc, the close button, endPicture and OK's accept.
    QDialog::done(result);
}

} // namespace kmenak
