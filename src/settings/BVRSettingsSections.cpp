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

// Finds the next line at or after *pos where QSettings finds it: blank lines, blanks
// before a line and comment lines are skipped; a line break or ';' inside quotes and a
// line break after a backslash do not end the line. False at the end of data.
bool nextLine(const char *data, int size, int *pos, int *start, int *end)
{
    const auto &cls = classes();
    const auto classOf = [&](int i) { return cls[static_cast<unsigned char>(data[i])]; };
    int first = *pos;
    while (first < size && (classOf(first) & Blank))
        ++first;
    bool inQuotes = false;
    int i = first;
    while (i < size) {
        while (i < size && !(classOf(i) & Special))
            ++i;
        if (i == size)
            break;
        const char c = data[i++];
        if (c == '\n' || c == '\r') {
            if (i == first + 1)
                ++first;
            else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char next = data[i++];
                // Either pair of CR and LF is one line break.
                if (i < size && ((next == '\n' && data[i] == '\r') || (next == '\r' && data[i] == '\n')))
                    ++i;
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            if (i == first + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && (classOf(i) & Blank))
                    ++i;
                first = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    *pos = i;
    *start = first;
    *end = i;
    return i > first;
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

bool headerMayBeGroup(const char *data, int start, int end, const QString &group)
{
    // The name ends at the first ']' of the line, or with the line.
    int last = start + 1;
    while (last < end && data[last] != ']')
        ++last;
    int first = start + 1;
    while (first < last && isAsciiSpace(data[first]))
        ++first;
    while (last > first && isAsciiSpace(data[last - 1]))
        --last;
    return mayBeGroup(data + first, last - first, group);
}

} // namespace

QByteArray BVRSettingsSections::extract(const QByteArray &data, const QString &group)
{
    static const char byteOrderMark[] = "\xef\xbb\xbf";
    const char *bytes = data.constData();
    const int size = data.size();
    // A file that starts with the mark is read as UTF-8 throughout.
    const bool marked = data.startsWith(byteOrderMark);
    QByteArray kept;
    int pos = marked ? 3 : 0;
    int start = 0, end = 0;
    int keptFrom = -1;
    while (nextLine(bytes, size, &pos, &start, &end)) {
        if (bytes[start] != '[')
            continue;
        // A section runs up to the next header.
        if (keptFrom >= 0)
            kept.append(bytes + keptFrom, start - keptFrom);
        keptFrom = headerMayBeGroup(bytes, start, end, group) ? start : -1;
    }
    if (keptFrom >= 0)
        kept.append(bytes + keptFrom, size - keptFrom);
    if (marked && !kept.isEmpty())
        kept.prepend(byteOrderMark);
    return kept;
}
