#include "BVRTIFFDocument.h"
#include "ScratchDir.h"
#include "TiffFixture.h"

#include <QProcess>
#include <QtTest>

using TiffFixture::BlankPage;

// Memory for a page is bounded by the page drawn, never by what the file claims: a
// few kilobytes of deflated rows may claim a row of 200 million pixels or 200
// million rows. Each file is drawn as the reader opens it and fitted to the width,
// by tiff_peak in a process of its own; it ends in a page or a refusal, and the
// process grows by no more than the page-image budget and a fixed margin.
class TestTIFFMemory : public QObject
{
    Q_OBJECT

private:
    ScratchDir dir;

    static BlankPage blank(uint32_t width, uint32_t height, uint16_t samples, uint16_t bits, uint16_t photometric,
                           QSize tile = QSize())
    {
        BlankPage p;
        p.width = width;
        p.height = height;
        p.samplesPerPixel = samples;
        p.bitsPerSample = bits;
        p.photometric = photometric;
        p.tileWidth = uint32_t(qMax(0, tile.width()));
        p.tileLength = uint32_t(qMax(0, tile.height()));
        return p;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
    }

    void hostileShapesStayInBudget_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("drawn"); // pages drawn each way

        const auto add = [this](const char *name, const BlankPage &page, int drawn) {
            const QString path = dir.newPath(QStringLiteral(".tif"));
            QVERIFY2(TiffFixture::writeBlank(path, page), name);
            QTest::newRow(name) << path << drawn;
        };
        const uint16_t grey = PHOTOMETRIC_MINISBLACK, rgb = PHOTOMETRIC_RGB, bilevel = PHOTOMETRIC_MINISWHITE;
        // Rows too wide for the buffers of a row to fit beside the page are refused.
        add("bilevel 200,000,000 x 1", blank(200000000, 1, 1, 1, bilevel), 0);
        add("grey 50,000,000 x 1", blank(50000000, 1, 1, 8, grey), 0);
        add("RGB 20,000,000 x 1", blank(20000000, 1, 3, 8, rgb), 0);
        add("grey 20,000,000 x 16 in tiles", blank(20000000, 16, 1, 8, grey, QSize(16384, 16)), 0);
        // Read by libtiff's RGBA reader.
        add("CMYK 10,000,000 x 1", blank(10000000, 1, 4, 8, PHOTOMETRIC_SEPARATED), 0);
        // Wide, but not beyond what the buffers of a row may take: drawn reduced.
        add("grey 700,000 x 3", blank(700000, 3, 1, 8, grey), 1);
        add("RGB 700,000 x 3", blank(700000, 3, 3, 8, rgb), 1);
        add("bilevel 700,000 x 3 in tiles", blank(700000, 3, 1, 1, bilevel, QSize(1024, 16)), 1);
        // A very tall page takes little memory a row.
        add("bilevel 1 x 30,000,000", blank(1, 30000000, 1, 1, bilevel), 1);
        // Page 2 of this file (the fuzz seed: two 8 x 2048 grey pages with a 16-byte
        // deflate strip each) claims 65535 samples a pixel, for which libtiff would size
        // its strip buffer to a gigabyte; the first page draws.
        QTest::newRow("65535 samples a pixel")
            << QStringLiteral(BVR_TEST_SOURCE_DIR "/../../fuzz/seeds/tiff/samples-per-pixel-65535.tif") << 1;
    }

    void hostileShapesStayInBudget()
    {
        QFETCH(QString, path);
        QFETCH(int, drawn);
        QVERIFY(QFileInfo(path).size() < 512 * 1024);
        QProcess peak;
        // Under AddressSanitizer freed memory is held back to catch uses after a free,
        // and would count as grown; what is measured is what the page takes at once.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("quarantine_size_mb=0"));
        peak.setProcessEnvironment(env);
        peak.start(QStringLiteral(BVR_TIFF_PEAK), { path });
        QVERIFY(peak.waitForFinished(-1));
        const QByteArray out = peak.readAllStandardOutput();
        const QString errors = QString::fromLocal8Bit(peak.readAllStandardError().right(2000));
        QVERIFY2(peak.exitStatus() == QProcess::NormalExit && peak.exitCode() == 0,
                 qPrintable(QStringLiteral("ended with %1: %2").arg(peak.exitCode()).arg(errors)));
        const QList<QByteArray> fields = out.trimmed().split(' ');
        QCOMPARE(fields.size(), 4);
        const qint64 grownKb = fields[3].toLongLong();
        qInfo("grew by %lld kB", grownKb);
        QVERIFY(fields[0].toInt() >= 1);
        QCOMPARE(fields[1].toInt(), drawn);
        QCOMPARE(fields[2].toInt(), drawn);
        const qint64 limitKb = (BVRAbstractDocument::PageImageBudget + 2 * BVRTIFFDocument::LibraryAllocLimit) / 1024;
        QVERIFY2(grownKb >= 0 && grownKb <= limitKb, qPrintable(QStringLiteral("grew by %1 kB").arg(grownKb)));
    }
};

QTEST_MAIN(TestTIFFMemory)
#include "tst_tiffmemory.moc"
