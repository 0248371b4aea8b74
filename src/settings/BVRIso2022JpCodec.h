#ifndef BVRISO2022JPCODEC_H
#define BVRISO2022JPCODEC_H

#include <QTextCodec>

// ISO-2022-JP as Qt's own codec reads it, except that an escape sequence followed
// at once by another decodes to nothing, as iconv has it: Qt's codec takes the
// empty run between them for an error and shows U+FFFD. Such an escape changes
// nothing, since the one after it sets the character set anew, so it is left out
// before the text reaches Qt's codec. An escape sequence at the end of a piece
// waits in the converter state for the next piece, so text fed in pieces, even
// byte by byte, decodes as the whole does; an empty piece ends the text.
class BVRIso2022JpCodec : public QTextCodec
{
public:
    // `target`: Qt's ISO-2022-JP codec, which does the decoding and all encoding.
    explicit BVRIso2022JpCodec(QTextCodec *target);

    QByteArray name() const override;
    int mibEnum() const override;

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override;
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override;

private:
    struct Pending;
    static void freePending(ConverterState *state);

    QTextCodec *target;
};

#endif // BVRISO2022JPCODEC_H
