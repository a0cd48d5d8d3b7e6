// libFuzzer target for the forest-plan reader: any bytes are either refused
// with an AppError that says the data stayed as they were, or read into a
// consistent plan, which is then stored in both tables of an in-memory stock
// database and reads back row for row. Built and run by tools/fuzz-plan.sh.

#include "base/error.h"
#include "data/database.h"
#include "reports/lhpimport.h"

#include <QBuffer>
#include <QFile>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace kmenak;

namespace {

[[noreturn]] void fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "plan_fuzz: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

// The stock schema, built once.
Database& stock()
{
    static Database* db = [] {
        QFile schema(QStringLiteral(KMENAK_SCHEMA_SQL));
        if (!schema.open(QIODevice::ReadOnly))
            fail("cannot read the schema", schema.fileName());
        auto* d = new Database;
        d->open(QStringLiteral(":memory:"), Database::Mode::ReadWriteCreate);
        d->exec(QString::fromUtf8(schema.readAll()));
        d->exec(QStringLiteral("PRAGMA foreign_keys=1"));
        return d;
    }();
    return *db;
}

void checkPlan(const ForestPlanData& plan)
{
    int previous = 0;
    for (const PlanSpecies& s : plan.species) {
        if (s.storey < 0 || s.storey >= plan.storeys.size())
            fail("species of a storey that is not there");
        if (s.storey < previous)
            fail("species out of document order");
        previous = s.storey;
        if (s.drZasCel && !std::isfinite(*s.drZasCel))
            fail("a growing stock that is not finite");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    ForestPlanData plan;
    try {
        plan = readForestPlan(buffer, QStringLiteral("fuzz.xml"));
    } catch (const AppError& e) {
        if (!e.message().contains(QStringLiteral("zůstala beze změny")))
            fail("a refusal that does not say the data are kept:", e.message());
        return 0;
    }
    checkPlan(plan);

    Database& db = stock();
    try {
        storeForestPlan(db, plan);
    } catch (const DbError& e) {
        fail("storing a checked plan failed:", e.message());
    }
    if (db.scalar(QStringLiteral("select count(*) from LhpEtaz")).toLongLong() != plan.storeys.size()
        || db.scalar(QStringLiteral("select count(*) from LhpDrv")).toLongLong() != plan.species.size())
        fail("the tables do not hold the plan");
    // A storey's number follows its key across inputs, so the rows are
    // compared as a whole.
    const auto rowText = [](const QString& naz, const QString& dil, const QString& por, const QString& psk,
                            const QString& etaz, const std::optional<qint64>& odd) {
        return QStringList{naz, dil, por, psk, etaz, odd ? QString::number(*odd) : QStringLiteral("null")}.join(
            QChar(0x1f));
    };
    QStringList expected, stored;
    for (const PlanStorey& s : plan.storeys)
        expected.append(rowText(s.lhcNaz, s.dil, s.por, s.psk, s.etaz, s.odd));
    Statement st = db.prepare(QStringLiteral("select LHC_NAZ, DIL, POR, PSK, ETAZ, ODD from LhpEtaz"));
    while (st.step())
        stored.append(rowText(st.value(0).toString(), st.value(1).toString(), st.value(2).toString(),
                              st.value(3).toString(), st.value(4).toString(),
                              st.isNull(5) ? std::nullopt : std::optional<qint64>(st.int64(5))));
    expected.sort();
    stored.sort();
    if (stored != expected)
        fail("a storey reads back changed");
    return 0;
}
