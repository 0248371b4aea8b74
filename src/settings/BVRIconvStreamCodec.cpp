#include "BVRIconvStreamCodec.h"

#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

const char *utf16()
{
    // UTF-16 in the machine's byte order, without a byte-order mark.
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

// One converter per thread and direction, opened again when another set is asked
// for: opening one costs more than a short conversion.
class Converter
{
public:
    iconv_t get(const QByteArray &to, const QByteArray &from)
    {
        if (to != this->to || from != this->from) {
            close();
            cd = iconv_open(to.constData(), from.constData());
            this->to = to;
            this->from = from;
        }
        if (cd != NoConverter)
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return cd;
    }
    ~Converter() { close(); }

private:
    void close()
    {
        if (cd != NoConverter)
            iconv_close(cd);
        cd = NoConverter;
    }
    iconv_t cd = NoConverter;
    QByteArray to;
    QByteArray from;
};

thread_local Converter toUnicodeConverter;
thread_local Converter fromUnicodeConverter;

// Converts `in` from the initial state onto `out`, a sequence it cannot take as
// `invalid` (counted), in steps of `unit` bytes. Returns the bytes taken: short of
// `length` only where the input ends inside a character. Characters that iconv holds
// back at the end, waiting for what follows, stay in its state.
size_t convert(iconv_t cd, const char *in, size_t length, size_t unit, const QByteArray &invalid, QByteArray *out,
               int *invalidCount)
{
    char *inPtr = const_cast<char *>(in);
    size_t inLeft = length;
    // Room for the most any byte gives (four characters), so that the output never
    // runs short: where a short buffer ended inside the characters of one TSCII
    // byte, iconv went on with the wrong ones.
    QByteArray buffer(int(length * 8 + 64), Qt::Uninitialized);
    while (inLeft > 0) {
        char *outPtr = buffer.data();
        size_t outLeft = size_t(buffer.size());
        const bool failed = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1);
        const int error = failed ? errno : 0;
        out->append(buffer.constData(), int(outPtr - buffer.constData()));
        if (error == EILSEQ) {
            out->append(invalid);
            ++*invalidCount;
            const size_t step = std::min(unit, inLeft);
            inPtr += step;
            inLeft -= step;
        } else if (error != E2BIG) {
            break;
        }
    }
    return length - inLeft;
}

// What iconv still holds back, written out; its state is the initial one after.
QByteArray heldBack(iconv_t cd)
{
    char buffer[256];
    char *outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    return QByteArray(buffer, int(outPtr - buffer));
}

QString fromUtf16(const QByteArray &bytes)
{
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

} // namespace

BVRIconvStreamCodec::BVRIconvStreamCodec(const QByteArray &name, const char *iconvName)
    : codecName(name), iconvName(iconvName)
{
}

QByteArray BVRIconvStreamCodec::name() const
{
    return codecName;
}

int BVRIconvStreamCodec::mibEnum() const
{
    return -1;
}

QString BVRIconvStreamCodec::convertToUnicode(const char *in, int length, ConverterState *state) const
{
    // The bytes left waiting by the last piece come first.
    QByteArray bytes;
    if (state && state->remainingChars > 0)
        bytes.append(reinterpret_cast<const char *>(state->state_data), state->remainingChars);
    bytes.append(in, length);
    const size_t size = size_t(bytes.size());

    const QChar replacement(QChar::ReplacementCharacter);
    const QByteArray invalid(reinterpret_cast<const char *>(&replacement), sizeof(replacement));
    QByteArray out;
    int invalidCount = 0;
    // The fewest last bytes without which iconv holds nothing back wait for the next
    // piece: decoded without them, the state at their start is the initial one, where
    // the next piece begins. Without a state to keep them in, or when none within
    // reach will do, everything is written now; an empty piece ends the input.
    const size_t mostKept = state && length > 0 ? std::min(size, size_t(MaxPending)) : 0;
    for (size_t kept = 0;; ++kept) {
        iconv_t cd = toUnicodeConverter.get(utf16(), iconvName);
        if (cd == NoConverter)
            return QString(int(size), replacement);
        out.clear();
        invalidCount = 0;
        const size_t taken = convert(cd, bytes.constData(), size - kept, 1, invalid, &out, &invalidCount);
        const QByteArray rest = heldBack(cd);
        const bool settled = taken == size - kept && rest.isEmpty();
        if (settled || kept == mostKept) {
            if (!settled) {
                kept = 0;
                // Converted again in full, with the end of the input written out.
                cd = toUnicodeConverter.get(utf16(), iconvName);
                out.clear();
                invalidCount = 0;
                const size_t all = convert(cd, bytes.constData(), size, 1, invalid, &out, &invalidCount);
                out += heldBack(cd);
                for (size_t i = all; i < size; ++i) {
                    out.append(invalid);
                    ++invalidCount;
                }
            }
            if (state) {
                state->remainingChars = int(kept);
                std::memcpy(state->state_data, bytes.constData() + size - kept, kept);
                state->invalidChars += invalidCount;
            }
            break;
        }
    }
    return fromUtf16(out);
}

QByteArray BVRIconvStreamCodec::convertFromUnicode(const QChar *in, int length, ConverterState *state) const
{
    const QByteArray invalid(1, state && (state->flags & ConvertInvalidToNull) ? '\0' : '?');
    QByteArray out;
    int invalidCount = 0;
    iconv_t cd = fromUnicodeConverter.get(iconvName, utf16());
    if (cd == NoConverter)
        return QByteArray(length, invalid.at(0));
    const size_t bytes = size_t(length) * sizeof(QChar);
    const size_t taken = convert(cd, reinterpret_cast<const char *>(in), bytes, sizeof(QChar), invalid, &out,
                                 &invalidCount);
    out += heldBack(cd);
    // A lone high surrogate at the end.
    if (taken < bytes) {
        out += invalid;
        ++invalidCount;
    }
    if (state)
        state->invalidChars += invalidCount;
    return out;
}
