#ifndef ODDNAMES_H
#define ODDNAMES_H

// Documents of every kind under file names that are not valid UTF-8, as old archives and
// USB sticks hold them (a Latin-1 "caf\xe9.pdf"). Each document is made under a plain
// name and its bytes written to the odd name with the C library (RawNames.h).

#include "DjVuFixtures.h"
#include "PdfFixture.h"
#include "RawNames.h"
#include "TiffFixture.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QVector>
#include <QtTest>

namespace OddNames {

// The text each kind carries on its first page (none for TIFF), as the reader shows it.
inline QString firstPageText(const QByteArray &suffix)
{
    if (suffix == "tif")
        return QString();
    if (suffix == "txt")
        return QStringLiteral("Odd name");
    return QStringLiteral("Odd name page 1");
}

// The names the tests walk: the file's name as bytes and as the reader shows it, each
// byte that is not UTF-8 as U+FFFD. Every document has two pages.
struct Row
{
    const char *tag;
    QByteArray name;
    QString shown;
};

inline QVector<Row> rows()
{
    const QString r(QChar::ReplacementCharacter);
    return {
        { "pdf, Latin-1", "caf\xe9.pdf", "caf" + r + ".pdf" },
        { "djvu, Latin-1 twice", "r\xe9sum\xe9 1.djvu", "r" + r + "sum" + r + " 1.djvu" },
        { "tif, cut-off sequence", "scan \xe2\x82.tif", "scan " + r + r + ".tif" },
        { "txt, byte-order bytes", "\xff\xfe-x.txt", r + r + "-x.txt" },
    };
}

// One test row for each name, with the columns "name" and "shown".
inline void addRows()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    for (const Row &row : rows())
        QTest::newRow(row.tag) << row.name << row.shown;
}

inline QByteArray suffixOf(const QByteArray &name)
{
    return name.mid(name.lastIndexOf('.') + 1);
}

// The bytes of a two-page document of the kind the suffix names; empty, with *error
// set, when a tool failed.
inline QByteArray documentBytes(const QByteArray &suffix, QString *error)
{
    QTemporaryDir scratch;
    const QString dir = scratch.path();
    const QString plain = dir + QStringLiteral("/plain.") + QString::fromLatin1(suffix);
    if (suffix == "pdf") {
        QList<PdfPage> pages;
        for (int i = 1; i <= 2; ++i) {
            PdfPage page;
            page.lines = QStringList{ QStringLiteral("Odd name page %1").arg(i) };
            pages.append(page);
        }
        if (!writeFile(plain, makePdf(pages)))
            *error = QStringLiteral("cannot write the PDF");
    } else if (suffix == "djvu") {
        QFile text(dir + QStringLiteral("/text.sexp"));
        if (!text.open(QIODevice::WriteOnly)
            || text.write("(page 0 0 200 100 (line 0 0 200 100 (word 0 0 90 100 \"Odd name page 1\")))\n") < 0)
            *error = QStringLiteral("cannot write the hidden text");
        text.close();
        using namespace DjVuFixtures;
        for (const char *page : { "one.djvu", "two.djvu" }) {
            if (error->isEmpty())
                *error = makeBilevelPage(dir, QLatin1String(page), markedBitmap(200, 100), 100);
        }
        if (error->isEmpty())
            *error = editPage(dir, QStringLiteral("one.djvu"), QStringLiteral("set-txt text.sexp"));
        if (error->isEmpty())
            *error = run(dir, QStringLiteral("djvm"), { QStringLiteral("-c"), plain, QStringLiteral("one.djvu"),
                                                        QStringLiteral("two.djvu") });
    } else if (suffix == "tif") {
        TiffFixture::Page page;
        page.width = 64;
        page.height = 48;
        if (!TiffFixture::write(plain, { page, page }))
            *error = QStringLiteral("libtiff refused the pages");
    } else if (suffix == "txt") {
        // More than one 5120-byte page.
        if (!writeFile(plain, QByteArray("Odd name ").repeated(700)))
            *error = QStringLiteral("cannot write the text");
    } else {
        *error = QStringLiteral("no such kind: ") + QString::fromLatin1(suffix);
    }
    if (!error->isEmpty())
        return QByteArray();
    QFile made(plain);
    if (!made.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the document was not made");
        return QByteArray();
    }
    return made.readAll();
}

// Makes the document named `name` (bytes) in the folder `folder` (bytes); empty on
// success, else what failed.
inline QString makeDocument(const QByteArray &folder, const QByteArray &name)
{
    QString error;
    const QByteArray bytes = documentBytes(suffixOf(name), &error);
    if (error.isEmpty() && !RawNames::writeFile(folder + '/' + name, bytes))
        error = QStringLiteral("cannot write ") + QString::fromLatin1(name.toPercentEncoding());
    return error;
}

} // namespace OddNames

#endif // ODDNAMES_H
