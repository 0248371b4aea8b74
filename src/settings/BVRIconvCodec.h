#ifndef BVRICONVCODEC_H
#define BVRICONVCODEC_H

#include <QHash>
#include <QTextCodec>

// A single-byte codec for a character set that Qt does not carry but the C library's
// iconv does. The 256 byte values are decoded once into a table, so decoding needs
// no state and is safe to call from any thread.
class BVRIconvCodec : public QTextCodec
{
public:
    BVRIconvCodec(const QByteArray &name, const char *iconvName);

    static bool isSupported(const char *iconvName);

    QByteArray name() const override;
    int mibEnum() const override;

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override;
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override;

private:
    QByteArray codecName;
    QChar toUnicodeTable[256];
    QHash<ushort, char> fromUnicodeTable;
};

#endif // BVRICONVCODEC_H
