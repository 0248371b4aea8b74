#ifndef BVRFILENAMECODEC_H
#define BVRFILENAMECODEC_H

#include <QTextCodec>

// UTF-8 that keeps every byte: a byte that is not part of valid UTF-8 becomes the lone
// surrogate U+DC80 to U+DCFF of its value and encodes back to that same byte. As the
// locale codec it lets Qt's file names, directory listings and command-line arguments
// carry names written in another encoding (an old archive's Latin-1, say) to and from
// the file system unchanged, where plain UTF-8 would turn them into U+FFFD and lose the
// file.
class BVRFileNameCodec : public QTextCodec
{
public:
    // Makes this codec the locale codec when the locale's is UTF-8 (an 8-bit locale
    // codec already maps every byte). Call before any file name is decoded; later calls
    // do nothing.
    static void installForLocale();

    // A name for people to read: every byte kept by the codec shows as U+FFFD.
    static QString displayName(const QString &name);

    QByteArray name() const override;
    int mibEnum() const override;

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override;
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override;
};

#endif // BVRFILENAMECODEC_H
