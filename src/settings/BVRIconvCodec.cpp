/*
 * Builds a single-byte codec from iconv. The constructor decodes each of the 256 byte values once
 * into a table and builds a reverse hash from that table. After that, conversions only look up
 * bytes and characters and never call iconv. isSupported tells whether iconv can open a set at
 * all.
 */
#include "BVRIconvCodec.h"

#include <iconv.h>

namespace {

// Decodes one byte through iconv into UTF-16; U+FFFD when the set has no such byte.
QChar decodeByte(iconv_t cd, unsigned char byte)
{
    char inBuf[1] = { static_cast<char>(byte) };
    char16_t outBuf[2] = { 0, 0 };
    char *inPtr = inBuf;
    size_t inLeft = 1;
    char *outPtr = reinterpret_cast<char *>(outBuf);
    size_t outLeft = sizeof(outBuf);
    // Resets the converter, so no state left by the previous byte affects this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A byte that fails, or that writes anything but exactly one UTF-16 unit (outLeft drops from 4
    // to 2), is treated as absent from the set.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || outLeft != 2)
        return QChar::ReplacementCharacter;
    return QChar(outBuf[0]);
}

} // namespace

BVRIconvCodec::BVRIconvCodec(const QByteArray &name, const char *iconvName)
    : codecName(name)
{
    // UTF-16 in the machine's byte order, without a byte-order mark.
    const char *target = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
    iconv_t cd = iconv_open(target, iconvName);
    // If iconv cannot open the set, bytes below 128 map to themselves and the rest to U+FFFD.
    for (int b = 0; b < 256; ++b)
        toUnicodeTable[b] = cd == reinterpret_cast<iconv_t>(-1)
            ? (b < 128 ? QChar(b) : QChar(QChar::ReplacementCharacter))
            : decodeByte(cd, static_cast<unsigned char>(b));
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    // Filled from the top so that a character two bytes share encodes as the lower.
    for (int b = 255; b >= 0; --b)
        fromUnicodeTable.insert(toUnicodeTable[b].unicode(), static_cast<char>(b));
}

bool BVRIconvCodec::isSupported(const char *iconvName)
{
    iconv_t cd = iconv_open("UTF-16LE", iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

QByteArray BVRIconvCodec::name() const
{
    return codecName;
}

int BVRIconvCodec::mibEnum() const
{
    return -1;
}

QString BVRIconvCodec::convertToUnicode(const char *in, int length, ConverterState *) const
{
    // Each byte gives exactly one character, so the output has the input's length.
    QString out(length, Qt::Uninitialized);
    QChar *data = out.data();
    for (int i = 0; i < length; ++i)
        data[i] = toUnicodeTable[static_cast<unsigned char>(in[i])];
    return out;
}

QByteArray BVRIconvCodec::convertFromUnicode(const QChar *in, int length, ConverterState *state) const
{
    const char replacement = state && (state->flags & ConvertInvalidToNull) ? '\0' : '?';
    QByteArray out(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i) {
        // U+FFFD is in the table whenever some byte had no character, so it encodes to the lowest
        // such byte instead of counting as invalid.
        const auto byte = fromUnicodeTable.constFind(in[i].unicode());
        if (byte != fromUnicodeTable.constEnd()) {
            out[i] = *byte;
        } else {
            out[i] = replacement;
            // Counted, so that canEncode tells the truth.
            if (state)
                ++state->invalidChars;
        }
    }
    return out;
}
