#ifndef BVRENCODINGS_H
#define BVRENCODINGS_H

#include <QStringList>

class QTextCodec;

// The text encodings the reader offers for plain-text documents. Every name decodes:
// names that desktop Qt does not know, or reads unlike iconv, are served by codecs
// registered here.
class BVREncodings
{
public:
    // The 47 names, in the order they are stored and shown; a new list each call.
    static QStringList names();
    // Registers the codecs behind the names Qt lacks; cheap after the first call.
    static void ensureCodecs();
    // The codec for an offered or Qt-known name, or null.
    static QTextCodec *codecFor(const QString &name);
};

#endif // BVRENCODINGS_H
