#ifndef BVRALIASCODEC_H
#define BVRALIASCODEC_H

#include <QTextCodec>

// A codec known under a name Qt lacks, doing the work of a codec Qt has.
class BVRAliasCodec : public QTextCodec
{
public:
    BVRAliasCodec(const QByteArray &name, QTextCodec *target);

    QByteArray name() const override;
    int mibEnum() const override;

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override;
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override;

private:
    QByteArray codecName;
    QTextCodec *target;
};

#endif // BVRALIASCODEC_H
