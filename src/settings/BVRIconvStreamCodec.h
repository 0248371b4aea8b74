#ifndef BVRICONVSTREAMCODEC_H
#define BVRICONVSTREAMCODEC_H

#include <QTextCodec>

// A codec for a character set whose bytes do not decode one by one, served by the C
// library's iconv: a byte may stand for several characters, and a sign written
// before its letter comes after it in Unicode. Bytes whose characters iconv still
// holds back at the end of a piece wait in the converter state for the next piece
// (at most MaxPending of them), so text fed in pieces, even byte by byte, decodes
// as the whole does; an empty piece ends the text and writes them out. Safe to use
// from several threads at once.
class BVRIconvStreamCodec : public QTextCodec
{
public:
    static constexpr int MaxPending = int(sizeof(ConverterState::state_data));

    BVRIconvStreamCodec(const QByteArray &name, const char *iconvName);

    QByteArray name() const override;
    int mibEnum() const override;

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override;
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override;

private:
    QByteArray codecName;
    QByteArray iconvName;
};

#endif // BVRICONVSTREAMCODEC_H
