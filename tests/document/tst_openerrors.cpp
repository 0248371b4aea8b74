/*
 * Checks that each backend reports an unreadable path as invalid and renders no page from it. Rows
 * pair every suffix with three ways of failing: a folder under the name, a file without read
 * permission, and a path where nothing is created. The backend is picked from the suffix and built
 * directly.
 */
#include "BVRDjVuDocument.h"
#include "BVRPopplerDocument.h"
#include "BVRTIFFDocument.h"
#include "BVRTextDocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

// A file the reader cannot read is an open error, whatever its kind.
class TestOpenErrors : public QObject
{
    Q_OBJECT

private slots:
    void unreadable_data();
    void unreadable();

private:
    QTemporaryDir dir;
};

void TestOpenErrors::unreadable_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("kind");
    for (const char *suffix : {"pdf", "djvu", "tiff", "txt"}) {
        for (const char *kind : {"folder", "no read permission", "missing"})
            QTest::addRow("%s, %s", suffix, kind) << suffix << kind;
    }
}

void TestOpenErrors::unreadable()
{
    QFETCH(QString, suffix);
    QFETCH(QString, kind);
    const QString path = dir.filePath(kind + QLatin1Char('.') + suffix);
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "no read permission") {
        // Root can read the file whatever its permissions, so this row could not fail to open.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("some bytes\n");
        file.close();
        // Only the owner's write bit is left, so the file exists and holds bytes but cannot be
        // opened for reading.
        QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
    }

    std::unique_ptr<BVRAbstractDocument> document;
    if (suffix == "pdf")
        document.reset(new BVRPopplerDocument(path, nullptr));
    else if (suffix == "djvu")
        document.reset(new BVRDjVuDocument(path, nullptr));
    else if (suffix == "tiff")
        document.reset(new BVRTIFFDocument(path, nullptr));
    else
        document.reset(new BVRTextDocument(path, nullptr));
    QVERIFY(!document->isValid());
    // A render must still be callable on an invalid document, and it must leave the current page
    // null.
    document->renderPage(1);
    QVERIFY(document->getCurrentPage().isNull());
}

QTEST_MAIN(TestOpenErrors)
#include "tst_openerrors.moc"
