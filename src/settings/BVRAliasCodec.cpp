/*
 * Answers to its own name but passes every conversion, with the caller's state, to the target
 * codec, which it does not own and which must outlive it.
 */
#include "BVRAliasCodec.h"

BVRAliasCodec::BVRAliasCodec(const QByteArray &name, QTextCodec *target)
    : codecName(name), target(target)
{
}

QByteArray BVRAliasCodec::name() const
{
    return codecName;
}

int BVRAliasCodec::mibEnum() const
{
    // Not an IANA-registered name of its own.
    return -1;
}

QString BVRAliasCodec::convertToUnicode(const char *in, int length, ConverterState *state) const
{
    return target->toUnicode(in, length, state);
}

QByteArray BVRAliasCodec::convertFromUnicode(const QChar *in, int length, ConverterState *state) const
{
    return target->fromUnicode(in, length, state);
}
