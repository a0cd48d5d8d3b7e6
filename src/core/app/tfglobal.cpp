#include "app/tfglobal.h"

#include "data/databasefiles.h"
#include "domain/codes.h"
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

const QString kDokladKey = QStringLiteral("ID_Podnik;ID_Zavod;ID_Stredisko;ID_Usek;ID_Doklad");
const QString kUsekKey = QStringLiteral("ID_Podnik;ID_Zavod;ID_Stredisko;ID_Usek");

// The account the program runs under; a program started by a service has
// none of the login variables, yet the stamp must name somebody.
QString systemAccountName()
{
#ifdef Q_OS_WIN
    wchar_t name[257];
    DWORD size = DWORD(std::size(name));
    if (GetUserNameW(name, &size) && size > 1)
        return QString::fromWCharArray(name, int(size) - 1);
#else
    if (const passwd* account = getpwuid(geteuid()); account && account->pw_name && *account->pw_name)
        return QString::fromLocal8Bit(account->pw_name);
#endif
    return {};
}

QString loginName()
{
    if (QString name = systemAccountName(); !name.isEmpty())
        return name;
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
    FDTCenikSort.setIndexFieldNames(QStringLiteral("Kod"));
    FDTLokalitaExt.setIndexFieldNames(QStringLiteral("ID_Lokalita"));

    FDTFaktura.guards.beforeDelete = [this](DataSet&) {
        return dialogs_.question(QStringLiteral("Vymazat záznam ?"));
    };
    FDTFaktura.guards.beforeDeleteAsks = true;
    subscriptions_.push_back(FDTFaktura.afterDelete.subscribe([this] { DodListFNull(); }));
    // A code that is in the list already: said in the price list's words,
    // and the row stays in editing so the user can mend it.
    FDTCenikSort.guards.onPostError = [this](DataSet& ds, const DbError& e) {
        if (!e.isUniqueViolation())
            return DataSet::PostErrorAction::Fail;
        dialogs_.error(QStringLiteral("Sortiment s kódem %1 už v ceníku je, řádek se neuložil.")
                             .arg(ds.value(QStringLiteral("Kod")).toString()));
        return DataSet::PostErrorAction::Abort;
    };

    guardOpeningState();
    guardHierarchy();
    guardPlaces();
    guardDocuments();

    for (const QString& dir : {paths_.zalohy(), paths_.faktury(), paths_.stavy()})
        QDir().mkpath(dir);

    // A stock file that cannot be opened is told by the start, which opens
    // it again (OpenData): once, not twice.
    try {
        connectStock();
    } catch (const DbError&) {
    }
    try {
        FDConnectionCiselnik.open(paths_.codeListDatabase());
    } catch (const DbError& e) {
        dialogs_.error(QStringLiteral("Databázi číselníků %1 nelze otevřít: ")
                             .arg(QDir::toNativeSeparators(paths_.codeListDatabase()))
                         + e.message());
    }

    UserName = loginName();
    ComputerName = QSysInfo::machineHostName();
}

TFGlobal::~TFGlobal() = default;

void TFGlobal::connectStock()
{
    try {
        FDConnectionKmenak.open(paths_.stockDatabase());
        FDConnectionKmenak.exec(QStringLiteral("PRAGMA foreign_keys=1"));
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Databázi evidence dříví %1 nelze otevřít: ")
                              .arg(QDir::toNativeSeparators(paths_.stockDatabase()))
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
    for (DataSet* ds : stockDataSets())
        ds->close();
    FDConnectionKmenak.close();
}

int TFGlobal::DatabaseVersion() { return databaseVersion(FDConnectionKmenak); }

bool TFGlobal::OpenData()
{
    if (FDConnectionKmenak.isOpen())
        CloseData();
    connectStock();

    if (DatabaseVersion() != kDatabaseVersion) {
        CloseData();
        dialogs_.message(
            QStringLiteral("Zastaralá verze databáze.\r\nData budou zálohována a obnoví se v nové databázi."));
        // The file is replaced only by a restore from a copy written now.
        const QString copy = Zaloha();
        if (copy.isEmpty()) {
            dialogs_.error(QStringLiteral("Záloha databáze nebyla uložena, databáze proto nebyla převedena "
                                            "na novou verzi a zůstává beze změny.\nProgram bude ukončen."));
            return false;
        }
        return Obnova(copy);
    }

    ConvertOldSubPerformances();

    for (DataSet* ds : {static_cast<DataSet*>(&FDTPodnik), static_cast<DataSet*>(&FDTZavod),
                        static_cast<DataSet*>(&FDTStredisko), static_cast<DataSet*>(&FDTUsek),
                        static_cast<DataSet*>(&FDTLokalita), static_cast<DataSet*>(&FDTVyrobniList),
                        static_cast<DataSet*>(&FDTVykon), static_cast<DataSet*>(&FDTDodaciList),
                        static_cast<DataSet*>(&FDTDodavka)})
        ds->open();
    try {
        FDTFaktura.open();
    } catch (const DbError&) {
        // The invoice screens then work on a closed table.
    }
    FDTSklady.open();
    FDTCenikSort.open();

    SortimDph();
    SazbyDPHZCiselniku();

    if (FDTPodnik.isEmpty()) {
        FDTPodnik.append();
        FDTPodnik.setValue(QStringLiteral("ID_podnik"), 1);
        FDTPodnik.post();
    }

    DodListFNull();

    FDQCZpusobProvedeni.setSql(QStringLiteral("select * from C_ZpusobProvedeni"));
    FDQCZpusobProvedeni.open();
    FDQCVlhkost.setSql(QStringLiteral("select * from C_Vlhkost"));
    FDQCVlhkost.open();
    // Here rather than once at start: a restored or emptied database brings
    // other stands, and the hints must not name the old ones.
    lhp_->NactiSeznJprl();
    return true;
}

void TFGlobal::ConvertOldSubPerformances()
{
    Database& db = FDConnectionKmenak;
    // Collected first, so the update never meets a row it has already written.
    QList<std::pair<qint64, int>> changes;
    Statement read = db.prepare(QStringLiteral(
        "select rowid, Podvykon from Vykon where Podvykon is null or cast(Podvykon as integer)<=?"));
    read.bind(1, kCurrentSubPerformanceFrom);
    while (read.step()) {
        const QVariant old = read.value(1);
        const int converted = convertedSubPerformance(old.isNull() ? 0 : old.toInt());
        if (old.isNull() || old.typeId() != QMetaType::LongLong || old.toInt() != converted)
            changes.append({read.value(0).toLongLong(), converted});
    }
    if (changes.isEmpty())
        return;
    Transaction tx(db);
    Statement write = db.prepare(QStringLiteral("update Vykon set Podvykon=? where rowid=?"));
    for (const auto& [rowid, converted] : changes) {
        write.bind(1, converted).bind(2, rowid);
        write.execute();
        write.reset();
    }
    tx.commit();
}

void TFGlobal::SortimDph()
{
    // The rate of each row: row 2 when the reduced flag is set, row 1
    // otherwise; a row whose rate does not exist keeps its DPH.
    static const QString rate = QStringLiteral(
        "(select ProcDPH from SazbaDPH where ID=case when coalesce(CenikSortimentu.SnizenaDPH,0)<>0 then 2 else 1 end)");
    FDConnectionKmenak.execute(QStringLiteral("update CenikSortimentu set DPH=") + rate
                               + QStringLiteral(" where exists") + rate);
    if (FDTCenikSort.isActive())
        FDTCenikSort.refresh();
}

void TFGlobal::SazbyDPHZCiselniku()
{
    Database& db = FDConnectionKmenak;
    if (db.scalar(QStringLiteral("select count(*) from SazbaDPH")).toInt() > 0)
        return;
    db.execute(QStringLiteral("attach database ? as KmenakCis"), {paths_.codeListDatabase()});
    try {
        db.exec(QStringLiteral("insert into SazbaDPH select * from KmenakCis.C_SazbaDPH"));
    } catch (...) {
        db.exec(QStringLiteral("detach database KmenakCis"));
        throw;
    }
    db.exec(QStringLiteral("detach database KmenakCis"));
    if (FDTDataSazbaDPH.isActive())
        FDTDataSazbaDPH.refresh();
}

bool TFGlobal::Jehlicnan(int kod)
{
    return FDConnectionCiselnik.scalar(QStringLiteral("select JEHL_DRUH from C_Drevina where NKOD=?"), {kod}).toInt()
           == 1;
}

void TFGlobal::DodListFNull()
{
    // The invoice numbers are gathered once: no index serves a look-up by
    // ID_Faktura alone, and one per note made this quadratic.
    FDConnectionKmenak.exec(QStringLiteral(
        "update DodaciList set ID_Faktura=null where ID_Faktura is not null "
        "and ID_Faktura not in (select ID_Faktura from Faktura)"));
    if (FDConnectionKmenak.changes() > 0 && FDTDodaciList.isActive())
        FDTDodaciList.refresh();
}

void TFGlobal::FaktDodListNull()
{
    if (!FDTFaktura.isActive())
        return;
    // One statement finds them; each is then asked about in invoice order.
    // The notes' invoices are gathered once (the keys are never empty), as
    // no index of the notes serves a look-up per invoice.
    QList<QVariantList> orphans;
    Statement st = FDConnectionKmenak.prepare(QStringLiteral(
        "select ID_Podnik, ID_Faktura from Faktura where (ID_Podnik, ID_Faktura) not in (select ID_Podnik, "
        "ID_Faktura from DodaciList where ID_Faktura is not null) order by ID_Podnik, ID_Faktura"));
    while (st.step())
        orphans.append({st.value(0), st.value(1)});
    for (const QVariantList& key : orphans) {
        if (!FDTFaktura.locate(QStringLiteral("ID_Podnik;ID_Faktura"), key))
            continue;
        if (!FDTFaktura.remove())
            return;
    }
}

bool TFGlobal::deleteCurrentInvoice()
{
    if (!FDTFaktura.isActive() || FDTFaktura.currentRow() < 0)
        return false;
    try {
        // The deletion's own clean-up unlinks the notes inside it.
        Transaction t(FDConnectionKmenak);
        if (!FDTFaktura.remove())
            return false;
        t.commit();
    } catch (...) {
        FDTFaktura.refresh();
        throw;
    }
    return true;
}

void TFGlobal::EmptyWorkingTables()
{
    for (const char* table : {"DODLISTDODPRAC", "DODLISTHLAVPRAC", "VYRLISTDETPRAC", "VYRLISTHPRAC"})
        FDConnectionCiselnik.exec(QStringLiteral("delete from ") + QLatin1String(table));
}

} // namespace kmenak
