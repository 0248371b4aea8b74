#include "BVRSettingsSections.h"

#include <array>

namespace {

enum : unsigned char { Blank = 1, Special = 2 };

// How QSettings classes the bytes of a line: blanks before a line are skipped, and only
// the special bytes change where a line ends.
const std::array<unsigned char, 256> &classes()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        t['\t'] = t[' '] = Blank;
        t['\n'] = t['\r'] = Blank | Special;
        t['"'] = t[';'] = t['='] = t['\\'] = Special;
        return t;
    }();
    return table;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The value of a hex digit, or -1.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether QSettings may read the section name (the header's text within its brackets,
// blanks trimmed) as group. Only the escapes QSettings itself writes are decoded; any
// other escape, and any byte outside ASCII, leaves the name possibly the group's.
bool mayBeGroup(const char *name, int size, const QString &group)
{
    // "[General]" in any case holds the top level.
    if (size == 7 && qstrnicmp(name, "general", 7) == 0)
        return false;
    // "[%General]" holds the group of that name, in the case given.
    if (size == 8 && qstrnicmp(name, "%general", 8) == 0)
        return group == QLatin1String(name + 1, 7);
    int matched = 0;
    for (int i = 0; i < size;) {
        const char c = name[i];
        uint ch;
        if (c == '\\') {
            ch = '/';
            ++i;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        } else if (c != '%') {
            ch = static_cast<unsigned char>(c);
            ++i;
        } else {
            const bool wide = i + 1 < size && name[i + 1] == 'U';
            const int first = i + (wide ? 2 : 1);
            const int digits = wide ? 4 : 2;
            if (first + digits > size)
                return true;
            ch = 0;
            for (int d = first; d < first + digits; ++d) {
                const int value = hexValue(name[d]);
                if (value < 0)
                    return true;
                ch = ch * 16 + uint(value);
            }
            i = first + digits;
        }
        if (matched == group.size() || group.at(matched).unicode() != ch)
            return false;
        ++matched;
    }
    return matched == group.size();
}

// The name of a section: the header's text up to its first ']' (or the line's end),
// blanks trimmed.
bool headerMayBeGroup(const QByteArray &text, const QString &group)
{
    int first = 0, last = text.indexOf(']');
    if (last < 0)
        last = text.size();
    while (first < last && isAsciiSpace(text.at(first)))
        ++first;
    while (last > first && isAsciiSpace(text.at(last - 1)))
        --last;
    return mayBeGroup(text.constData() + first, last - first, group);
}

// Goes through the file piece by piece and notes where the sections that may hold the
// groups lie. Lines end where QSettings ends them: at a line break or ';' outside quotes;
// a backslash takes the byte after it (and a CR LF or LF CR pair) into the line. Blanks
// before a line, blank lines and comment lines lie between lines.
class Scanner
{
public:
    explicit Scanner(const QStringList &groups) : groups(groups), kept(groups.size()) {}

    void feed(const char *data, int size, qint64 offset);
    // The sections kept for each group, once the file ended at `size`; *ending gets what
    // ends its last line.
    const QVector<QVector<BVRSettingsSections::Section>> &finish(qint64 size, QByteArray *ending);

private:
    enum Where { Between, InLine, InComment };

    void startLine(char first, qint64 at);
    void endLine();

    const QStringList &groups;
    Where where = Between;
    bool inQuotes = false;
    // The next byte belongs to a backslash.
    bool escaped = false;
    // The byte that makes a pair with a line break taken by a backslash.
    char pairWith = 0;
    // A header's text so far, while its line lasts.
    bool header = false;
    QByteArray headerText;
    qint64 lineStart = 0;
    // The section being read, and the groups it may hold.
    BVRSettingsSections::Section current{};
    QVector<int> holds;
    QVector<QVector<BVRSettingsSections::Section>> kept;
};

void Scanner::startLine(char first, qint64 at)
{
    where = InLine;
    lineStart = at;
    inQuotes = escaped = false;
    pairWith = 0;
    header = first == '[';
    headerText.clear();
    // A section runs up to the next header.
    if (header) {
        current.to = at;
        for (int group : qAsConst(holds))
            kept[group].append(current);
        holds.clear();
    }
}

void Scanner::endLine()
{
    if (header) {
        current = { lineStart, -1 };
        for (int group = 0; group < groups.size(); ++group) {
            if (headerMayBeGroup(headerText, groups.at(group)))
                holds.append(group);
        }
    }
    header = false;
}

void Scanner::feed(const char *data, int size, qint64 offset)
{
    const auto &cls = classes();
    const auto classOf = [&](int i) { return cls[static_cast<unsigned char>(data[i])]; };
    for (int i = 0; i < size; ++i) {
        if (where == Between) {
            while (i < size && (classOf(i) & Blank))
                ++i;
            if (i == size)
                break;
            if (data[i] == ';') {
                where = InComment;
                continue;
            }
            startLine(data[i], offset + i);
            if (header)
                continue;
        } else if (where == InComment) {
            while (i < size && data[i] != '\n' && data[i] != '\r')
                ++i;
            if (i == size)
                break;
            where = Between;
            continue;
        } else if (!escaped && !pairWith) {
            const int from = i;
            while (i < size && !(classOf(i) & Special))
                ++i;
            if (header)
                headerText.append(data + from, i - from);
            if (i == size)
                break;
        }
        const char c = data[i];
        if (header)
            headerText.append(c);
        if (pairWith) {
            const char pair = pairWith;
            pairWith = 0;
            if (c == pair)
                continue;
        }
        if (escaped) {
            escaped = false;
            if (c == '\n' || c == '\r')
                pairWith = c == '\n' ? '\r' : '\n';
            continue;
        }
        switch (c) {
        case '\n':
        case '\r':
        case ';':
            // The byte that ends a line is not part of it; ';' starts a comment.
            if (!inQuotes) {
                if (header)
                    headerText.chop(1);
                endLine();
                where = c == ';' ? InComment : Between;
            }
            break;
        case '\\':
            escaped = true;
            break;
        case '"':
            inQuotes = !inQuotes;
            break;
        default:
            break;
        }
    }
}

const QVector<QVector<BVRSettingsSections::Section>> &Scanner::finish(qint64 size, QByteArray *ending)
{
    ending->clear();
    if (where == InLine) {
        // A byte for a backslash to take, a quote to close, then the line break.
        if (escaped || pairWith)
            ending->append(' ');
        if (inQuotes)
            ending->append('"');
        ending->append('\n');
        endLine();
    } else if (where == InComment) {
        ending->append('\n');
    }
    current.to = size;
    for (int group : qAsConst(holds))
        kept[group].append(current);
    holds.clear();
    return kept;
}

} // namespace

bool BVRSettingsSections::find(QIODevice *file, const QStringList &groups, Found *found)
{
    static const char byteOrderMark[] = "\xef\xbb\xbf";
    Scanner scanner(groups);
    // Pieces small enough to stay in one buffer: a file of many sessions read whole
    // costs a page of new memory for every page of it.
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    qint64 offset = 0;
    found->marked = false;
    for (;;) {
        const qint64 got = file->read(piece.data(), piece.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        // A file that starts with the mark is read as UTF-8 throughout.
        const int skip = offset == 0 && got >= 3 && piece.startsWith(byteOrderMark) ? 3 : 0;
        found->marked = found->marked || skip > 0;
        scanner.feed(piece.constData() + skip, int(got) - skip, offset + skip);
        offset += got;
    }
    found->sections = scanner.finish(offset, &found->ending);
    found->size = offset;
    return true;
}
