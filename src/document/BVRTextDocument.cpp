#include "BVRTextDocument.h"

#include "BVREncodings.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextDecoder>

#include <algorithm>
#include <limits>

namespace {

// How a position where a character starts can be found near an arbitrary byte.
enum class Grid {
    Utf8,    // continuation bytes are marked
    Utf16,   // two-byte units from the file's start; a pair of surrogates is one character
    Utf32,   // four-byte units from the file's start
    Iso2022, // shift state set by escape sequences; lines end in ASCII
    Ascii    // a byte below 0x21 is a character of its own and never part of another
};

struct PageCodec
{
    QTextCodec *codec = nullptr;
    Grid grid = Grid::Ascii;
};

enum Mib {
    MibUtf8 = 106,
    MibIso2022Jp = 39,
    MibUtf16BE = 1013,
    MibUtf16LE = 1014,
    MibUtf16 = 1015,
    MibUtf32 = 1017,
    MibUtf32BE = 1018,
    MibUtf32LE = 1019
};

// The codec that decodes every page of the file. A byte-order mark is only at the
// file's start, so UTF-16 and UTF-32 take the order it gives (or, without a mark, the
// machine's order as Qt does) and every page is decoded in that fixed order.
PageCodec pageCodecFor(const QString &encoding, const QByteArray &leading)
{
    PageCodec pc;
    pc.codec = BVREncodings::codecFor(encoding);
    if (!pc.codec)
        return pc;
    const bool hostLittle = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    switch (pc.codec->mibEnum()) {
    case MibUtf8:
        pc.grid = Grid::Utf8;
        break;
    case MibIso2022Jp:
        pc.grid = Grid::Iso2022;
        break;
    case MibUtf16BE:
    case MibUtf16LE:
        pc.grid = Grid::Utf16;
        break;
    case MibUtf16: {
        pc.grid = Grid::Utf16;
        const bool big = leading.startsWith("\xFE\xFF");
        const bool little = leading.startsWith("\xFF\xFE");
        pc.codec = QTextCodec::codecForMib(little || (!big && hostLittle) ? MibUtf16LE : MibUtf16BE);
        break;
    }
    case MibUtf32BE:
    case MibUtf32LE:
        pc.grid = Grid::Utf32;
        break;
    case MibUtf32: {
        pc.grid = Grid::Utf32;
        const bool big = leading.startsWith(QByteArray("\0\0\xFE\xFF", 4));
        const bool little = leading.startsWith(QByteArray("\xFF\xFE\0\0", 4));
        pc.codec = QTextCodec::codecForMib(little || (!big && hostLittle) ? MibUtf32LE : MibUtf32BE);
        break;
    }
    default:
        break;
    }
    return pc;
}

// The bytes read for one page, addressed by their offsets in the file.
class FileBytes
{
public:
    FileBytes(const QByteArray &data, qint64 base) : data(data), base(base) {}
    qint64 begin() const { return base; }
    qint64 end() const { return base + data.size(); }
    uchar at(qint64 offset) const { return uchar(data.at(int(offset - base))); }
    const char *ptr(qint64 offset) const { return data.constData() + (offset - base); }

private:
    const QByteArray &data;
    qint64 base;
};

// A position at or before `offset` where a character starts, from which decoding
// reaches `offset` in the right state. It depends only on the bytes just before
// `offset`, so the two pages that meet there pick the same one.
qint64 anchorFor(const FileBytes &bytes, qint64 offset, Grid grid)
{
    const qint64 floor = std::max(bytes.begin(), offset - BVRTextDocument::LookBehindBytes);
    switch (grid) {
    case Grid::Utf8: {
        qint64 a = offset;
        while (a > floor && offset - a < 3 && a < bytes.end() && (bytes.at(a) & 0xC0) == 0x80)
            --a;
        return a;
    }
    case Grid::Utf16:
        // One unit back, so that a surrogate pair across the offset is seen whole.
        return std::max(bytes.begin(), offset - 2);
    case Grid::Utf32:
        return offset;
    case Grid::Iso2022:
        for (qint64 i = offset - 1; i >= floor; --i) {
            const uchar b = bytes.at(i);
            if (b == 0x1B)
                return i;
            if (b == '\n' || b == '\r')
                return i + 1;
        }
        return floor;
    case Grid::Ascii:
        for (qint64 i = offset - 1; i >= floor; --i) {
            if (bytes.at(i) < 0x21)
                return i + 1;
        }
        return floor;
    }
    return offset;
}

QTextCodec::ConversionFlags flagsAt(qint64 anchor)
{
    // Only the file's first bytes may be a byte-order mark; elsewhere U+FEFF is text.
    return anchor == 0 ? QTextCodec::DefaultConversion : QTextCodec::IgnoreHeader;
}

// Steps through the characters from an anchor, one byte at a time, so that the byte
// offset where each character ends is known whatever the encoding.
class CharWalker
{
public:
    CharWalker(QTextCodec *codec, const FileBytes &bytes, qint64 anchor)
        : decoder(codec, flagsAt(anchor)), bytes(bytes), pos(anchor), charEnd(anchor)
    {
    }

    // Feeds bytes, never at or past `limit`, until a whole character has been
    // decoded; its text goes to `chars`. False when `limit` came first.
    bool next(qint64 limit, QString *chars)
    {
        QString produced;
        while (pos < limit) {
            produced += decoder.toUnicode(bytes.ptr(pos), 1);
            ++pos;
            if (!produced.isEmpty() && !QChar(produced.back()).isHighSurrogate()) {
                charEnd = pos;
                *chars = produced;
                return true;
            }
        }
        return false;
    }

    // The end of the last whole character decoded.
    qint64 boundary() const { return charEnd; }

private:
    QTextDecoder decoder;
    const FileBytes &bytes;
    qint64 pos;
    qint64 charEnd;
};

// Where two pages meet near a slice boundary: the later page starts at `start`, the
// first character that starts at or after the boundary; the earlier page reaches
// `wordEnd`, the end of the word that runs across it. `endsAtSpace` tells that white
// space followed that word within reach, so the word is wholly on the earlier page.
struct Seam
{
    qint64 start = 0;
    qint64 wordEnd = 0;
    bool endsAtSpace = false;
};

Seam findSeam(const PageCodec &pc, const FileBytes &bytes, qint64 slice)
{
    Seam seam;
    if (slice >= bytes.end()) {
        seam.start = seam.wordEnd = bytes.end();
        return seam;
    }
    // Both pages read this far past the boundary, so both find the same seam.
    const qint64 limit = std::min(bytes.end(), slice + BVRTextDocument::ExtensionBytes);
    CharWalker walker(pc.codec, bytes, anchorFor(bytes, slice, pc.grid));
    QString chars;
    while (walker.boundary() < slice && walker.next(limit, &chars)) {
    }
    if (walker.boundary() < slice) {
        seam.start = seam.wordEnd = limit;
        return seam;
    }
    seam.start = seam.wordEnd = walker.boundary();
    while (walker.next(limit, &chars)) {
        if (std::any_of(chars.cbegin(), chars.cend(), [](QChar c) { return c.isSpace(); })) {
            seam.endsAtSpace = true;
            break;
        }
        seam.wordEnd = walker.boundary();
    }
    return seam;
}

} // namespace

BVRTextDocument::BVRTextDocument(const QString &path, QObject *parent)
    : BVRAbstractDocument(path, parent)
{
    const qint64 size = QFileInfo(path).size();
    const qint64 pages = (size + PageBytes - 1) / PageBytes;
    pageCount = int(std::min<qint64>(pages, std::numeric_limits<int>::max()));
    // A file that cannot be read (no permission, a folder) does not open, like a
    // document of any other kind.
    QFile file(path);
    readable = file.open(QIODevice::ReadOnly);
    if (readable)
        leadingBytes = file.read(4);
}

int BVRTextDocument::getNumberOfPages()
{
    return pageCount;
}

void BVRTextDocument::renderPage(int page)
{
    if (page <= 0 || page > getNumberOfPages() || !isValid())
        return;
    pageText = QString();

    const qint64 sliceStart = qint64(page - 1) * PageBytes;
    const qint64 readFrom = std::max<qint64>(0, sliceStart - LookBehindBytes);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(readFrom))
        return;
    // One bounded read: the slice, the reach past its end, and a little before it to
    // find where characters start.
    const QByteArray data = file.read(sliceStart + PageBytes + ExtensionBytes - readFrom);
    file.close();
    if (data.size() <= sliceStart - readFrom)
        return;
    const PageCodec pc = pageCodecFor(encoding, leadingBytes);
    if (!pc.codec)
        return;

    const FileBytes bytes(data, readFrom);
    const Seam head = page == 1 ? Seam() : findSeam(pc, bytes, sliceStart);
    const Seam tail = findSeam(pc, bytes, sliceStart + PageBytes);
    const qint64 end = std::max(head.start, tail.wordEnd);

    // Decode from the same anchor the seam was found from, so that a shift state or a
    // byte order carries over into the page.
    const qint64 anchor = anchorFor(bytes, sliceStart, pc.grid);
    QTextDecoder decoder(pc.codec, flagsAt(anchor));
    decoder.toUnicode(bytes.ptr(anchor), int(head.start - anchor));
    // The word across the start went wholly to the previous page when white space
    // ended it there; otherwise nothing is dropped, so nothing is lost.
    const bool dropWord = page > 1 && head.endsAtSpace;
    const qint64 wordEnd = dropWord ? std::min(head.wordEnd, end) : head.start;
    const QString word = decoder.toUnicode(bytes.ptr(head.start), int(wordEnd - head.start));
    pageText = word + decoder.toUnicode(bytes.ptr(wordEnd), int(end - wordEnd));

    if (dropWord && pageText.size() > 1) {
        // The word, the white space that ended it and any that follows in the first half.
        const int half = pageText.size() / 2;
        int j = word.size() + 1;
        while (j < half && pageText.at(j).isSpace())
            ++j;
        pageText.remove(0, std::min(j, int(pageText.size())));
    }
}

QPixmap BVRTextDocument::getCurrentPage()
{
    return QPixmap();
}

bool BVRTextDocument::isValid()
{
    return readable && QFileInfo::exists(path);
}

int BVRTextDocument::getMaxZoom()
{
    // The text view zooms by its font size; the document has no image to bound.
    return 400;
}

int BVRTextDocument::getMinZoom()
{
    return 400;
}

QString BVRTextDocument::getText()
{
    // Unlike the other documents, the page text stays available after it is read.
    return pageText;
}

void BVRTextDocument::setTextOnly(bool)
{
}
