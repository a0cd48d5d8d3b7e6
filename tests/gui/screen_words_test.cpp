#include "app/application.h"
#include "app/startup.h"
#include "app/tfglobal.h"
#include "test_support.h"
#include "widgets/columncaptions.h"
#include "widgets/datasetmodel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace kmenak;

namespace {

// Column names that are the user's own words as they stand.
const QStringList kWords = {
    QStringLiteral("Adresa"),   QStringLiteral("Datum"),    QStringLiteral("Dny"),       QStringLiteral("Dodavatel"),
    QStringLiteral("DPH"),      QStringLiteral("Faktura"),  QStringLiteral("Hodiny"),   QStringLiteral("IBAN"),      QStringLiteral("Koruny"),
    QStringLiteral("LHC"),      QStringLiteral("Lokalita"), QStringLiteral("Obec"),      QStringLiteral("Oprava"),
    QStringLiteral("Parametr"), QStringLiteral("Plocha"),   QStringLiteral("Pohyb"),     QStringLiteral("Popis"),
    QStringLiteral("Porost"),   QStringLiteral("Potvrzeno"), QStringLiteral("RF"),       QStringLiteral("RFP"),
    QStringLiteral("Rok"),      QStringLiteral("Sazba"),    QStringLiteral("Sortiment"), QStringLiteral("Splatnost"),
    QStringLiteral("Tarif"),    QStringLiteral("Telefon"),  QStringLiteral("Vlhkost"),   QStringLiteral("Vystaveno"),
    QStringLiteral("Vystavil"), QStringLiteral("Web"),
};

// Every column name of a database's tables, in lower case.
QSet<QString> columnNames(Database& db)
{
    QSet<QString> names;
    QStringList tables;
    Statement st = db.prepare(QStringLiteral("select name from sqlite_master where type='table'"));
    while (st.step())
        tables.append(st.value(0).toString());
    for (const QString& table : std::as_const(tables)) {
        Statement info = db.prepare(QStringLiteral("select name from pragma_table_info(?)"));
        info.bindAll({table});
        while (info.step()) {
            names.insert(info.value(0).toString().toLower());
        }
    }
    return names;
}

// Names that are no database's words: the user's own, the Czech ones of
// the screens' queries, and the paper forms' field numbers that the
// document screens caption.
void removeWords(QSet<QString>& names)
{
    for (const QString& word : kWords)
        names.remove(word.toLower());
    names.remove(QStringLiteral("množství"));
    for (auto it = names.begin(); it != names.end();) {
        bool number = false;
        it->toInt(&number);
        it = number ? names.erase(it) : std::next(it);
    }
}

QString bare(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// What a form shows as a word: the visible columns' headers, the labels,
// the captions of check boxes, radio buttons and boxes.
QStringList shownWords(QWidget* form)
{
    QStringList words;
    const auto shown = [form](const QWidget* w) { return w == form || w->isVisibleTo(form); };
    for (const QTableView* view : form->findChildren<QTableView*>()) {
        if (!shown(view) || !view->model())
            continue;
        const QHeaderView* header = view->horizontalHeader();
        if (header->isHidden())
            continue;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!header->isSectionHidden(c))
                words.append(view->model()->headerData(c, Qt::Horizontal).toString());
    }
    for (const QLabel* label : form->findChildren<QLabel*>())
        if (shown(label) && label->textFormat() != Qt::RichText)
            words.append(label->text());
    for (const QAbstractButton* button : form->findChildren<QAbstractButton*>())
        if (shown(button))
            words.append(button->text());
    for (const QGroupBox* box : form->findChildren<QGroupBox*>())
        if (shown(box))
            words.append(box->title());
    for (const VerticalLabel* caption : form->findChildren<VerticalLabel*>())
        if (shown(caption))
            words.append(caption->text());
    return words;
}

} // namespace

class ScreenWordsTest : public QObject {
    Q_OBJECT
private slots:
    // Every screen, filled as its picture is, shows no column name of the
    // databases: neither a grid's header nor a form's label.
    void noScreenShowsAColumnName()
    {
        test::Folders folders;
        prepareDatabaseFiles(folders.paths());
        test::seed(folders.paths().stockDatabase(), QString::fromUtf8(test::kEveryTableFilled));
        test::ScriptedDialogs dialogs;
        Screens screens(folders.paths(), dialogs);
        QCOMPARE(screens.start(), StartResult::Working);
        screens.prepareForPictures();

        QSet<QString> names = columnNames(screens.global().FDConnectionKmenak);
        names.unite(columnNames(screens.global().FDConnectionCiselnik));
        QVERIFY(names.contains(QStringLiteral("id_zavod")));

        // The screens' own queries name their columns too.
        for (QWidget* form : screens.forms())
            for (const DataSetModel* model : form->findChildren<DataSetModel*>())
                if (const DataSet* ds = model->dataSet())
                    for (int f = 0; f < ds->fieldCount(); ++f)
                        names.insert(ds->field(f).name.toLower());
        removeWords(names);

        // The one caption a database name is kept as, by the stock screen's
        // fixed layout.
        const QString kept = QStringLiteral("kmenak::TFStav: Id_Sklad");
        QStringList found;
        for (QWidget* form : screens.forms()) {
            const QString screen = QString::fromLatin1(form->metaObject()->className());
            // Every page of every tab widget, not only the one in front.
            QStringList words = shownWords(form);
            for (QTabWidget* tabs : form->findChildren<QTabWidget*>()) {
                const int front = tabs->currentIndex();
                for (int i = 0; i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    words += shownWords(form);
                }
                tabs->setCurrentIndex(front);
            }
            for (const QString& word : std::as_const(words))
                if (names.contains(bare(word).toLower()) && screen + QStringLiteral(": ") + bare(word) != kept)
                    found.append(screen + QStringLiteral(": ") + bare(word));
        }
        screens.endPictures();
        found.removeDuplicates();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(ScreenWordsTest)
#include "screen_words_test.moc"
