#ifndef BVRTEXTDOCUMENT_H
#define BVRTEXTDOCUMENT_H

#include "BVRAbstractDocument.h"

#include <QByteArray>

#include <vector>

// A plain-text file paged in fixed byte slices and decoded one page at a time with
// the document's encoding. A word that straddles a slice boundary is shown whole at
// the end of the earlier page. Only the bytes around the page being rendered are read,
// unless the encoding gives no way to find where characters start near a slice.
class BVRTextDocument : public BVRAbstractDocument
{
public:
    // Bytes per page slice; a page's end is looked for at most this far past its slice.
    static constexpr qint64 PageBytes = 5120;
    static constexpr qint64 ExtensionBytes = 2560;

    BVRTextDocument(const QString &path, QObject *parent);

    int getNumberOfPages() override;
    void renderPage(int page) override;
    QPixmap getCurrentPage() override;
    bool isValid() override;
    int getMaxZoom() override;
    int getMinZoom() override;
    QString getText() override;
    void setTextOnly(bool on) override;

    // Where decoding can start: a byte offset at which a character starts, and the
    // shift state there (the escape sequence in effect, for ISO-2022 text).
    struct Sync
    {
        qint64 offset = 0;
        quint32 shift = 0;
    };

private:
    // What is known of the character start at each slice boundary, for encodings
    // whose characters cannot be told apart from a few bytes around the boundary
    // (EUC, GB, Shift JIS, Big5 runs without ASCII; ISO-2022 shift states). Found as
    // pages are rendered, so that turning to a neighbour decodes from a known start.
    struct BoundaryStart
    {
        quint16 delta = Unknown; // the character start's distance past the boundary
        quint32 shift = 0;
    };
    static constexpr quint16 Unknown = 0xFFFF;

    enum class Grid : quint8;
    class FileWindow;
    class CharWalker;
    struct PageCodec;
    struct Seam;

    PageCodec pageCodec();
    Sync syncBefore(FileWindow &file, const PageCodec &pc, qint64 boundary);
    void remember(qint64 boundary, const Sync &start);
    Seam seamAt(FileWindow &file, const PageCodec &pc, qint64 boundary);

    QString pageText;
    int pageCount = 0;
    // The file's first bytes, kept from the open so that a UTF-16 or UTF-32 byte-order
    // mark decides the byte order of every page, not only of the first.
    QByteArray leadingBytes;
    // Indexed by slice number; valid for `startsEncoding` only.
    std::vector<BoundaryStart> starts;
    QString startsEncoding;
    bool singleByte = false; // of `startsEncoding`: any byte starts a character
    // The file could be opened for reading when the document was made.
    bool readable = false;
};

#endif // BVRTEXTDOCUMENT_H
