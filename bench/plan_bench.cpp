// Import of a large forest plan (20,000 stand storeys, 4,000 stand groups
// with their shapes, some with a hole, and 60,000 species rows,
// Windows-1250), against xmllint only parsing the same
// file (and with --stream). Run alone for a meaningful peak memory:
//   build/bin/kmenak_bench --benchmark_filter=Plan
#include "bench_support.h"
#include "reports/lhpimport.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cmath>

using namespace kmenak;

namespace {

constexpr int kOdd = 250, kDil = 4, kPor = 4, kEtz = 5, kDrv = 3, kPoints = 24;
constexpr int kStoreys = kOdd * kDil * kPor * kEtz;

// The points of a ring ("X$Y"), closed; a hole runs the other way. The
// opening <L> is written by the caller for the first ring.
QString ring(double cx, double cy, double radius, int points, bool hole)
{
    QString s = hole ? QStringLiteral("</L><L>") : QString();
    for (int b = 0; b <= points; ++b) {
        const int i = b % points; // the last point is the first
        const double a = (hole ? -1 : 1) * 2 * M_PI * i / points;
        const double r = radius * (1 + 0.1 * (i * 7 % 3));
        s += QStringLiteral("<B S=\"%1$%2\"/>").arg(cx + r * std::cos(a), 0, 'f', 2).arg(cy + r * std::sin(a), 0, 'f', 2);
    }
    return s;
}

// One compartment of the plan, with the elements and attributes a real file
// carries around those the import reads.
QString compartment(int odd)
{
    QString s;
    s += QStringLiteral("<ODD ODD=\"%1\" ODD_PLOCHA=\"%2.50\" ODD_VYMERA=\"%2.48\">\n"
                        "<BZL BZL_ID=\"%1\" BZL_TEXT=\"bezlesí – průsek vedení\" BZL_PLOCHA=\"0.12\"/>\n")
             .arg(odd)
             .arg(40 + odd % 17);
    for (int d = 0; d < kDil; ++d) {
        const QChar dil = QLatin1Char(char('a' + d));
        s += QStringLiteral("<DIL DIL=\"%1\" DIL_PLOCHA=\"11.25\">\n<ZAL ZAL_TEXT=\"zalesnit do dvou let\"/>\n").arg(dil);
        for (int p = 1; p <= kPor; ++p) {
            s += QStringLiteral("<POR POR=\"%1\" POR_TEXT=\"Žďárský porost\">\n<POS POS_TEXT=\"řídký\"/>\n").arg(p);
            s += QStringLiteral("<PSK PSK=\"%1%2%3\" PSK_PLOCHA=\"2.81\" PSK_ZAKM=\"9\" PSK_HS=\"45\" PSK_LT=\"5S\" "
                                "PSK_PRIRAZENI=\"1\" PSK_KATEGORIE=\"10a\" PSK_POZNAMKA=\"běžná péče\">\n"
                                "<PSK_OBRAZ><MP><P><L>")
                     .arg(odd)
                     .arg(dil)
                     .arg(p);
            // A closed ring of kPoints points around the stand group's
            // centre, X then Y as the files give them; every eighth group
            // has a hole.
            const double cx = 1100000 + odd * 400, cy = 600000 + (d * kPor + p) * 400;
            s += ring(cx, cy, 150, kPoints, false);
            if (p == 1 && d % 2 == 0)
                s += ring(cx, cy, 40, kPoints / 3, true);
            s += QStringLiteral("</L></P></MP></PSK_OBRAZ>\n");
            for (int e = 1; e <= kEtz; ++e) {
                s += QStringLiteral("<ETZ ETAZ=\"%1\" ETAZ_PS=\"%2\" ETAZ_VEK=\"%3\" ETAZ_ZAKM=\"8\" ETAZ_HS=\"30\" "
                                    "ETAZ_ZAST=\"%4\">\n<JP JP_TEXT=\"úmyslná obnovní těžba\"/>\n")
                         .arg(e)
                         .arg(e * 10)
                         .arg(20 * e + odd % 10)
                         .arg(100 / kEtz);
                static const char* const species[] = {"SM", "BK", "JD", "MD", "BO", "DB"};
                for (int v = 0; v < kDrv; ++v)
                    s += QStringLiteral("<DRV DR_ZKR=\"%1\" DR_KOD=\"%2\" DR_PODIL=\"%3\" DR_ZAS_HA=\"%4.5\" "
                                        "DR_ZAS_CEL=\"%5.25\" DR_BON=\"2\" DR_TLOUSTKA=\"36\" DR_VYSKA=\"28\"/>\n")
                             .arg(QLatin1String(species[(odd + e + v) % 6]))
                             .arg(v + 1)
                             .arg(v == 0 ? 60 : 20)
                             .arg(100 + v * 30)
                             .arg(300 + (odd * e + v) % 500);
                s += QStringLiteral("<OP OP_TEXT=\"probírka\"/>\n</ETZ>\n");
            }
            s += QStringLiteral("</PSK>\n</POR>\n");
        }
        s += QStringLiteral("</DIL>\n");
    }
    s += QStringLiteral("</ODD>\n");
    return s;
}

struct Plan {
    QTemporaryDir dir;
    QString file;
    Plan()
    {
        file = QDir(dir.path()).filePath(QStringLiteral("plan.xml"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file));
        QStringEncoder cp1250("windows-1250");
        f.write(cp1250(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n"
                                      "<DATAISLH verze=\"3.2\">\n<HLAVICKA ZPRACOVATEL=\"Ústav pro hospodářskou "
                                      "úpravu lesů\"/>\n<LHC LHC_KOD=\"411203\" LHC_NAZ=\"Horní Bečva – Kněhyně\" "
                                      "LHC_IC=\"12345678\" LHC_PLATNOST=\"2021\">\n<KAT KAT_KOD=\"10\"/>\n")));
        for (int odd = 1; odd <= kOdd; ++odd)
            f.write(cp1250(compartment(odd)));
        f.write(cp1250(QStringLiteral("</LHC>\n</DATAISLH>\n")));
        if (cp1250.hasError())
            qFatal("windows-1250 is not available");
    }
};

Plan& plan()
{
    static Plan p;
    return p;
}

// The peak resident memory since the last reset, in MiB; Linux only, -1
// elsewhere.
double peakRssMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

void resetPeakRss()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void BM_PlanImport(benchmark::State& state)
{
    const QString file = plan().file;
    bench::StartedApp app;
    if (!app.working)
        state.SkipWithError("start failed");
    resetPeakRss();
    PlanImportCounts counts;
    for (auto _ : state)
        counts = app.global->Lhp().XmlToDb(file);
    if (counts.storeys != kStoreys || counts.species != kStoreys * kDrv || counts.shapes != kOdd * kDil * kPor
        || !counts.refusedShapes.isEmpty())
        state.SkipWithError(QStringLiteral("unexpected counts %1 %2 %3 %4 %5")
                                .arg(counts.storeys)
                                .arg(counts.species)
                                .arg(counts.shapes)
                                .arg(counts.refusedShapes.size())
                                .arg(refusedShapeLines(counts).value(0))
                                .toStdString()
                                .c_str());
    state.counters["file_MiB"] = double(QFileInfo(file).size()) / (1024 * 1024);
    state.counters["peak_rss_MiB"] = peakRssMiB();
    state.counters["storeys"] = counts.storeys;
    state.counters["species"] = counts.species;
    state.counters["shapes"] = counts.shapes;
}
BENCHMARK(BM_PlanImport)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading and checking alone, without the database.
void BM_PlanRead(benchmark::State& state)
{
    const QString file = plan().file;
    for (auto _ : state)
        benchmark::DoNotOptimize(readForestPlanFile(file));
}
BENCHMARK(BM_PlanRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// xmllint --noout builds the whole tree; with --stream it reads as the
// import does.
void xmllint(benchmark::State& state, const QStringList& options)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty()) {
        state.SkipWithError("xmllint is not installed");
        return;
    }
    const QString file = plan().file;
    for (auto _ : state) {
        QProcess p;
        p.start(xmllint, options + QStringList{file});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            state.SkipWithError("xmllint failed");
    }
}

void BM_PlanXmllint(benchmark::State& state) { xmllint(state, {QStringLiteral("--noout")}); }
BENCHMARK(BM_PlanXmllint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlanXmllintStream(benchmark::State& state)
{
    xmllint(state, {QStringLiteral("--stream"), QStringLiteral("--noout")});
}
BENCHMARK(BM_PlanXmllintStream)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

namespace {

// One stand group whose ring has `points` points on a wavy circle, so that
// no three in a row are in line; about 60 bytes a point in the file.
QByteArray bigRingPlan(int points)
{
    QByteArray xml = "<DATAISLH><LHC LHC_KOD=\"411203\" LHC_NAZ=\"Velký\"><ODD ODD=\"1\"><DIL DIL=\"a\"><POR POR=\"1\">"
                     "<PSK PSK=\"1a1\"><PSK_OBRAZ><P><L>\n";
    for (int b = 0; b <= points; ++b) {
        const double a = 2 * M_PI * (b % points) / points;
        const double r = 20000 + 30 * std::sin(a * 997);
        xml += "<B S=\"" + QByteArray::number(1100000 + r * std::cos(a), 'f', 2) + "$"
               + QByteArray::number(600000 + r * std::sin(a), 'f', 2) + "\"/>\n";
    }
    return xml + "</L></P></PSK_OBRAZ><ETZ ETAZ=\"1\"/></PSK></POR></DIL></ODD></LHC></DATAISLH>";
}

} // namespace

// A plan with one ring of a million points (a 29 MB file): read, checked by
// GEOS, transformed and stored. Argument: the points.
void BM_PlanImportBigRing(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("ring.xml"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file));
        f.write(bigRingPlan(int(state.range(0))));
    }
    bench::StartedApp app;
    if (!app.working)
        state.SkipWithError("start failed");
    PlanImportCounts counts;
    for (auto _ : state)
        counts = app.global->Lhp().XmlToDb(file);
    if (counts.shapes != 1)
        state.SkipWithError(refusedShapeLines(counts).value(0).toStdString().c_str());
    state.counters["file_MiB"] = double(QFileInfo(file).size()) / (1024 * 1024);
}
BENCHMARK(BM_PlanImportBigRing)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
