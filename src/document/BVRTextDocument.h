#ifndef BVRTEXTDOCUMENT_H
#define BVRTEXTDOCUMENT_H

#include "BVRAbstractDocument.h"

#include <QByteArray>

// A plain-text file paged in fixed byte slices and decoded one page at a time with
// the document's encoding. A word that straddles a slice boundary is shown whole at
// the end of the earlier page. Only the page being rendered is ever read.
class BVRTextDocument : public BVRAbstractDocument
{
public:
    // Bytes per page slice; a page's end is looked for at most this far past its slice.
    static constexpr qint64 PageBytes = 5120;
    static constexpr qint64 ExtensionBytes = 2560;
    // How far before a slice boundary the character grid is picked up again.
    static constexpr qint64 LookBehindBytes = 2048;

    BVRTextDocument(const QString &path, QObject *parent);

    int getNumberOfPages() override;
    void renderPage(int page) override;
    QPixmap getCurrentPage() override;
    bool isValid() override;
    int getMaxZoom() override;
    int getMinZoom() override;
    QString getText() override;
    void setTextOnly(bool on) override;

private:
    QString pageText;
    int pageCount = 0;
    // The file's first bytes, kept from the open so that a UTF-16 or UTF-32 byte-order
    // mark decides the byte order of every page, not only of the first.
    QByteArray leadingBytes;
    // The file could be opened for reading when the document was made.
    bool readable = false;
};

#endif // BVRTEXTDOCUMENT_H
