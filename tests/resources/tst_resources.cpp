#include "BVRStyleSheet.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QPixmap>
#include <QSize>
#include <QtTest>

// Every built-in image the windows and dialogs load by resource path must be there and
// decode; where a widget relies on an image's exact size, the size is checked too.
class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void imageLoads_data();
    void imageLoads();
    void styleSheetLoads_data();
    void styleSheetLoads();
    void missingStyleSheetIsLogged();
};

void TestResources::imageLoads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size"); // invalid: any size will do

    const QSize any;
    const struct {
        const char *name;
        QSize size;
    } images[] = {
        {"about", QSize(32, 32)},
        {"back", any},
        {"back-disabled", any},
        {"bvr-splash-meego", QSize(480, 854)},
        {"bvrlogo", any},
        {"bvrlogo-title", QSize(32, 32)},
        {"document", any},
        {"document-disabled", any},
        {"door", any},
        {"dropdown-wide", QSize(62, 48)},
        {"facebook", QSize(48, 48)},
        {"gear", QSize(32, 32)},
        {"goto", any},
        {"next", any},
        {"next-disabled", any},
        {"open", any},
        {"toggle-off", QSize(96, 32)},
        {"toggle-on", QSize(96, 32)},
        {"twitter", QSize(48, 48)},
        {"uparrow", any},
        {"zoom-in", any},
        {"zoom-in-disabled", any},
        {"zoom-out", any},
        {"zoom-out-disabled", any},
    };
    for (const auto &image : images)
        QTest::newRow(image.name) << QString::fromLatin1(image.name) << image.size;
    for (int n = 1; n <= 10; ++n) {
        const QString name = QStringLiteral("spinner-%1").arg(n);
        QTest::newRow(qPrintable(name)) << name << QSize(64, 64);
    }
}

void TestResources::imageLoads()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);

    const QPixmap pixmap(QStringLiteral(":/icons/icons/%1.png").arg(name));
    QVERIFY2(!pixmap.isNull(), qPrintable(name));
    if (size.isValid())
        QCOMPARE(pixmap.size(), size);
}

// A widget whose sheet is missing or broken would silently lose its look: every sheet
// built in must load and be whole.
void TestResources::styleSheetLoads_data()
{
    QTest::addColumn<QString>("name");
    QDirIterator sheets(QStringLiteral(":/styles"), {QStringLiteral("*.qss")}, QDir::Files);
    int count = 0;
    while (sheets.hasNext()) {
        const QString name = QFileInfo(sheets.next()).completeBaseName();
        QTest::newRow(qPrintable(name)) << name;
        ++count;
    }
    QVERIFY(count > 0);
}

void TestResources::styleSheetLoads()
{
    QFETCH(QString, name);
    const QString sheet = BVRStyleSheet::load(name);
    QVERIFY2(sheet.contains(QLatin1Char('{')), qPrintable(name));
    QCOMPARE(sheet.count(QLatin1Char('{')), sheet.count(QLatin1Char('}')));
}

// A widget whose sheet did not load keeps the default look; the log says which.
void TestResources::missingStyleSheetIsLogged()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^style sheet \":/styles/BVRNoSuchWidget.qss\" did not load")));
    QVERIFY(BVRStyleSheet::load(QStringLiteral("BVRNoSuchWidget")).isEmpty());
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
