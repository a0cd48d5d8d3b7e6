#include "app/documenteditor.h"

#include "app/tfglobal.h"

#include <QDateTime>

namespace kmenak {

namespace {

const QString kDokladKey = QStringLiteral("ID_Podnik;ID_Zavod;ID_Stredisko;ID_Usek;ID_Doklad");

} // namespace

DocumentEditor::DocumentEditor(TFGlobal& global, TableDataSet& documents) : global_(global), documents_(documents)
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

bool DocumentEditor::runSequence(const std::function<bool(QVariantList& end)>& steps)
{
    const QVariantList original = currentKey();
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
    showKey(done ? end : original);
    reload();
    finishSave();
    return done;
}

std::optional<DocumentEditor::Correction> DocumentEditor::subtract(const QString& headerTable, const QString& linesTable,
                                                                  const QString& m3Column,
                                                                  const std::function<void(const Correction&)>& alsoWrite)
{
    Database& cis = global_.FDConnectionCiselnik;
    const QString negate = QStringLiteral("update %1 set %2=-%2").arg(linesTable, quoteIdentifier(m3Column));
    const QString renumber = QStringLiteral("update %1 set \"18\"=?, Oprava=?").arg(headerTable);
    Correction made;
    const bool done = runSequence([&](QVariantList& end) {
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
    return made;
}

QString DocumentEditor::stampNow() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

} // namespace kmenak
