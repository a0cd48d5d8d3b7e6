/*
 * Builds the data module's shared tables and connections. Each table is bound to its connection
 * and table name, then linked to a master by key columns, so that a detail shows only the rows of
 * its master's current row. The constructor then creates the services, makes the working folders,
 * opens the stock and code-list databases, and reads the user and computer names. A failure to
 * open the stock database is dropped here and reported by the start's own opening; a code-list
 * failure is shown at once. Closing uses one ordered list of stock tables, which also answers
 * which tables are a master's details.
 */
#include "app/tfglobal.h"

#include "app/services.h"
#include "data/serverschema.h"
#include "reports/lhpimport.h"

#include <QDir>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>

#include <iterator>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace kmenak {

namespace {

// The section key plus ID_Doklad: the document tables index on it, and their line tables (Vykon,
// Dodavka) link to their document through it.
const QString kDokladKey = QStringLiteral("ID_Podnik;ID_Zavod;ID_Stredisko;ID_Usek;ID_Doklad");
const QString kUsekKey = QStringLiteral("ID_Podnik;ID_Zavod;ID_Stredisko;ID_Usek");

// The account the program runs under; a program started by a service has
// none of the login variables, yet the stamp must name somebody.
QString systemAccountName()
{
#ifdef Q_OS_WIN
    // Room for 256 characters and the terminating null, the usual upper bound for a Windows
    // account name.
    wchar_t name[257];
    DWORD size = DWORD(std::size(name));
    // On success, size counts the terminating null, so size > 1 means a non-empty name and size -
    // 1 leaves the null out.
    if (GetUserNameW(name, &size) && size > 1)
        return QString::fromWCharArray(name, int(size) - 1);
#else
    // The password-database entry of the effective user; a missing entry or an empty name falls
    // through to the empty result.
    if (const passwd* account = getpwuid(geteuid()); account && account->pw_name && *account->pw_name)
        return QString::fromLocal8Bit(account->pw_name);
#endif
    return {};
}

QString loginName()
{
    // The system account wins; the login variables are read only when it gives nothing.
    if (QString name = systemAccountName(); !name.isEmpty())
        return name;
    // Tried in this order, and the first non-empty one is taken; when none is set the name stays
    // empty.
    for (const char* var : {"USER", "LOGNAME", "USERNAME"}) {
        const QString name = qEnvironmentVariable(var);
        if (!name.isEmpty())
            return name;
    }
    return {};
}

} // namespace

TFGlobal::TFGlobal(const AppPaths& paths, Dialogs& dialogs, QObject* parent)
    : QObject(parent),
      FDTPodnik(FDConnectionKmenak, QStringLiteral("Podnik")),
      FDTZavod(FDConnectionKmenak, QStringLiteral("Zavod")),
      FDTStredisko(FDConnectionKmenak, QStringLiteral("Stredisko")),
      FDTUsek(FDConnectionKmenak, QStringLiteral("Usek")),
      FDTLokalita(FDConnectionKmenak, QStringLiteral("Lokalita")),
      FDTVyrobniList(FDConnectionKmenak, QStringLiteral("VyrobniList")),
      FDTVykon(FDConnectionKmenak, QStringLiteral("Vykon")),
      FDTDodaciList(FDConnectionKmenak, QStringLiteral("DodaciList")),
      FDTDodavka(FDConnectionKmenak, QStringLiteral("Dodavka")),
      FDTFaktura(FDConnectionKmenak, QStringLiteral("Faktura")),
      FDTSklady(FDConnectionKmenak, QStringLiteral("Sklady")),
      FDTCenikSort(FDConnectionKmenak, QStringLiteral("CenikSortimentu")),
      FDTDataSazbaDPH(FDConnectionKmenak, QStringLiteral("SazbaDPH")),
      FDTStav(FDConnectionKmenak, QStringLiteral("Stav")),
      FDTStav0(FDConnectionKmenak, QStringLiteral("Stav0")),
      FDTLokalitaExt(FDConnectionKmenak, QStringLiteral("Lokalita_Ext")),
      FDQCZpusobProvedeni(FDConnectionCiselnik),
      FDQCVlhkost(FDConnectionCiselnik),
      paths_(paths),
      dialogs_(dialogs),
      lhp_(std::make_unique<ForestPlan>(FDConnectionKmenak, paths.mapDatabase()))
{
    // The chain: a detail shows the rows of its master's current key.
    FDTPodnik.setIndexFieldNames(QStringLiteral("ID_podnik"));
    // The two field lists of setMaster pair up by position, master's then detail's; the detail's
    // index begins with the same columns.
    FDTZavod.setIndexFieldNames(QStringLiteral("ID_Podnik;ID_Zavod"));
    FDTZavod.setMaster(&FDTPodnik, QStringLiteral("ID_podnik"), QStringLiteral("ID_Podnik"));
    FDTStredisko.setIndexFieldNames(QStringLiteral("ID_Podnik;ID_Zavod;ID_Stredisko"));
    FDTStredisko.setMaster(&FDTZavod, QStringLiteral("ID_Podnik;ID_Zavod"), QStringLiteral("ID_Podnik;ID_Zavod"));
    FDTUsek.setIndexFieldNames(kUsekKey);
    FDTUsek.setMaster(&FDTStredisko, QStringLiteral("ID_Podnik;ID_Zavod;ID_Stredisko"),
                      QStringLiteral("ID_Podnik;ID_Zavod;ID_Stredisko"));
    FDTLokalita.setIndexFieldNames(kUsekKey + QStringLiteral(";ID_Lokalita"));
    FDTLokalita.setMaster(&FDTUsek, kUsekKey, kUsekKey);
    FDTVyrobniList.setIndexFieldNames(kDokladKey);
    FDTVyrobniList.setMaster(&FDTUsek, kUsekKey, kUsekKey);
    FDTVykon.setIndexFieldNames(kDokladKey + QStringLiteral(";Zaznam"));
    FDTVykon.setMaster(&FDTVyrobniList, kDokladKey, kDokladKey);
    FDTDodaciList.setIndexFieldNames(kDokladKey);
    FDTDodaciList.setMaster(&FDTUsek, kUsekKey, kUsekKey);
    FDTDodavka.setIndexFieldNames(kDokladKey + QStringLiteral(";ID_Dodavka"));
    FDTDodavka.setMaster(&FDTDodaciList, kDokladKey, kDokladKey);
    FDTFaktura.setIndexFieldNames(QStringLiteral("ID_Podnik;ID_Faktura"));
    FDTFaktura.setMaster(&FDTPodnik, QStringLiteral("ID_podnik"), QStringLiteral("ID_Podnik"));
    // Ceník and Lokalita_Ext get an index but no master, so they show all their rows; Sklady,
    // SazbaDPH, Stav and Stav0 get neither here.
    FDTCenikSort.setIndexFieldNames(QStringLiteral("Kod"));
    FDTLokalitaExt.setIndexFieldNames(QStringLiteral("ID_Lokalita"));

    // The guards, before anything can open a table.
    services_ = std::make_unique<Services>(*this);

    // mkpath also makes missing parent folders and succeeds for an existing folder; its result is
    // not checked.
    for (const QString& dir : {paths_.zalohy(), paths_.faktury(), paths_.stavy()})
        QDir().mkpath(dir);

    // A stock file that cannot be opened is told by the start, which opens
    // it again (OpenData): once, not twice.
    try {
        // connectStock has already put the file's name into the error; it is dropped so the start
        // reports it only once.
        connectStock();
    } catch (const DbError&) {
    }
    try {
        // An empty server means local files; on a server, the code lists are connected and then
        // passed through rewriteServerCodeLists.
        if (paths_.server.isEmpty())
            FDConnectionCiselnik.open(paths_.codeListDatabase());
        else {
            FDConnectionCiselnik.connect(paths_.server, ServerPart::CodeLists);
            rewriteServerCodeLists(FDConnectionCiselnik);
        }
    } catch (const DbError& e) {
        // Names the file in the system's separators when local, or the ledger name on a server;
        // the constructor goes on.
        dialogs_.error(QStringLiteral("Databázi číselníků %1 nelze otevřít: ")
                             .arg(paths_.server.isEmpty() ? QDir::toNativeSeparators(paths_.codeListDatabase())
                                                          : paths_.ledgerName())
                         + e.message());
    }

    UserName = loginName();
    ComputerName = QSysInfo::machineHostName();
}

TFGlobal::~TFGlobal() = default;

void TFGlobal::connectStock()
{
    try {
        if (paths_.server.isEmpty()) {
            FDConnectionKmenak.open(paths_.stockDatabase());
            // SQLite keeps this setting per connection, so it is sent after every local open; the
            // server branch does not send it.
            FDConnectionKmenak.exec(QStringLiteral("PRAGMA foreign_keys=1"));
        } else {
            FDConnectionKmenak.connect(paths_.server, ServerPart::Ledger);
        }
    } catch (const DbError& e) {
        // The message gains a prefix naming the ledger, and the original code is kept.
        throw DbError(QStringLiteral("Databázi evidence dříví %1 nelze otevřít: ").arg(paths_.ledgerName())
                          + e.message(),
                      e.code());
    }
}

QList<DataSet*> TFGlobal::stockDataSets()
{
    // Details before their masters, so no detail re-reads while closing.
    return {&FDTLokalitaExt, &FDTStav0, &FDTStav, &FDTDataSazbaDPH, &FDTCenikSort, &FDTSklady, &FDTFaktura,
            &FDTDodavka, &FDTDodaciList, &FDTVykon, &FDTVyrobniList, &FDTLokalita, &FDTUsek,
            &FDTStredisko, &FDTZavod, &FDTPodnik};
}

void TFGlobal::CloseData()
{
    // Every table is closed before the connection it reads through.
    for (DataSet* ds : stockDataSets())
        ds->close();
    FDConnectionKmenak.close();
}

QList<DataSet*> TFGlobal::DetailTables(const DataSet& master)
{
    QList<DataSet*> details;
    // Only the stock tables are searched, and the match is by master pointer, in the list's order.
    // For FDTUsek this gives FDTDodaciList, FDTVyrobniList, then FDTLokalita.
    for (DataSet* ds : stockDataSets())
        if (ds->master() == &master)
            details.append(ds);
    return details;
}

} // namespace kmenak
