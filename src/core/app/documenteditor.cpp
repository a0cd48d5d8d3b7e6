#include "app/documenteditor.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "base/dialogs.h"
#include "base/error.h"

#include <QDateTime>

namespace kmenak {

namespace {

const QString kDokladKey = QStringLiteral("ID_Podnik;ID_Zavod;ID_Stredisko;ID_Usek;ID_Doklad");

// What may fail after a commit, and what the user does about it.
struct AfterCommit {
    QString step;
    QString remedy;
};
const AfterCommit kShowing{QStringLiteral("načíst zapsaný doklad do formuláře"),
                           QStringLiteral("Otevřete ho znovu ze seznamu dokladů.")};
const AfterCommit kCheckingStock{QStringLiteral("zjistit, zda nezůstal záporný stav zásob"),
                                 QStringLiteral("Stav zásob po místech ukáže okno „Stav“.")};
const AfterCommit kFinishing{QStringLiteral("přepočítat stav zásob"),
                             QStringLiteral("Stav se přepočítá při dalším zápisu dokladu nebo v okně „Stav“.")};

QString afterCommitWarning(const QString& written, const AfterCommit& failed, const Error& error)
{
    return QStringLiteral("%1\nPotom se nepodařilo %2: %3\n%4").arg(written, failed.step, error.message(), failed.remedy);
}

} // namespace

QString DocumentEditor::keyText(const QVariantList& key)
{
    QStringList parts;
    for (int i = 1; i < key.size(); ++i)
        parts.append(key[i].toString());
    return parts.join(QLatin1Char('/'));
}

DocumentEditor::DocumentEditor(TFGlobal& global, TableDataSet& documents, const QString& kind)
    : global_(global), documents_(documents), kind_(kind)
{
    subscriptions_.push_back(documents.afterScroll.subscribe([this] {
        if (!correcting_ && !loading_ && tablesReady_)
            reload();
    }));
}

QVariantList DocumentEditor::currentKey() const
{
    if (!documents_.isActive() || documents_.currentRow() < 0 || documents_.state() == DataSet::State::Insert)
        return {};
    QVariantList key;
    for (const QString& f : kDokladKey.split(QLatin1Char(';')))
        key.append(documents_.storedValue(f));
    return key;
}

QList<QVariantList> DocumentEditor::workingContent()
{
    QList<QVariantList> rows;
    Database& cis = global_.FDConnectionCiselnik;
    for (const TableDataSet* ds : workingSets()) {
        // Each table's rows follow its name, so that no row counts for another table's.
        rows.append({ds->tableName()});
        Statement st = cis.prepare(QStringLiteral("select * from %1 order by rowid").arg(quoteIdentifier(ds->tableName())));
        while (st.step()) {
            QVariantList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row.append(st.value(c));
            rows.append(row);
        }
    }
    return rows;
}

void DocumentEditor::rememberLoaded() { loaded_ = workingContent(); }

bool DocumentEditor::unsaved()
{
    if (!tablesReady_)
        return false;
    for (const TableDataSet* ds : workingSets()) {
        if (ds->state() == DataSet::State::Insert)
            return true;
        if (ds->state() == DataSet::State::Edit)
            for (int f = 0; f < ds->fieldCount(); ++f)
                if (ds->value(f) != ds->storedValue(ds->field(f).name))
                    return true;
    }
    return workingContent() != loaded_;
}

void DocumentEditor::dropChanges()
{
    for (TableDataSet* ds : workingSets())
        if (ds->isEditing())
            ds->cancel();
    if (documents_.isActive() && documents_.isEditing())
        documents_.cancel();
    if (tablesReady_)
        reload();
}

bool DocumentEditor::leave()
{
    return mayLeave(
        global_.dialogs(), unsaved(),
        [this] {
            for (TableDataSet* ds : workingSets())
                if (ds->isEditing() && !ds->post())
                    return false;
            return saveAndFinish(false) == SaveResult::Saved;
        },
        [this] { dropChanges(); });
}

void DocumentEditor::showKey(const QVariantList& key)
{
    loading_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{loading_};
    documents_.refresh();
    if (!key.isEmpty())
        documents_.locate(kDokladKey, key);
}

void DocumentEditor::showSaved(bool inserting, const QVariantList& key)
{
    if (inserting) {
        loading_ = true;
        documents_.cancel();
        loading_ = false;
    }
    showKey(key);
    reload();
}

void DocumentEditor::committed(const QVariantList& key, SaveResult result)
{
    committed_.emplace(key, result);
    writtenKeys_.append(key);
}

void DocumentEditor::tellNegativeStock(PlaceAssortments places, const QString& written)
{
    try {
        for (const QVariantList& key : std::as_const(writtenKeys_))
            places.merge(stockPlaces(key));
        const QStringList lines = negativeStockLines(global_.FDConnectionKmenak, places);
        if (!lines.isEmpty())
            global_.dialogs().warning(lines.join(QLatin1Char('\n')));
    } catch (const Error& e) {
        global_.dialogs().warning(afterCommitWarning(written, kCheckingStock, e));
    }
}

SaveResult DocumentEditor::saveAndFinish(bool potvrdit)
{
    committed_.reset();
    writtenKeys_.clear();
    // What the document moved before this save counts too: a place it no
    // longer names may be left short.
    PlaceAssortments before = stockPlaces(currentKey());
    const auto written = [this] {
        return QStringLiteral("%1 %2 je zapsán%3; znovu ho nezapisujte.")
            .arg(kind_, keyText(committed_->first),
                 committed_->second == SaveResult::Confirmed ? QStringLiteral(" a potvrzen") : QString());
    };
    SaveResult result = SaveResult::Failed;
    try {
        result = save(potvrdit);
    } catch (const Error& e) {
        if (!committed_)
            throw;
        result = committed_->second;
        global_.dialogs().warning(afterCommitWarning(written(), kShowing, e));
    }
    try {
        finishSave();
    } catch (const Error& e) {
        if (!committed_)
            throw;
        global_.dialogs().warning(afterCommitWarning(written(), kFinishing, e));
        return result;
    }
    if (committed_)
        global_.dialogs().status(QStringLiteral("%1 %2 zapsán %3")
                                     .arg(kind_, keyText(committed_->first),
                                          committed_->second == SaveResult::Confirmed
                                              ? QStringLiteral("a potvrzen")
                                              : QStringLiteral("bez potvrzení")));
    // A document that does not count under the switch changed no stock.
    if (committed_ && (committed_->second == SaveResult::Confirmed || !global_.services().stock.confirmedOnly()))
        tellNegativeStock(std::move(before), written());
    return result;
}

bool DocumentEditor::runSequence(const QString& what, const std::function<bool(QVariantList& end)>& steps)
{
    const QVariantList original = currentKey();
    PlaceAssortments before = stockPlaces(original);
    writtenKeys_.clear();
    QVariantList end;
    bool done = false;
    correcting_ = true;
    try {
        Transaction t(global_.FDConnectionKmenak);
        done = steps(end);
        if (done)
            t.commit();
    } catch (...) {
        correcting_ = false;
        showKey(original);
        reload();
        finishSave();
        throw;
    }
    correcting_ = false;
    if (!done) {
        showKey(original);
        reload();
        finishSave();
        return false;
    }
    const QString written =
        QStringLiteral("%1 je zapsána (otevřený doklad %2); znovu ji nespouštějte.").arg(what, keyText(end));
    try {
        showKey(end);
        reload();
    } catch (const Error& e) {
        global_.dialogs().warning(afterCommitWarning(written, kShowing, e));
    }
    try {
        finishSave();
    } catch (const Error& e) {
        global_.dialogs().warning(afterCommitWarning(written, kFinishing, e));
        return true;
    }
    tellNegativeStock(std::move(before), written);
    return true;
}

std::optional<DocumentEditor::Correction> DocumentEditor::subtract(const QString& headerTable, const QString& linesTable,
                                                                  const QString& m3Column,
                                                                  const std::function<void(const Correction&)>& alsoWrite)
{
    Database& cis = global_.FDConnectionCiselnik;
    const QString negate = QStringLiteral("update %1 set %2=-%2").arg(linesTable, quoteIdentifier(m3Column));
    const QString renumber = QStringLiteral("update %1 set \"18\"=?, Oprava=?").arg(headerTable);
    Correction made;
    const bool done = runSequence(QStringLiteral("Oprava odpočtem"), [&](QVariantList& end) {
        // The superseded document, stamped again.
        cis.exec(QStringLiteral("update %1 set Oprava=-1").arg(headerTable));
        if (save(true) != SaveResult::Confirmed)
            return false;
        made.superseded = currentKey();
        // The correction: the m3 negated under the next free number.
        cis.execute(renumber, {freeNumber(), 1});
        cis.exec(negate);
        if (save(true) != SaveResult::Confirmed)
            return false;
        made.correction = currentKey();
        // The replacement, open, with the quantities as they were.
        cis.execute(renumber, {freeNumber(), 0});
        cis.exec(negate);
        if (save(false) != SaveResult::Saved)
            return false;
        made.replacement = end = currentKey();
        if (alsoWrite)
            alsoWrite(made);
        return true;
    });
    if (!done)
        return {};
    global_.dialogs().status(QStringLiteral("Oprava odpočtem provedena: %1 %2 je opraven dokladem %3, správné "
                                            "hodnoty zapište do otevřeného dokladu %4")
                                 .arg(kind_.toLower(), keyText(made.superseded), keyText(made.correction),
                                      keyText(made.replacement)));
    return made;
}

QString DocumentEditor::stampNow() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

} // namespace kmenak
