#ifndef TIFFPAGES_H
#define TIFFPAGES_H

// The pages the TIFF document tests draw, written into a scratch folder. Large
// bilevel pages and scans are written once for each size and shared by the cases
// that only read them.

#include "BVRTIFFDocument.h"
#include "ScratchDir.h"
#include "TiffFixture.h"

#include <QMap>
#include <QPixmap>
#include <QSize>
#include <QVector>

class TiffPages
{
public:
    bool isValid() const { return dir.isValid(); }

    QString newPath() { return dir.newPath(QStringLiteral(".tif")); }

    QString make(const QVector<TiffFixture::Page> &pages)
    {
        const QString path = newPath();
        return TiffFixture::write(path, pages) ? path : QString();
    }

    // Bilevel pages of these sizes; not to be changed by a case.
    QString bilevel(const QVector<QSize> &sizes)
    {
        QString key;
        for (QSize size : sizes)
            key += QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height());
        if (!bilevels.contains(key)) {
            QVector<TiffFixture::Page> pages(sizes.size());
            for (int i = 0; i < sizes.size(); ++i) {
                pages[i].kind = TiffFixture::BilevelPackBits;
                pages[i].width = sizes[i].width();
                pages[i].height = sizes[i].height();
            }
            const QString path = make(pages);
            if (path.isEmpty())
                return path;
            bilevels.insert(key, path);
        }
        return bilevels.value(key);
    }

    // A bilevel G4 scan of printed pixels; not to be changed by a case.
    QString printedScan(QSize size)
    {
        const QString key = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        if (!scans.contains(key)) {
            const QString path = newPath();
            if (!TiffFixture::writeRaw(path, TiffFixture::printedScan(size.width(), size.height())))
                return QString();
            scans.insert(key, path);
        }
        return scans.value(key);
    }

    ScratchDir dir;

private:
    QMap<QString, QString> bilevels;
    QMap<QString, QString> scans;
};

inline QImage render(BVRTIFFDocument &doc, int page)
{
    doc.renderPage(page);
    return doc.getCurrentPage().toImage();
}

#endif // TIFFPAGES_H
