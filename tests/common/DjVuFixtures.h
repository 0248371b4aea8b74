#ifndef DJVUFIXTURES_H
#define DJVUFIXTURES_H

// Makes DjVu test documents at run time with the DjVuLibre command-line tools
// (c44, cjb2, djvm, djvmcvt, djvused, djvuextract, djvumake); shared by the tests and the benchmark.

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>

namespace DjVuFixtures {

// Runs a tool in dir; returns its diagnostics on failure, an empty string on success.
inline QString run(const QString &dir, const QString &program, const QStringList &args)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QLatin1String(": ")
            + QString::fromLocal8Bit(process.readAll()) + process.errorString();
    return QString();
}

// A white bilevel page of w x h with a black mark x w/10 x h/10 at its top-left corner.
inline QImage markedBitmap(int w, int h)
{
    QImage image(w, h, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < h / 10; ++y)
        for (int x = 0; x < w / 10; ++x)
            image.setPixel(x, y, 1);
    return image;
}

// A colour page: smooth gradients with dark bars, so the wavelet coder has work to do.
inline QImage colourPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb(x * 255 / w, y * 255 / h, ((x + y) / 4) & 0xFF);
    }
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = h / 20; y < h - h / 20; y += h / 40 + 1)
        painter.drawRect(w / 10, y, (y * 7919) % (w * 8 / 10) + 1, h / 120 + 1);
    return image;
}

// Bilevel page from an image (via PBM and cjb2).
inline QString makeBilevelPage(const QString &dir, const QString &name, const QImage &image, int dpi)
{
    const QString pbm = name + QLatin1String(".pbm");
    if (!image.convertToFormat(QImage::Format_Mono).save(QDir(dir).filePath(pbm), "PBM"))
        return QLatin1String("cannot write ") + pbm;
    return run(dir, QStringLiteral("cjb2"), {QStringLiteral("-dpi"), QString::number(dpi), pbm, name});
}

// Colour page from an image (via PPM and c44).
inline QString makeColourPage(const QString &dir, const QString &name, const QImage &image, int dpi)
{
    const QString ppm = name + QLatin1String(".ppm");
    if (!image.convertToFormat(QImage::Format_RGB888).save(QDir(dir).filePath(ppm), "PPM"))
        return QLatin1String("cannot write ") + ppm;
    return run(dir, QStringLiteral("c44"), {QStringLiteral("-dpi"), QString::number(dpi), ppm, name});
}

// Compound page at dpi: the picture's dark parts as a bilevel mask, in one colour,
// over a colour background that is the picture reduced `reduction` times (djvumake
// from the chunks of cjb2 and c44).
inline QString makeCompoundPage(const QString &dir, const QString &name, const QImage &picture, int dpi,
                                int reduction)
{
    const QString stem = QFileInfo(name).completeBaseName();
    const QString mask = stem + QLatin1String("-mask.djvu");
    QString error = makeBilevelPage(dir, mask,
                                    picture.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither), dpi);
    const QSize bgSize((picture.width() + reduction - 1) / reduction, (picture.height() + reduction - 1) / reduction);
    QImage foreground((picture.width() + 11) / 12, (picture.height() + 11) / 12, QImage::Format_RGB32);
    foreground.fill(QColor(20, 0, 90));
    const struct { QString name; QImage image; } layers[] = {
        { stem + QLatin1String("-bg"), picture.scaled(bgSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) },
        { stem + QLatin1String("-fg"), foreground },
    };
    for (const auto &layer : layers) {
        const QString ppm = layer.name + QLatin1String(".ppm");
        if (error.isEmpty() && !layer.image.convertToFormat(QImage::Format_RGB888).save(QDir(dir).filePath(ppm), "PPM"))
            error = QLatin1String("cannot write ") + ppm;
        // One slice, as djvumake takes one chunk of foreground.
        if (error.isEmpty())
            error = run(dir, QStringLiteral("c44"), { QStringLiteral("-slice"), QStringLiteral("100"), ppm,
                                                      layer.name + QLatin1String(".djvu") });
        if (error.isEmpty())
            error = run(dir, QStringLiteral("djvuextract"),
                        { layer.name + QLatin1String(".djvu"), QLatin1String("BG44=") + layer.name + QLatin1String(".iw4") });
    }
    if (error.isEmpty())
        error = run(dir, QStringLiteral("djvumake"),
                    { name, QStringLiteral("INFO=%1,%2,%3").arg(picture.width()).arg(picture.height()).arg(dpi),
                      QLatin1String("Sjbz=") + mask, QLatin1String("FG44=") + layers[1].name + QLatin1String(".iw4"),
                      QLatin1String("BG44=") + layers[0].name + QLatin1String(".iw4") });
    return error;
}

// Applies djvused commands to page 1 of a single-page document, saving in place.
inline QString editPage(const QString &dir, const QString &name, const QString &commands)
{
    return run(dir, QStringLiteral("djvused"),
               {name, QStringLiteral("-s"), QStringLiteral("-e"),
                QLatin1String("select 1; ") + commands});
}

// An IFF chunk: its id, its size and its data, padded to an even length.
inline QByteArray chunk(const QByteArray &id, const QByteArray &data)
{
    QByteArray size(4, '\0');
    qToBigEndian(quint32(data.size()), size.data());
    QByteArray out = id + size + data;
    if (data.size() % 2)
        out += '\0';
    return out;
}

// A single page that holds its INFO chunk, of any size (0 included), and then the
// chunks given, already encoded with chunk().
inline QByteArray infoOnlyPage(quint16 w, quint16 h, quint16 dpi, const QByteArray &trailingChunks = QByteArray())
{
    QByteArray info(10, '\0');
    qToBigEndian(w, info.data());
    qToBigEndian(h, info.data() + 2);
    info[4] = 24; // version
    qToLittleEndian(dpi, info.data() + 6);
    info[8] = 22; // gamma 2.2
    info[9] = 1;  // no initial rotation
    const QByteArray body = "DJVU" + chunk("INFO", info) + trailingChunks;
    QByteArray size(4, '\0');
    qToBigEndian(quint32(body.size()), size.data());
    return "AT&TFORM" + size + body;
}

} // namespace DjVuFixtures

#endif // DJVUFIXTURES_H
