#pragma once

#include "base/dialogs.h"
#include "base/error.h"
#include "app/paths.h"
#include "app/serverledger.h"
#include "app/startup.h"
#include "app/tfglobal.h"
#include "data/database.h"
#include "data/serverschema.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QCoreApplication>

#include <sqlite3.h>

#include <deque>
#include <functional>
#include <memory>

namespace kmenak::test {

// Records every message, question and file dialog; questions take scripted
// answers, then the default "Ne"; file dialogs take scripted files, then are
// cancelled. Progress reports are counted; from report number stopAt on
// (counting from 1, 0 never) a cancellable one asks to stop.
class ScriptedDialogs : public Dialogs {
public:
    std::deque<bool> answers;
    // The answers to "Uložit změny?"; "Storno" when none is left.
    std::deque<SaveChoice> saveAnswers;
    QStringList progressTitles;
    int reports = 0;
    int stopAt = 0;
    // Called with the number of each report before it is answered, for a
    // fault the test brings about at that point.
    std::function<void(int report)> onReport;
    std::deque<QString> files;
    QStringList messages; // errors among them
    QStringList errors;
    QStringList statuses;
    QStringList questions;
    QList<FileDialog> fileDialogs;

    QString saveFileName(const FileDialog& d) override { return nextFile(d); }
    QString openFileName(const FileDialog& d) override { return nextFile(d); }
    QString nextFile(const FileDialog& d)
    {
        fileDialogs.append(d);
        if (files.empty())
            return {};
        const QString f = files.front();
        files.pop_front();
        return f;
    }

    void message(const QString& text) override { messages.append(text); }
    void error(const QString& text) override
    {
        errors.append(text);
        messages.append(text);
    }
    void status(const QString& text) override { statuses.append(text); }
    bool question(const QString& text) override
    {
        questions.append(text);
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    SaveChoice saveChanges(const QString& text) override
    {
        questions.append(text);
        if (saveAnswers.empty())
            return SaveChoice::Stay;
        const SaveChoice a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }
    Progress progress(const QString& title, bool cancellable) override
    {
        progressTitles.append(title);
        return Progress([this, cancellable](qint64, qint64) {
            ++reports;
            if (onReport)
                onReport(reports);
            return !(cancellable && stopAt > 0 && reports >= stopAt);
        });
    }
};

// Whether the tests run on the server engine: the run of the test programs
// labelled "postgres" sets KMENAK_TEST_ENGINE, inside pg_virtualenv, whose
// PG* variables name the throw-away server.
inline bool onServer() { return qEnvironmentVariable("KMENAK_TEST_ENGINE") == QLatin1String("postgres"); }

// What only the SQLite files have (a damaged file, another program's lock
// on the folder, SQLite's own counters) is not tried on the server.
#define SKIP_ON_SERVER(why)        \
    if (::kmenak::test::onServer()) \
    GTEST_SKIP() << why

// A server database of its own for each test: a copy of a template with
// the ledger's schemas, which the first test of a run makes.
class ServerDatabase {
public:
    ServerDatabase()
    {
        static int made = 0;
        name_ = QStringLiteral("kt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
        Database admin;
        admin.connect(QString(), ServerPart::Admin);
        ensureTemplate(admin);
        // A file copy is several times faster than the logged one for a
        // database this small.
        admin.exec(QStringLiteral("create database %1 template kt_template strategy file_copy").arg(name_));
    }
    ~ServerDatabase()
    {
        try {
            Database admin;
            admin.connect(QString(), ServerPart::Admin);
            admin.exec(QStringLiteral("drop database %1 with (force)").arg(name_));
        } catch (const Error&) {
        }
    }
    QString conninfo() const { return QStringLiteral("dbname=") + name_; }

private:
    // Test programs run side by side: one makes the template under a lock,
    // under another name until it is whole.
    static void ensureTemplate(Database& admin)
    {
        static bool ready = false;
        if (ready)
            return;
        admin.exec(QStringLiteral("select pg_advisory_lock(7341)"));
        if (admin.scalar(QStringLiteral("select count(*) from pg_database where datname='kt_template'")).toInt() == 0) {
            admin.exec(QStringLiteral("drop database if exists kt_template_new"));
            admin.exec(QStringLiteral("create database kt_template_new"));
            initServerLedger(QStringLiteral("dbname=kt_template_new"));
            admin.exec(QStringLiteral("alter database kt_template_new rename to kt_template"));
        }
        admin.exec(QStringLiteral("select pg_advisory_unlock(7341)"));
        ready = true;
    }
    QString name_;
};

// A data folder and a separate working folder, both empty; on the server
// engine also an empty server ledger.
struct Folders {
    QTemporaryDir data;
    QTemporaryDir work;
    std::unique_ptr<ServerDatabase> server = onServer() ? std::make_unique<ServerDatabase>() : nullptr;
    AppPaths paths() const
    {
        AppPaths p;
        p.dataDir = data.path();
        p.workDir = work.path();
        p.layoutFileName = QStringLiteral("kmenak.ini");
        if (server)
            p.server = server->conninfo();
        return p;
    }
};

// On the server engine, a stock file a test has seeded in the data folder
// goes onto the server, where the programs will read it.
inline void pushSeededStock(const AppPaths& paths)
{
    if (paths.server.isEmpty() || !QFileInfo::exists(paths.stockDatabase()))
        return;
    Database ledger;
    ledger.connect(paths.server, ServerPart::Ledger);
    loadServerLedger(ledger, paths.stockDatabase());
}

inline QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The rows of the tables as a connection reads them, in no particular
// order, hashed; empty when they have none. Where the server has no file
// whose bytes a test could compare, this shows that nothing changed.
inline QByteArray rowsHash(Database& db, const QStringList& tables)
{
    QStringList rows;
    for (const QString& table : tables) {
        Statement st = db.prepare(QStringLiteral("select * from ") + table);
        while (st.step()) {
            QStringList values{table};
            for (int c = 0; c < st.columnCount(); ++c)
                values.append(st.isNull(c) ? QStringLiteral("NULL") : st.value(c).toString());
            rows.append(values.join(QChar(0x1f)));
        }
    }
    if (rows.isEmpty())
        return {};
    rows.sort();
    return QCryptographicHash::hash(rows.join(u'\n').toUtf8(), QCryptographicHash::Sha256);
}

// The stand groups' map as the program reads it, for a test to look into:
// the map file opened into own, or on the server the ledger's own tables.
inline Database& plotMapOf(TFGlobal& global, Database& own)
{
    if (onServer())
        return global.FDConnectionKmenak;
    own.open(global.paths().mapDatabase());
    return own;
}

// The stock database and the stand groups' map as a test compares them
// before and after an operation that must leave them alone: the files'
// bytes (empty for a missing file), or on the server the ledger's rows.
inline QByteArray stockState(TFGlobal& global)
{
    Database& db = global.FDConnectionKmenak;
    return onServer() ? rowsHash(db, tableNames(db)) : fileHash(global.paths().stockDatabase());
}
inline QByteArray mapState(TFGlobal& global)
{
    return onServer() ? rowsHash(global.FDConnectionKmenak,
                                 {QStringLiteral("PlochaPSK"), QStringLiteral("OdmitnutaPSK"),
                                  QStringLiteral("EtazMimoPlan"), QStringLiteral("PlochaMimoPlan")})
                      : fileHash(global.paths().mapDatabase());
}

// A row or more in every table of the stock database, consistent with its
// keys: a small enterprise with documents, an invoice, stock and a stand.
inline const char* const kEveryTableFilled = R"(
insert into Podnik (ID_podnik, Cislo, Nazev, Obec, PSC, ICO, Ucet, Popis) values
  (1, 7, 'Lesy Horní Bečva', 'Horní Bečva', 75657, 12345678, '123456789/0100', 'dlouhý popis');
insert into Zavod values (1, 1, 'Závod Rožnov', NULL), (1, 2, 'Závod Vsetín', 'východ');
insert into Stredisko values (1, 1, 1, NULL, 'Polesí Bečva', NULL), (1, 1, 2, 91200000, 'Expedice', NULL);
insert into Usek values (1, 1, 1, 1, 'Úsek Kněhyně', NULL), (1, 1, 2, 0, 'Sklad', NULL);
insert into Sklady (ID_Sklad, ICO, Nazev, Obec, PSC) values
  (45678901, 45678901, 'Pila Hrádek s.r.o.', 'Hrádek', 73997), (91200000, NULL, 'ES', NULL, NULL);
insert into Lokalita values (1, 1, 1, 1, 1, 1, 10, 'P', NULL, 'u potoka'), (1, 1, 1, 1, 2, 2, NULL, 'OM', NULL, NULL);
insert into Lokalita_Ext values (1, 45678901, 45678901, 3, 'ES', NULL);
insert into CenikSortimentu values
  (101, 'SUR.KM.J.SM,JD,DG V KŮŘE', 1, 0, 1300, 1, NULL, '2024-01-01 00:00:00', NULL, 0, 21),
  (181, 'PALIVO JEHLIČNATÉ V KŮŘE', 1, 0.64, 850, 1, NULL, NULL, '2024-12-31 00:00:00', 1, 12);
insert into SazbaDPH values (1, 'Základní', 21.0), (2, 'Snížená', 12.0);
insert into LhpEtaz values (10, 411203, 'Rožnov', 12, 'a', '1', '12a1', '1');
insert into LhpDrv values (10, 'SM', 120.5), (10, 'BK', 33.25);
insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Mesic, Davka, Oprava,
  UserName, ComputerName, Razitko) values
  (1, 1, 1, 1, 1, 2024, 3, 1, NULL, 'novak', 'les-pc', '2024-03-07 09:05:30'),
  (1, 1, 1, 1, 2, 2024, 4, 2, NULL, NULL, NULL, NULL);
insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, PopisCinnosti, DruhPohybu, Vykon,
  Podvykon, ID_Lokalita, Lokalita, Drevina, Mnozstvi, MnozstviPrm, Sortiment, Dilec, Etaz) values
  (1, 1, 1, 1, 1, 1, 'těžba', 1, 111, 1111201, 1, 1, 1, 12.35, 0, 101, 'a', '1'),
  (1, 1, 1, 1, 1, 2, 'soustřeďování', 2, 121, 1210302, 1, 1, 1, 12.35, 0, 101, 'a', '1'),
  (1, 1, 1, 1, 2, 1, NULL, 1, 112, 1120501, 1, 1, 50, 3.5, 5.47, 181, NULL, NULL);
insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Davka, Dodavatel_ID_Sklad,
  Odberatel_ID_Sklad, Rok, Mesic, DruhPohybu, Vykon, Podvykon, Prostredek, DPH, ID_Faktura, Razitko) values
  (1, 1, 1, 1, 1, 3, 2, 45678901, 2024, 3, 3, 131, 1, 'LKW 4x4', 1, 1, '2024-03-08 10:00:00'),
  (1, 1, 1, 1, 2, 0, 2, 91200000, 2024, 4, 3, 132, 1, NULL, 0, NULL, NULL);
insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, ID_Faktura, Pohyb,
  Vlhkost, Sortiment, Mnozstvi, MnozstviPrm, CenaF) values
  (1, 1, 1, 1, 1, 1, 1, 3, 2, 101, 10.0, 0, 1300),
  (1, 1, 1, 1, 1, 2, 1, 3, 2, 101, 2.35, 0, 1300),
  (1, 1, 1, 1, 2, 1, NULL, 3, 1, 181, 3.5, 5.47, 850);
insert into Faktura (ID_Podnik, ID_Faktura, ID_Doklad, Cislo, Rok, Mesic, Odberatel, Splatnost, Vystaveno,
  Objednavka, Vystavil) values (1, 1, 7, 1, 2024, 3, 45678901, '2024-04-07', '2024-03-08', 'OBJ-12', 'Nováková');
insert into Stav (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, Lokalita, Rok, Sortiment,
  Vykon, DruhPohybu, Mnozstvi, Etaz, IdEtaz, Potvrzeno) values
  (1, 1, 1, 1, NULL, 2, 'OM', 2024, 101, 121, 2, 12.35, '12a1', 10, 1);
insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, Lokalita, Rok, Sortiment,
  Mnozstvi, Etaz, IdEtaz, Potvrzeno) values (1, 1, 1, 1, NULL, 2, 'OM', 2024, 101, 5.5, NULL, NULL, 1);
)";

inline qlonglong count(Database& db, const QString& table)
{
    return db.scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
}

// The rows of a query as text, one line per row with the values joined by
// '|' and an empty cell as NULL, so a comparison shows every column.
inline QStringList rowTexts(Database& db, const QString& sql)
{
    QStringList out;
    Statement st = db.prepare(sql);
    while (st.step()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i)
            cells.append(st.isNull(i) ? QStringLiteral("NULL") : st.value(i).toString());
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

// Runs SQL on a file with foreign keys off, as a user's old data may hold.
// The virtual-machine steps of SQLite (in units of `every`) that work takes
// on this connection: a measure of work that does not depend on the machine.
inline qint64 sqliteSteps(Database& db, int every, const std::function<void()>& work)
{
    qint64 steps = 0;
    sqlite3_progress_handler(
        db.handle(), every,
        [](void* counted) {
            ++*static_cast<qint64*>(counted);
            return 0;
        },
        &steps);
    work();
    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    return steps;
}

inline void seed(const QString& path, const QString& sql)
{
    Database db;
    db.open(path);
    db.exec(sql);
}

// Start-up as the programs run it.
struct Started {
    ScriptedDialogs dialogs;
    std::unique_ptr<TFGlobal> global;
    StartResult result = StartResult::Failed;

    explicit Started(const AppPaths& paths, std::deque<bool> answers = {}, std::deque<QString> files = {})
    {
        dialogs.answers = std::move(answers);
        dialogs.files = std::move(files);
        prepareDatabaseFiles(paths);
        pushSeededStock(paths);
        global = std::make_unique<TFGlobal>(paths, dialogs);
        result = startWork(*global);
    }
    bool working() const { return result == StartResult::Working; }
};

// The message of the Error that act throws; empty when it throws none.
template <class Act>
QString thrownMessage(Act&& act)
{
    try {
        act();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

} // namespace kmenak::test
