#include "BVRAbstractDocument.h"
#include "BVRDocumentFactory.h"
#include "BVRFileNameCodec.h"
#include "OddNames.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Every backend opens a file whose name is not valid UTF-8: the library is handed the
// name's bytes as they are on disk.
class TestFileNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { BVRFileNameCodec::installForLocale(); }
    void opensByItsBytes_data() { OddNames::addRows(); }
    void opensByItsBytes();

private:
    QTemporaryDir dir;
};

void TestFileNames::opensByItsBytes()
{
    QFETCH(QByteArray, name);
    const QString error = OddNames::makeDocument(QFile::encodeName(dir.path()), name);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString path = QFile::decodeName(QFile::encodeName(dir.path()) + '/' + name);

    // Chosen by the suffix, as the window chooses.
    std::unique_ptr<BVRAbstractDocument> document(
        BVRDocumentFactory::create(BVRDocumentFormat::kindOf(path), path, nullptr));
    QVERIFY(document);
    QVERIFY(document->isValid());
    QCOMPARE(document->getNumberOfPages(), 2);
    QCOMPARE(QFile::encodeName(document->getDocumentPath()), QFile::encodeName(dir.path()) + '/' + name);

    const QByteArray suffix = OddNames::suffixOf(name);
    const QString text = OddNames::firstPageText(suffix);
    if (!text.isEmpty()) {
        // In text mode the DjVu text comes from a helper process, which gets the name too.
        document->setTextOnly(true);
        document->renderPage(1);
        QVERIFY2(document->getText().startsWith(text), qPrintable(document->getText().left(80)));
    }
    if (suffix != "txt") {
        document->setTextOnly(false);
        document->renderPage(2);
        QVERIFY(!document->getCurrentPage().isNull());
    }
}

QTEST_MAIN(TestFileNames)
#include "tst_filenames.moc"
