#include "app/paths.h"
#include "app/tform1.h"

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace kmenak;

class TForm1Test : public QObject {
    Q_OBJECT
private slots:
    void captionSizeAndVersion()
    {
        QTemporaryDir dir;
        AppPaths paths;
        paths.dataDir = dir.path();
        paths.workDir = dir.path();
        TForm1 form(paths);
        QCOMPARE(form.windowTitle(), QStringLiteral("BORVAN DŘÍVÍ"));
        QVERIFY(form.minimumWidth() >= 535);
        QVERIFY(form.minimumHeight() >= 200);
        QCOMPARE(form.LVerze()->text(), QStringLiteral("Verze: 1.1.4.3"));
        // Its creation places the database files.
        QVERIFY(QFile::exists(paths.stockDatabase()));
        QVERIFY(QFile::exists(paths.codeListDatabase()));
    }

    void screenshotWritesEveryForm()
    {
        QTemporaryDir dir;
        const QString shots = QDir(dir.path()).filePath(QStringLiteral("shots"));
        QProcess p;
        p.start(QStringLiteral(KMENAK_APP), {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--work-dir"),
                                             dir.path(), QStringLiteral("--screenshot"), shots});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QImage image(QDir(shots).filePath(QStringLiteral("TForm1.png")));
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 535);
    }
};

QTEST_MAIN(TForm1Test)
#include "tform1_test.moc"
