/*
 * Drives the customer, locality and external-locality editors and choosers against a small fixture
 * database, checking what each screen shows, what it saves and what it refuses. Each test builds a
 * fresh App, which loads kFixture and refreshes the global datasets so the screens see its rows.
 * goSection then picks the current centre and section that the locality screens work within. Modal
 * editors are driven through whenModal callbacks that fill fields and press OK or Zpět. Results
 * are read back from the database with query and from the screens' datasets, and messages shown to
 * the user are compared as text from app.dialogs.messages.
 */
#include "app/application.h"
#include "app/services.h"
#include "app/tfglobal.h"
#include "gui_support.h"
#include "master/tfeditextlokalita.h"
#include "master/tfeditlokalita.h"
#include "master/tfeditodberatel.h"
#include "master/tfvyberextlokalita.h"
#include "master/tfvyberlokalita.h"
#include "master/tfvyberodberatel.h"
#include "widgets/dbedit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kmenak;
using kmenak::test::whenModal;

namespace {

// Plant 1 with the forest district 1 (sections 1 with localities 1 to 3, 2
// with one locality, 3 with none) and the expedition warehouse 2. Two
// customers, the expedition warehouse, two external localities. At locality
// 1 of section 1 a stamped document brought 12.5 of assortment 101 and an
// open one 3.25 of 999.
const char* const kFixture = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko, ES) values (1,1,1,NULL), (1,1,2,91200000);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1), (1,1,1,2), (1,1,1,3), (1,1,2,0);
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) values
  (1,1,1,1,1,1,'P'), (1,1,1,1,2,2,'OM'), (1,1,1,1,3,1,'P'), (1,1,1,2,1,5,'VM');
insert into Sklady (ID_Sklad, ICO, Nazev) values (12345678,12345678,'Pila Hutisko'), (23456787,23456787,'Dřevo Zlín'),
  (91200000,NULL,'ES');
insert into Lokalita_Ext (ID_Lokalita, ID_Dodavatel, ICO, Lokalita, Nazev) values
  (1,12345678,12345678,3,'ES'), (2,23456787,23456787,1,'P');
insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Mesic, Razitko) values
  (1,1,1,1,1,2024,3,'2024-03-07 09:05:30'), (1,1,1,1,2,2024,4,NULL);
insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, DruhPohybu, Vykon, ID_Lokalita,
  Sortiment, Mnozstvi) values
  (1,1,1,1,1,1,1,111,1,101,12.5), (1,1,1,1,2,1,1,112,1,999,3.25);
)";

// Per-test fixture: started screens over a database holding kFixture, so no test sees another's
// changes.
struct App : test::StartedScreens {
    App()
    {
        // The inserts run before the refreshes below so that the datasets read the fixture rows.
        db().exec(QString::fromUtf8(kFixture));
        global().FDTPodnik.refresh();
        // Sklady and Lokalita_Ext are refreshed only when already active, so a closed table stays
        // closed until its screen opens it.
        for (DataSet* table : {static_cast<DataSet*>(&global().FDTSklady), static_cast<DataSet*>(&global().FDTLokalitaExt)})
            if (table->isActive())
                table->refresh();
    }
    // Shorthand for the started screens' instance of T, as in app.screen<TFEditOdberatel>().
    template <class T>
    T& screen() const
    {
        return screens->screen<T>();
    }
    // Rows of the result as text, one string per row with columns joined by '|', as the expected
    // values such as "1|5|VM" show.
    QStringList query(const QString& sql) const { return test::rowTexts(db(), sql); }
    // Makes the centre and the section current.
    void goSection(int stredisko, int usek) const
    {
        // The || short-circuits, so the section is looked up only once the centre was found;
        // either miss aborts the whole run, since every later step would act on the wrong section.
        if (!global().FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {stredisko})
            || !global().FDTUsek.locate(QStringLiteral("ID_Usek"), {usek}))
            qFatal("no section %d/%d", stredisko, usek);
    }
};

// setText alone does not emit textEdited, so it is emitted by hand and the handlers that react
// only to user edits run as if the text were typed.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    emit edit->textEdited(text);
}

// setCurrentIndex does not emit activated, so it is emitted by hand to run the combo's user-choice
// handlers; an item that is not in the list aborts the run.
void choose(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    if (index < 0)
        qFatal("no item %s", qPrintable(text));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// One column of every row of a dataset, as text.
QStringList column(DataSet& ds, const QString& field)
{
    QStringList out;
    // The field index is looked up once; rows are read from 0 to recordCount, so the list follows
    // the dataset's order.
    const int f = ds.fieldIndex(field);
    for (int r = 0; r < ds.recordCount(); ++r)
        out.append(ds.rowValue(r, f).toString());
    return out;
}

// The stock rows holding wood (the rebuild adds empty rows of the current
// year), as "assortment|amount".
QStringList stockRows(DataSet& ds, const QString& sortiment, const QString& amount)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        if (ds.rowValue(r, ds.fieldIndex(amount)).toDouble() != 0)
            out.append(ds.rowValue(r, ds.fieldIndex(sortiment)).toString() + QLatin1Char('|')
                   + ds.rowValue(r, ds.fieldIndex(amount)).toString());
    return out;
}

// Message expected for any IČO that is not a whole number in the accepted range.
const QString kBadIco = QStringLiteral("Chybné IČO.");

// The control a label of the form names.
QWidget* buddyOf(const QWidget& form, const QString& label)
{
    // The first label whose raw text matches exactly wins, with any '&' accelerator still part of
    // the text; nullptr comes back when no label matches or the matching label has no buddy.
    for (const QLabel* l : form.findChildren<QLabel*>())
        if (l->text() == label)
            return l->buddy();
    return nullptr;
}

} // namespace

class PlacesScreensTest : public QObject {
    Q_OBJECT
private slots:
    // The IČO decides the warehouse identifier; anything but a whole number
    // from 10000001 to 99999999 ending in its check digit is refused, a
    // taken one too, and the editor stays open with nothing saved.
    void customerIco_data()
    {
        QTest::addColumn<QString>("ico");
        QTest::addColumn<bool>("warnsWhileTyping");
        QTest::addColumn<QString>("message"); // empty when saved
        // Expected on OK when the IČO is already a warehouse identifier in the fixture, here
        // 23456787.
        const QString duplicate = QStringLiteral("Duplicitní klíč ID_Sklad.\r\nToto IČO již existuje v seznamu odběratelů.");
        QTest::newRow("letters") << "abcdefgh" << true << kBadIco;
        QTest::newRow("spaces inside") << "1234 5678" << true << kBadIco;
        // Seven digits raise no warning while typing, only on OK, unlike the other malformed
        // inputs.
        QTest::newRow("7 digits") << "1234567" << false << kBadIco;
        QTest::newRow("9 digits") << "123456789" << true << kBadIco;
        QTest::newRow("leading zeros") << "00012345" << true << kBadIco;
        QTest::newRow("10000000") << "10000000" << true << kBadIco;
        QTest::newRow("100000000") << "100000000" << true << kBadIco;
        // The expected outcomes follow the weighted mod-11 IČO check: for 10000003 the first seven
        // digits weighted 8 down to 2 sum to 8, remainder 8, check digit 11 − 8 = 3.
        QTest::newRow("lowest") << "10000003" << false << QString();
        // Surrounding spaces are accepted and the saved identifier is the trimmed text; 99999994
        // gives sum 9 × 35 = 315, remainder 7, check digit 4.
        QTest::newRow("highest, spaces around") << " 99999994 " << false << QString();
        // 47000040 gives sum 32 + 49 + 8 = 89 and remainder 1, the case where the check digit is
        // 0.
        QTest::newRow("check digit 0") << "47000040" << false << QString();
        QTest::newRow("lowest of the range, wrong check digit")
            << "10000001" << true << QStringLiteral("IČO 10000001 nemá správnou kontrolní číslici.");
        QTest::newRow("wrong check digit") << "47000041" << true
                                           << QStringLiteral("IČO 47000041 nemá správnou kontrolní číslici.");
        // Another row's stored IČO without its check digit is no IČO to enter.
        QTest::newRow("another row's old IČO") << "12345678" << true
                                               << QStringLiteral("IČO 12345678 nemá správnou kontrolní číslici.");
        // 23456787 passes the check (sum 147, remainder 4, check digit 7) but is already in
        // Sklady, so only OK complains, with the duplicate-key message.
        QTest::newRow("taken") << "23456787" << false << duplicate;
    }
    void customerIco()
    {
        QFETCH(QString, ico);
        QFETCH(bool, warnsWhileTyping);
        QFETCH(QString, message);
        App app;
        TFEditOdberatel& editor = app.screen<TFEditOdberatel>();
        QCOMPARE(editor.windowTitle(), QStringLiteral("Odběratel"));
        const QStringList before = app.query(QStringLiteral("select ID_Sklad from Sklady order by 1"));
        // The table is opened before FDTSklady.append so the new row goes into an active dataset
        // that the editor then shows.
        editor.openTable();
        app.global().FDTSklady.append();
        editor.show();
        typeInto(editor.DBEICO(), ico);
        // Warnings raised while typing are checked apart from those of OK, which is why the list
        // is cleared before OK is pressed.
        QCOMPARE(!app.dialogs.messages.isEmpty(), warnsWhileTyping);
        if (warnsWhileTyping)
            QCOMPARE(app.dialogs.messages.last(), message);
        app.dialogs.messages.clear();
        editor.BBOKClick();
        if (message.isEmpty()) {
            QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join(QLatin1Char('\n'))));
            QVERIFY(!editor.isVisible());
            // The new row's key is the trimmed IČO, and Stat is expected to hold Česká republika
            // although the test never types a country.
            const QString id = ico.trimmed();
            QCOMPARE(app.query(QStringLiteral("select ICO, Stat from Sklady where ID_Sklad=") + id),
                     QStringList{id + QStringLiteral("|Česká republika")});
        } else {
            // A refusal gives exactly one message and keeps the row in editing, so the user can
            // correct it.
            QCOMPARE(app.dialogs.messages, QStringList{message});
            QVERIFY(editor.isVisible());
            QVERIFY(app.global().FDTSklady.isEditing());
            // Zpět drops the unsaved row, so Sklady must again hold exactly the identifiers read
            // before the test.
            editor.BBZpet()->click();
            QCOMPARE(app.query(QStringLiteral("select ID_Sklad from Sklady order by 1")), before);
        }
        // The identifier box stays read-only whatever the outcome.
        QVERIFY(editor.DBEIDSklad()->isReadOnly());
    }

    // A stored IČO without its check digit stays when the row is edited in
    // other fields; changed, it must pass the check.
    void customerOldIco()
    {
        App app;
        TFEditOdberatel& editor = app.screen<TFEditOdberatel>();
        editor.openTable();
        // 12345678 fails the check digit (its first seven digits give 9, as 12345679 below shows),
        // yet the fixture stores it as both key and IČO.
        QVERIFY(app.global().FDTSklady.locate(QStringLiteral("ID_Sklad"), {12345678}));
        editor.show();
        QCOMPARE(editor.DBEICO()->text(), QStringLiteral("12345678"));
        // Only the name changes and the IČO box keeps its old text, so no check runs and no
        // message appears.
        typeInto(editor.DBENazev(), QStringLiteral("Pila Hutisko a.s."));
        editor.BBOKClick();
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join(QLatin1Char('\n'))));
        QVERIFY(!editor.isVisible());
        QCOMPARE(app.query(QStringLiteral("select ID_Sklad, ICO, Nazev from Sklady where Nazev like 'Pila%'")),
                 QStringList{"12345678|12345678|Pila Hutisko a.s."});

        // The same editor is shown again, now on the saved row.
        editor.show();
        // 12345670 is refused while typing: sum 112, remainder 2, so the check digit must be 9.
        typeInto(editor.DBEICO(), QStringLiteral("12345670"));
        QCOMPARE(app.dialogs.messages, QStringList{"IČO 12345670 nemá správnou kontrolní číslici."});
        // OK after a refused IČO keeps the editor open and leaves the stored row unchanged.
        editor.BBOKClick();
        QVERIFY(editor.isVisible());
        QCOMPARE(app.query(QStringLiteral("select ID_Sklad, ICO from Sklady where Nazev like 'Pila%'")),
                 QStringList{"12345678|12345678"});
        app.dialogs.messages.clear();
        // A valid new IČO also replaces ID_Sklad, as the query expects both columns to become
        // 12345679.
        typeInto(editor.DBEICO(), QStringLiteral("12345679"));
        editor.BBOKClick();
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join(QLatin1Char('\n'))));
        QCOMPARE(app.query(QStringLiteral("select ID_Sklad, ICO from Sklady where Nazev like 'Pila%'")),
                 QStringList{"12345679|12345679"});
    }

    // NastavRO locks every field; ID_Sklad is never typed.
    void customerReadOnly()
    {
        App app;
        TFEditOdberatel& editor = app.screen<TFEditOdberatel>();
        editor.openTable();
        // NastavRO(true) locks the IČO box and every edit; false unlocks them, while DBEIDSklad
        // stays read-only either way.
        editor.NastavRO(true);
        QVERIFY(editor.DBEICO()->isReadOnly());
        for (DBEdit* edit : editor.edits())
            QVERIFY(edit->isReadOnly());
        editor.NastavRO(false);
        QVERIFY(!editor.DBEICO()->isReadOnly());
        for (DBEdit* edit : editor.edits())
            QVERIFY(!edit->isReadOnly());
        QVERIFY(editor.DBEIDSklad()->isReadOnly());
    }

    // A new locality is numbered after the highest of its section, 1 for the
    // first; choosing a type writes its code and its name. "Přidat lokalitu"
    // lists the saved one as current.
    void localityNumberAndType_data()
    {
        QTest::addColumn<int>("usek");
        QTest::addColumn<int>("proposed");
        // Section 1 holds localities 1 to 3, so the next is 4; section 2 holds one, giving 2;
        // section 3 holds none, giving 1.
        QTest::newRow("after 1 to 3") << 1 << 4;
        QTest::newRow("after one") << 2 << 2;
        QTest::newRow("first") << 3 << 1;
    }
    void localityNumberAndType()
    {
        QFETCH(int, usek);
        QFETCH(int, proposed);
        App app;
        // The chooser works within the current centre and section, so both are set before fill.
        app.goSection(1, usek);
        TFVyberlokalita& chooser = app.screen<TFVyberlokalita>();
        chooser.fill();
        QVariant shown;
        // The callback runs for each modal; only the locality editor is handled, and its proposed
        // number is read before the type is chosen.
        whenModal([&](QWidget* modal) {
            auto* e = qobject_cast<TFEditLokalita*>(modal);
            if (!e)
                return;
            shown = e->table().value(QStringLiteral("ID_Lokalita"));
            // Choosing VM is expected to store type code 5 together with the name VM, as the query
            // below checks.
            choose(e->DBLCBLokalita(), QStringLiteral("VM"));
            e->BBOK()->click();
        });
        chooser.BPridatClick();
        QCOMPARE(shown.toInt(), proposed);
        const QString key = QStringLiteral(" from Lokalita where ID_Usek=%1 and ID_Lokalita=%2").arg(usek).arg(proposed);
        QCOMPARE(app.query(QStringLiteral("select ID_Stredisko, Lokalita, Nazev") + key), QStringList{"1|5|VM"});
        // After saving, the chooser's list is positioned on the new locality.
        QCOMPARE(chooser.list().value(QStringLiteral("id_lokalita")).toInt(), proposed);
    }

    // "Kód" is the locality's number, the type is the list alone and the
    // name is a box of its own: what is typed there is what is stored, and
    // shown again.
    void localityEditorFields()
    {
        App app;
        app.goSection(1, 1);
        TFEditLokalita& editor = app.screen<TFEditLokalita>();
        // Each label's buddy shows which control the label names; no label reads ID_Lokalita.
        QCOMPARE(buddyOf(editor, QStringLiteral("Kód")), static_cast<QWidget*>(editor.DBEIDLokalita()));
        QCOMPARE(buddyOf(editor, QStringLiteral("Lokalita")), static_cast<QWidget*>(editor.DBLCBLokalita()));
        QCOMPARE(buddyOf(editor, QStringLiteral("Název")), static_cast<QWidget*>(editor.DBENazev()));
        QCOMPARE(buddyOf(editor, QStringLiteral("ID_Lokalita")), static_cast<QWidget*>(nullptr));

        // Locality 3 of section 1 is of type 1, named P, in the fixture.
        QVERIFY(app.global().FDTLokalita.locate(QStringLiteral("ID_Lokalita"), {3}));
        editor.show();
        QCOMPARE(editor.DBEIDLokalita()->text(), QStringLiteral("3"));
        QCOMPARE(editor.DBLCBLokalita()->currentText(), QStringLiteral("P"));
        QCOMPARE(editor.DBENazev()->text(), QStringLiteral("P"));
        QVERIFY(editor.DBENazev()->isVisible() && !editor.DBENazev()->isReadOnly());
        // Renumbering 3 to 7 is accepted because no production record refers to locality 3, unlike
        // locality 1 in localityRenumberRefused.
        typeInto(editor.DBEIDLokalita(), QStringLiteral("7"));
        choose(editor.DBLCBLokalita(), QStringLiteral("VM"));
        QCOMPARE(editor.DBENazev()->text(), QStringLiteral("VM"));
        // No box but the list shows the type (5).
        for (const QLineEdit* box : editor.findChildren<QLineEdit*>())
            QVERIFY2(!box->isVisible() || box->text() != QLatin1String("5"), qPrintable(box->objectName()));
        // The name is typed after the type is chosen, since choosing a type overwrites the name
        // box, as the check above shows.
        typeInto(editor.DBENazev(), QStringLiteral("VM u mostu"));
        editor.BBOK()->click();
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join(QLatin1Char('\n'))));
        QCOMPARE(app.query(QStringLiteral("select ID_Lokalita, Lokalita, Nazev from Lokalita where ID_Usek=1 "
                                          "order by 1")),
                 (QStringList{"1|1|P", "2|2|OM", "7|5|VM u mostu"}));

        QVERIFY(app.global().FDTLokalita.locate(QStringLiteral("ID_Lokalita"), {7}));
        editor.show();
        QCOMPARE(editor.DBEIDLokalita()->text(), QStringLiteral("7"));
        QCOMPARE(editor.DBLCBLokalita()->currentText(), QStringLiteral("VM"));
        QCOMPARE(editor.DBENazev()->text(), QStringLiteral("VM u mostu"));
        editor.BBZpet()->click();
    }

    // The external locality's "Kód" is its number, never typed; its type is
    // the list alone.
    void externalEditorFields()
    {
        App app;
        TFEditExtLokalita& editor = app.screen<TFEditExtLokalita>();
        // openTable comes before locate so that the external localities are active.
        editor.openTable();
        QCOMPARE(buddyOf(editor, QStringLiteral("Kód")), static_cast<QWidget*>(editor.DBEIDLokalita()));
        QCOMPARE(buddyOf(editor, QStringLiteral("Název")), static_cast<QWidget*>(editor.DBENazev()));
        QVERIFY(app.global().FDTLokalitaExt.locate(QStringLiteral("ID_Lokalita"), {2}));
        editor.show();
        QCOMPARE(editor.DBEIDLokalita()->text(), QStringLiteral("2"));
        QVERIFY(editor.DBEIDLokalita()->isReadOnly());
        QCOMPARE(editor.DBLCBLokalita()->currentText(), QStringLiteral("P"));
        // In the fixture, ES is the type of external locality 1, whose type code is 3.
        choose(editor.DBLCBLokalita(), QStringLiteral("ES"));
        // No box but the list shows the type (3).
        for (const QLineEdit* box : editor.findChildren<QLineEdit*>())
            QVERIFY2(!box->isVisible() || box->text() != QLatin1String("3"), qPrintable(box->objectName()));
        // OM is expected to be saved as type 2 under the name OM, as the query checks.
        choose(editor.DBLCBLokalita(), QStringLiteral("OM"));
        editor.BBOK()->click();
        QCOMPARE(app.query(QStringLiteral("select ID_Lokalita, Lokalita, Nazev from Lokalita_Ext where ID_Lokalita=2")),
                 QStringList{"2|2|OM"});
    }

    // A locality others refer to keeps its number; the user is told.
    void localityRenumberRefused()
    {
        App app;
        app.goSection(1, 1);
        TFEditLokalita& editor = app.screen<TFEditLokalita>();
        QVERIFY(app.global().FDTLokalita.locate(QStringLiteral("ID_Lokalita"), {1}));
        editor.show();
        // Both Vykon rows of the fixture refer to locality 1, so the typed number is undone at
        // once and exactly one message names the production document record.
        typeInto(editor.DBEIDLokalita(), QStringLiteral("9"));
        QCOMPARE(editor.DBEIDLokalita()->text(), QStringLiteral("1"));
        QCOMPARE(app.dialogs.messages.size(), 1);
        QVERIFY(app.dialogs.messages.first().startsWith(QStringLiteral("Lokalita je v záznamu 1 výrobního dokladu")));
        editor.BBZpet()->click();
    }

    // The list holds the current section's localities, of one type when
    // filtered; OK gives the selected one, "Zpět" nothing.
    void localityChooser_data()
    {
        QTest::addColumn<int>("type"); // 0: no filter
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("ok");
        // In section 1, localities 1 and 3 are of type 1 and locality 2 of type 2, which gives
        // these filtered lists.
        QTest::newRow("all, OK") << 0 << QStringList{"1", "2", "3"} << true;
        QTest::newRow("felling, OK") << 1 << QStringList{"1", "3"} << true;
        QTest::newRow("landing, Zpět") << 2 << QStringList{"2"} << false;
    }
    void localityChooser()
    {
        QFETCH(int, type);
        QFETCH(QStringList, listed);
        QFETCH(bool, ok);
        App app;
        app.goSection(1, 1);
        TFVyberlokalita& chooser = app.screen<TFVyberlokalita>();
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Lokality"));
        // No filter is std::nullopt; the filter is reset after choose so that later uses of the
        // same chooser list every type.
        chooser.setTypeFilter(type ? std::optional<int>(type) : std::nullopt);
        QStringList seen;
        QString positioned;
        // Inside the modal the list is read first and then moved to its last row before the
        // button, so OK must return that last row rather than the one the chooser started on.
        whenModal([&](QWidget* modal) {
            if (modal != &chooser)
                return;
            seen = column(chooser.list(), QStringLiteral("id_lokalita"));
            positioned = chooser.list().value(QStringLiteral("id_lokalita")).toString();
            chooser.list().last();
            (ok ? chooser.BBOK() : chooser.BBZpet())->click();
        });
        // The first listed id is the starting position; choose returns the chosen id, or nullopt
        // on Zpět.
        const std::optional<qint64> chosen = chooser.choose(listed.first().toLongLong());
        chooser.setTypeFilter(std::nullopt);
        QCOMPARE(seen, listed);
        QCOMPARE(positioned, listed.first());
        if (ok)
            QCOMPARE(chosen, std::optional<qint64>(listed.last().toLongLong()));
        else
            QCOMPARE(chosen, std::nullopt);
        // idLokalita keeps the start id when cancelled and takes the chosen id on OK.
        QCOMPARE(chooser.idLokalita, (ok ? listed.last() : listed.first()).toLongLong());
    }

    // The check box is the stock screen's switch: unstamped documents count
    // once it is cleared.
    void switchChangesStock()
    {
        App app;
        app.goSection(1, 1);
        TFVyberlokalita& chooser = app.screen<TFVyberlokalita>();
        // idLokalita selects the locality whose stock fill shows.
        chooser.idLokalita = 1;
        chooser.fill();
        // The box starts checked, so only the stamped document counts and only its 12.5 of 101
        // appears.
        QVERIFY(chooser.CBPotvrzene()->isChecked());
        QCOMPARE(stockRows(chooser.stock(), QStringLiteral("Sortiment"), QStringLiteral("Množství")),
                 QStringList{"101|12.5"});
        // Clearing the box turns off the shared confirmedOnly switch of the stock service, which
        // adds the unstamped 3.25 of 999.
        chooser.CBPotvrzene()->click();
        QVERIFY(!app.global().services().stock.confirmedOnly());
        QCOMPARE(stockRows(chooser.stock(), QStringLiteral("Sortiment"), QStringLiteral("Množství")),
                 (QStringList{"101|12.5", "999|3.25"}));
        // Another chooser opened later shows the switch as left.
        TFVyberOdberatel& customers = app.screen<TFVyberOdberatel>();
        // The customer chooser reads the same shared switch when it fills, so its box shows it
        // cleared.
        customers.fill();
        QVERIFY(!customers.CBPotvrzene()->isChecked());
        // A locality without stock shows none.
        chooser.list().locate(QStringLiteral("id_lokalita"), {3});
        // The stock follows the list's current row; locality 3 has no Vykon rows, so the stock is
        // empty.
        QCOMPARE(chooser.stock().recordCount(), 0);
    }

    // Sales and expedition warehouses are offered customers only; OK gives
    // the selected warehouse.
    void customerChooser_data()
    {
        QTest::addColumn<bool>("bprodej");
        QTest::addColumn<int>("stredisko");
        QTest::addColumn<QStringList>("listed");
        const QStringList customers{"12345678", "23456787"};
        // Purchases into centre 1 also offer warehouse 91200000, the ES of centre 2; sales, and
        // centre 2 itself, offer only the two customers.
        QTest::newRow("purchase") << false << 1 << (customers + QStringList{"91200000"});
        QTest::newRow("sale") << true << 1 << customers;
        QTest::newRow("expedition warehouse") << false << 2 << customers;
    }
    void customerChooser()
    {
        QFETCH(bool, bprodej);
        QFETCH(int, stredisko);
        QFETCH(QStringList, listed);
        App app;
        // Centre 2 has only section 0.
        app.goSection(stredisko, stredisko == 1 ? 1 : 0);
        TFVyberOdberatel& chooser = app.screen<TFVyberOdberatel>();
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Odběratelé"));
        // bprodej must be set before choose, since it decides which warehouses are listed.
        chooser.bprodej = bprodej;
        QStringList seen;
        QString positioned;
        whenModal([&](QWidget* modal) {
            if (modal != &chooser)
                return;
            seen = column(chooser.list(), QStringLiteral("ID_Sklad"));
            positioned = chooser.list().value(QStringLiteral("ID_Sklad")).toString();
            // The callback moves to the first row before OK, so choose returns 12345678 although
            // it started on 23456787.
            chooser.list().first();
            chooser.BBOK()->click();
        });
        QCOMPARE(chooser.choose(23456787), std::optional<qint64>(12345678));
        QCOMPARE(seen, listed);
        QCOMPARE(positioned, QStringLiteral("23456787"));
        // idsklad takes the chosen warehouse after OK.
        QCOMPARE(chooser.idsklad, 12345678);
    }

    // "Přidat lokalitu" of the external chooser: OK adds the locality and
    // makes it current, closing otherwise adds nothing.
    void externalAdd_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("closed") << false;
    }
    void externalAdd()
    {
        QFETCH(bool, ok);
        App app;
        TFVyberExtLokalita& chooser = app.screen<TFVyberExtLokalita>();
        QCOMPARE(chooser.windowTitle(), QStringLiteral("FVyberExtLokalita"));
        chooser.id_lokalita = 2;
        chooser.fill();
        // Both fixture external localities are listed.
        QCOMPARE(column(chooser.list(), QStringLiteral("ID_Lokalita")), (QStringList{"1", "2"}));
        QVariant proposed;
        whenModal([&](QWidget* modal) {
            auto* e = qobject_cast<TFEditExtLokalita*>(modal);
            if (!e)
                return;
            // The proposed number follows the highest, 2 + 1 = 3.
            proposed = e->table().value(QStringLiteral("ID_Lokalita"));
            // The supplier number is typed directly and is expected to be stored as typed.
            typeInto(e->DBEIDDodavatel(), QStringLiteral("45678901"));
            choose(e->DBLCBLokalita(), QStringLiteral("ES"));
            if (ok)
                e->BBOK()->click();
            else
                e->reject();
        });
        chooser.BPridatClick();
        QCOMPARE(proposed.toInt(), 3);
        if (ok) {
            QCOMPARE(app.query(QStringLiteral("select ID_Dodavatel, Lokalita, Nazev from Lokalita_Ext where ID_Lokalita=3")),
                     QStringList{"45678901|3|ES"});
            QCOMPARE(column(chooser.list(), QStringLiteral("ID_Lokalita")), (QStringList{"1", "2", "3"}));
            QCOMPARE(chooser.list().value(QStringLiteral("ID_Lokalita")).toInt(), 3);
        } else {
            // Closing inserts nothing, and the dataset leaves editing.
            QCOMPARE(app.query(QStringLiteral("select count(*) from Lokalita_Ext")), QStringList{"2"});
            QCOMPARE(column(chooser.list(), QStringLiteral("ID_Lokalita")), (QStringList{"1", "2"}));
            QVERIFY(!app.global().FDTLokalitaExt.isEditing());
        }
    }
};

// Generates main, which runs every private slot of the class in order, each data-driven slot once
// per row.
QTEST_MAIN(PlacesScreensTest)
#include "places_screens_test.moc"
