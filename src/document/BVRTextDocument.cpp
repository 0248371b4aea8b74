#include "BVRTextDocument.h"

#include "BVRDocumentLog.h"
#include "BVREncodings.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextDecoder>

#include <algorithm>
#include <limits>

// How a position where a character starts can be found near an arbitrary byte.
enum class BVRTextDocument::Grid : quint8 {
    Utf8,       // continuation bytes are marked
    Utf16,      // two-byte units from the file's start; a pair of surrogates is one character
    Utf32,      // four-byte units from the file's start
    SingleByte, // every byte is a character
    MultiByte,  // trail bytes look like lead bytes: only a byte below 0x21 surely ends a character
    Iso2022     // escape sequences set the shift state; a line break returns to ASCII
};

struct BVRTextDocument::PageCodec
{
    QTextCodec *codec = nullptr;
    Grid grid = Grid::MultiByte;
};

// Where two pages meet near a slice boundary: the later page starts at `start`, the
// first character that starts at or after the boundary; the earlier page reaches
// `wordEnd`, the end of the word that runs across it. `endsAtSpace` tells that white
// space followed that word within reach, so the word is wholly on the earlier page.
struct BVRTextDocument::Seam
{
    Sync start;
    qint64 wordEnd = 0;
    bool endsAtSpace = false;
};

namespace {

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

constexpr uchar Esc = 0x1B;
// The shift state that a line break keeps (JIS-Roman), as the decoder does.
constexpr quint32 RomanShift = quint32('(') | quint32('J') << 8;
constexpr quint32 AsciiShift = quint32('(') | quint32('B') << 8;
// Bytes decoded in one go before the walk turns to one byte at a time: more than the
// longest character of any of the encodings.
constexpr qint64 Lead = 8;

bool isLineBreak(uchar b)
{
    return b == '\n' || b == '\r';
}

// True when every byte decodes on its own, so that any offset starts a character.
bool decodesByteByByte(QTextCodec *codec)
{
    for (int b = 0x80; b < 0x100; ++b) {
        QTextDecoder decoder(codec);
        const char c = char(b);
        if (decoder.toUnicode(&c, 1).isEmpty())
            return false;
    }
    return true;
}

// The escape sequence of a packed shift state (the bytes after ESC, lowest first).
QByteArray escapeFor(quint32 shift)
{
    QByteArray esc(1, char(Esc));
    for (; shift; shift >>= 8)
        esc += char(shift & 0xFF);
    return esc;
}

// Follows the escape sequences of ISO-2022 text, byte by byte, as its decoder does.
class ShiftTracker
{
public:
    explicit ShiftTracker(quint32 shift) : current(shift) {}

    void feed(const char *bytes, qint64 n)
    {
        for (qint64 i = 0; i < n; ++i) {
            const uchar b = uchar(bytes[i]);
            if (b == Esc) {
                pending = 0;
                pendingBytes = 1;
            } else if (pendingBytes > 0) {
                // Intermediate bytes, then one final byte.
                if (b >= 0x20 && b <= 0x2F && pendingBytes < 3) {
                    pending |= quint32(b) << (8 * (pendingBytes - 1));
                    ++pendingBytes;
                } else {
                    if (b >= 0x30 && b <= 0x7E) {
                        current = pending | quint32(b) << (8 * (pendingBytes - 1));
                        if (current == AsciiShift)
                            current = 0;
                    }
                    pendingBytes = 0;
                }
            } else if (isLineBreak(b) && current != RomanShift) {
                current = 0;
            }
        }
    }

    quint32 shift() const { return current; }

private:
    quint32 current;
    quint32 pending = 0;
    int pendingBytes = 0;
};

// The codec that decodes every page of the file. A byte-order mark is only at the
// file's start, so UTF-16 and UTF-32 take the order it gives (or, without a mark, the
// machine's order as Qt does) and every page is decoded in that fixed order.
QTextCodec *pageCodecFor(QTextCodec *codec, const QByteArray &leading)
{
    const bool hostLittle = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (codec->mibEnum() == MibUtf16) {
        const bool big = leading.startsWith("\xFE\xFF");
        const bool little = leading.startsWith("\xFF\xFE");
        return QTextCodec::codecForMib(little || (!big && hostLittle) ? MibUtf16LE : MibUtf16BE);
    }
    if (codec->mibEnum() == MibUtf32) {
        const bool big = leading.startsWith(QByteArray("\0\0\xFE\xFF", 4));
        const bool little = leading.startsWith(QByteArray("\xFF\xFE\0\0", 4));
        return QTextCodec::codecForMib(little || (!big && hostLittle) ? MibUtf32LE : MibUtf32BE);
    }
    return codec;
}

} // namespace

// The file read through one window of bytes that moves as it is asked for others.
class BVRTextDocument::FileWindow
{
public:
    static constexpr qint64 Block = 16 * 1024;

    explicit FileWindow(QFile &file) : file(file), fileSize(file.size()) {}

    qint64 size() const { return fileSize; }

    // The bytes from `offset` on, `*available` of them (none past the end of the file
    // or when the read fails). The window moves to `offset` unless it already holds
    // `wanted` bytes (at most Block) from there.
    const char *at(qint64 offset, qint64 *available, qint64 wanted = 1)
    {
        if (offset < bufferStart || offset + wanted > bufferStart + buffer.size()) {
            bufferStart = offset;
            buffer = file.seek(offset) ? file.read(Block) : QByteArray();
        }
        *available = bufferStart + buffer.size() - offset;
        return buffer.constData() + (offset - bufferStart);
    }

private:
    QFile &file;
    qint64 fileSize;
    QByteArray buffer;
    qint64 bufferStart = 0;
};

// Decodes from a place where a character starts; stepping one byte at a time tells
// the byte offset where each character ends, whatever the encoding.
class BVRTextDocument::CharWalker
{
public:
    CharWalker(const PageCodec &pc, FileWindow &file, const Sync &from)
        // Only the file's first bytes may be a byte-order mark; elsewhere U+FEFF is text.
        : decoder(pc.codec, from.offset == 0 ? QTextCodec::DefaultConversion : QTextCodec::IgnoreHeader),
          file(file), tracker(from.shift), tracksShift(pc.grid == Grid::Iso2022), pos(from.offset),
          charEnd(from), known(true)
    {
        // Primed with the shift state in effect, unless the text itself sets one there.
        qint64 available = 0;
        const char *first = from.shift ? file.at(from.offset, &available) : nullptr;
        if (from.shift && !(available > 0 && uchar(*first) == Esc))
            decoder.toUnicode(escapeFor(from.shift));
    }

    // Decodes the bytes up to `to` in one go; with `keep` false the text is dropped.
    QString take(qint64 to, bool keep = true)
    {
        QString out;
        while (pos < to) {
            qint64 available = 0;
            const char *bytes = file.at(pos, &available);
            const qint64 n = std::min(available, to - pos);
            if (n <= 0)
                break;
            const QString text = decoder.toUnicode(bytes, int(n));
            if (keep)
                out += text;
            if (tracksShift)
                tracker.feed(bytes, n);
            pos += n;
            known = false;
        }
        // At the end of the file, an empty piece has a decoder that holds bytes back
        // for what follows write them out (Qt's own decoders give nothing for it).
        if (pos >= file.size() && keep)
            out += decoder.toUnicode("", 0);
        return out;
    }

    // Feeds bytes, never at or past `limit`, until a whole character has been
    // decoded; its text goes to `chars`. False when `limit` came first.
    bool next(qint64 limit, QString *chars)
    {
        QString produced;
        while (pos < limit) {
            qint64 available = 0;
            const char *byte = file.at(pos, &available);
            if (available <= 0)
                return false;
            produced += decoder.toUnicode(byte, 1);
            if (tracksShift)
                tracker.feed(byte, 1);
            ++pos;
            if (!produced.isEmpty() && !QChar(produced.back()).isHighSurrogate()) {
                charEnd = { pos, tracker.shift() };
                known = true;
                *chars = produced;
                return true;
            }
        }
        return false;
    }

    // Whether the end of the last whole character decoded is known (not after take)
    // and lies at or past `offset`.
    bool reached(qint64 offset) const { return known && charEnd.offset >= offset; }
    // The end of the last whole character decoded, with the shift state there.
    const Sync &boundary() const { return charEnd; }

private:
    QTextDecoder decoder;
    FileWindow &file;
    ShiftTracker tracker;
    bool tracksShift;
    qint64 pos;
    Sync charEnd;
    bool known;
};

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

BVRTextDocument::PageCodec BVRTextDocument::pageCodec()
{
    PageCodec pc;
    QTextCodec *codec = BVREncodings::codecFor(encoding);
    if (!codec)
        return pc;
    if (encoding != startsEncoding) {
        startsEncoding = encoding;
        starts.clear();
        singleByte = decodesByteByByte(codec);
    }
    pc.codec = pageCodecFor(codec, leadingBytes);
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
    case MibUtf32BE:
    case MibUtf32LE:
        pc.grid = Grid::Utf32;
        break;
    default:
        pc.grid = singleByte ? Grid::SingleByte : Grid::MultiByte;
        break;
    }
    if ((pc.grid == Grid::MultiByte || pc.grid == Grid::Iso2022) && starts.empty())
        starts.resize(size_t(pageCount) + 1);
    return pc;
}

void BVRTextDocument::remember(qint64 boundary, const Sync &start)
{
    const qint64 slice = boundary / PageBytes;
    if (slice < qint64(starts.size()))
        starts[size_t(slice)] = { quint16(start.offset - boundary), start.shift };
}

// A place at or before `boundary` where a character starts, with the shift state
// there. Two pages that meet at a boundary must find the same characters there.
BVRTextDocument::Sync BVRTextDocument::syncBefore(FileWindow &file, const PageCodec &pc, qint64 boundary)
{
    switch (pc.grid) {
    case Grid::Utf8: {
        qint64 available = 0;
        const qint64 from = std::max<qint64>(0, boundary - 3);
        const char *bytes = file.at(from, &available);
        qint64 a = boundary;
        while (a > from && a - from < available && (uchar(bytes[a - from]) & 0xC0) == 0x80)
            --a;
        return { a, 0 };
    }
    case Grid::Utf16:
        // One unit back, so that a surrogate pair across the boundary is seen whole.
        return { std::max<qint64>(0, boundary - 2), 0 };
    case Grid::Utf32:
    case Grid::SingleByte:
        return { boundary, 0 };
    case Grid::MultiByte:
    case Grid::Iso2022:
        break;
    }

    const qint64 slice = boundary / PageBytes;
    if (slice < qint64(starts.size()) && starts[size_t(slice)].delta != Unknown)
        return { boundary + starts[size_t(slice)].delta, starts[size_t(slice)].shift };
    // The nearest start found before, else the file's start.
    Sync floor;
    for (qint64 s = std::min<qint64>(slice, qint64(starts.size())) - 1; s > 0; --s) {
        if (starts[size_t(s)].delta != Unknown) {
            floor = { s * PageBytes + starts[size_t(s)].delta, starts[size_t(s)].shift };
            break;
        }
    }
    // A later place where the characters start afresh: after a control byte or a
    // blank, which no multi-byte character holds, or at an escape sequence.
    for (qint64 high = boundary; high > floor.offset;) {
        const qint64 low = std::max(floor.offset, high - FileWindow::Block);
        qint64 n = 0;
        const char *bytes = file.at(low, &n, high - low);
        n = std::min(n, high - low);
        for (qint64 i = low + n - 1; i >= low; --i) {
            const uchar b = uchar(bytes[i - low]);
            if (pc.grid == Grid::Iso2022 && b == Esc)
                return { i, 0 };
            if (pc.grid == Grid::Iso2022 ? isLineBreak(b) : b < 0x21)
                return { i + 1, 0 };
        }
        high = low;
    }
    return floor;
}

BVRTextDocument::Seam BVRTextDocument::seamAt(FileWindow &file, const PageCodec &pc, qint64 boundary)
{
    Seam seam;
    if (boundary >= file.size()) {
        seam.start.offset = seam.wordEnd = file.size();
        return seam;
    }
    // Both pages read this far past the boundary, so both find the same seam.
    const qint64 limit = std::min(file.size(), boundary + ExtensionBytes);
    const Sync from = syncBefore(file, pc, boundary);
    CharWalker walker(pc, file, from);
    QString chars;
    // From far back (the first visit to a long run without a place to start afresh):
    // note the start at every slice boundary on the way, so that turning to those
    // pages later starts near them.
    for (qint64 slice = (from.offset / PageBytes + 1) * PageBytes; slice < boundary; slice += PageBytes) {
        walker.take(slice - Lead, false);
        while (!walker.reached(slice) && walker.next(slice + ExtensionBytes, &chars)) {
        }
        if (walker.reached(slice))
            remember(slice, walker.boundary());
    }
    walker.take(boundary - Lead, false);
    while (!walker.reached(boundary) && walker.next(limit, &chars)) {
    }
    if (!walker.reached(boundary)) {
        seam.start.offset = seam.wordEnd = limit;
        return seam;
    }
    seam.start = walker.boundary();
    remember(boundary, seam.start);
    seam.wordEnd = seam.start.offset;
    while (walker.next(limit, &chars)) {
        const auto space = std::find_if(chars.cbegin(), chars.cend(), [](QChar c) { return c.isSpace(); });
        if (space != chars.cend()) {
            seam.endsAtSpace = true;
            // Letters a decoder held back came out with the white space: they belong
            // to the word, which then takes the white space along.
            if (space != chars.cbegin())
                seam.wordEnd = walker.boundary().offset;
            break;
        }
        seam.wordEnd = walker.boundary().offset;
    }
    return seam;
}

void BVRTextDocument::renderPage(int page)
{
    if (page <= 0 || page > getNumberOfPages() || !isValid())
        return;
    pageText = QString();

    // A file removed or made unreadable since it was opened gives an empty page.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(bvrDocumentLog) << "text page" << page << "of" << path << "cannot be read:" << file.errorString();
        return;
    }
    const PageCodec pc = pageCodec();
    if (!pc.codec)
        return;
    FileWindow window(file);
    const qint64 sliceStart = qint64(page - 1) * PageBytes;
    if (sliceStart >= window.size())
        return;

    const Seam head = page == 1 ? Seam() : seamAt(window, pc, sliceStart);
    const Seam tail = seamAt(window, pc, sliceStart + PageBytes);
    // The word across the end comes onto this page only when white space ends it
    // within reach; otherwise the pages meet at the boundary, so nothing shows twice.
    const qint64 end = std::max(head.start.offset, tail.endsAtSpace ? tail.wordEnd : tail.start.offset);
    CharWalker walker(pc, window, head.start);
    pageText = walker.take(end);

    // Likewise the word across the start went to the previous page only then.
    if (head.endsAtSpace && pageText.size() > 1) {
        // The word, the white space that ended it and any that follows in the first half.
        // The word holds no white space, but its text may come out only with the white
        // space after it (a decoder that holds letters back), so that ends it.
        const int half = pageText.size() / 2;
        int j = 0;
        while (j < pageText.size() && !pageText.at(j).isSpace())
            ++j;
        ++j;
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
    // Like a document of any other kind, it stays open once opened, whatever becomes
    // of its file: a page that cannot be read is empty.
    return readable;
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
