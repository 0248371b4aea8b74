#include "BVRDjVuDocument.h"
#include "BVRDjVuPageText.h"
#include "BVRLanguage.h"
#include "BVRRenderThread.h"
#include "CapturedWarnings.h"
#include "DjVuFixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// A text render held by a page-text helper that never answers ends as soon as it is
// asked to stop, from another thread: not when the helper's time runs out. The stand-in
// helper beside this test (tests/djvu/pagetext-standin.sh) notes what it was asked in a
// log; the first one started never answers, the next ones do.
class TestDjVuTextStop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stopEndsTheWaitForTheHelper();

private:
    // The log's lines that start with the word, without it.
    QStringList logged(const QString &word) const;

    QTemporaryDir dir;
    QString book;
    QString log;
};

void TestDjVuTextStop::initTestCase()
{
    QVERIFY(dir.isValid());
    // The helper is looked for beside the program before anywhere else.
    const QFileInfo standIn(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                            + QLatin1String(BVRDjVuPageText::HelperName));
    QVERIFY2(standIn.isExecutable(), qPrintable(standIn.filePath()));
    QCOMPARE(BVRDjVuPageText::helperPath(), standIn.filePath());

    const QString error = DjVuFixtures::makeBilevelPage(dir.path(), QStringLiteral("book.djvu"),
                                                        DjVuFixtures::markedBitmap(200, 100), 100);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    book = dir.filePath(QStringLiteral("book.djvu"));
    log = dir.filePath(QStringLiteral("helpers.log"));
    // Handed down to every helper the documents start.
    qputenv("BVR_STANDIN_LOG", QFile::encodeName(log));
}

QStringList TestDjVuTextStop::logged(const QString &word) const
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList found;
    const QString prefix = word + QLatin1Char(' ');
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            found << line.mid(prefix.size());
    }
    return found;
}

void TestDjVuTextStop::stopEndsTheWaitForTheHelper()
{
    BVRDjVuDocument doc(book);
    QVERIFY(doc.isValid());
    doc.setTextOnly(true);
    BVRRenderThread thread;
    const CapturedWarnings warnings("bvr.document");

    QVERIFY(thread.startRender(&doc, 1));
    // The helper has the request and will never answer: the render waits for it.
    QTRY_COMPARE_WITH_TIMEOUT(logged(QStringLiteral("asked")), QStringList{QStringLiteral("1")}, 10000);
    thread.stopRender();
    QVERIFY(thread.wait(60000));
    // A helper that runs out of time is logged; a render given up is no fault of the
    // page and is not.
    QVERIFY2(warnings.messages.isEmpty(), qPrintable(warnings.messages.join(u'\n')));
    QVERIFY(doc.getCurrentPage().isNull());
    QCOMPARE(doc.getText(), BVRLanguage::getInstance()->getLanguageData()->text(BVRTextId::NoTextData));
    // The helper that held the page was not left running.
    const QStringList started = logged(QStringLiteral("started"));
    QCOMPARE(started.size(), 1);
    QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/") + started.first()));

    // The next render has a new helper read the page.
    doc.withdrawStop();
    QVERIFY(thread.startRender(&doc, 1));
    QVERIFY(thread.wait(60000));
    QCOMPARE(doc.getText(), QStringLiteral("Page 1, from a new helper."));
    QCOMPARE(logged(QStringLiteral("started")).size(), 2);
    QCOMPARE(logged(QStringLiteral("asked")), QStringList({QStringLiteral("1"), QStringLiteral("1")}));
    QVERIFY2(warnings.messages.isEmpty(), qPrintable(warnings.messages.join(u'\n')));
}

QTEST_MAIN(TestDjVuTextStop)
#include "tst_djvutextstop.moc"
