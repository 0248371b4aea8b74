#include "BVRFileNameCodec.h"

namespace {

// Where a kept byte goes: U+DC80 to U+DCFF, none of which valid UTF-8 can produce.
constexpr ushort KeptByteBase = 0xDC00;
constexpr int Utf8Mib = 106;

// The code point of the valid UTF-8 sequence at the start of in[0, n) and its length;
// 0 when the bytes there start none (overlong forms, surrogates and sequences cut off
// at n are not valid).
int readSequence(const uchar *in, int n, uint *codePoint)
{
    const uchar lead = in[0];
    int following;
    uint value;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        following = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        following = 2;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        following = 3;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (int k = 1; k <= following; ++k) {
        if (k >= n)
            return 0;
        const uchar next = in[k];
        if (next < low || next > high)
            return 0;
        low = 0x80;
        high = 0xBF;
        value = (value << 6) | (next & 0x3F);
    }
    *codePoint = value;
    return following + 1;
}

void appendUtf8(QByteArray &out, uint codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

void BVRFileNameCodec::installForLocale()
{
    static const bool installed = [] {
        const QTextCodec *locale = QTextCodec::codecForLocale();
        if (!locale || locale->mibEnum() != Utf8Mib)
            return false;
        // Qt keeps every codec made and deletes it at exit.
        QTextCodec::setCodecForLocale(new BVRFileNameCodec);
        return true;
    }();
    Q_UNUSED(installed);
}

QString BVRFileNameCodec::displayName(const QString &name)
{
    QString shown = name;
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i).isHighSurrogate() && i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate())
            ++i;
        else if (shown.at(i).isSurrogate())
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

QByteArray BVRFileNameCodec::name() const
{
    return QByteArrayLiteral("UTF-8 (bytes kept)");
}

int BVRFileNameCodec::mibEnum() const
{
    // Not a registered encoding; and not UTF-8's, which would stand in for the real one.
    return -1;
}

QString BVRFileNameCodec::convertToUnicode(const char *in, int length, ConverterState *) const
{
    // Every input is taken as complete: a sequence cut off at its end is kept as bytes
    // too. Qt lists a directory entry only when its name decodes with nothing invalid
    // and nothing left over, and a name may well end in half a sequence (a Latin-1
    // "caf\xe9"). Kept bytes are not counted as invalid: they encode back exactly.
    const uchar *bytes = reinterpret_cast<const uchar *>(in);
    QString out;
    out.reserve(length);
    int i = 0;
    while (i < length) {
        const uchar byte = bytes[i];
        if (byte < 0x80) {
            out += QChar(byte);
            ++i;
            continue;
        }
        uint codePoint = 0;
        const int used = readSequence(bytes + i, length - i, &codePoint);
        if (used > 0) {
            if (QChar::requiresSurrogates(codePoint)) {
                out += QChar(QChar::highSurrogate(codePoint));
                out += QChar(QChar::lowSurrogate(codePoint));
            } else {
                out += QChar(ushort(codePoint));
            }
            i += used;
        } else {
            out += QChar(ushort(KeptByteBase + byte));
            ++i;
        }
    }
    return out;
}

QByteArray BVRFileNameCodec::convertFromUnicode(const QChar *in, int length, ConverterState *state) const
{
    // Each piece is taken as complete, as in decoding: a name is never split.
    const char replacement = state && (state->flags & ConvertInvalidToNull) ? '\0' : '?';
    QByteArray out;
    out.reserve(length * 3);
    for (int i = 0; i < length; ++i) {
        const ushort u = in[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < length && in[i + 1].isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(u, in[i + 1].unicode()));
            ++i;
        } else if (u >= KeptByteBase + 0x80 && u <= KeptByteBase + 0xFF) {
            out += char(u - KeptByteBase);
        } else if (QChar::isSurrogate(u)) {
            // No bytes stand for it; counted, so that canEncode tells the truth.
            out += replacement;
            if (state)
                ++state->invalidChars;
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}
