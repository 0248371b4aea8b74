#include "BVREncodings.h"

#include "BVRAliasCodec.h"
#include "BVRIconvCodec.h"
#include "BVRIconvStreamCodec.h"
#include "BVRIso2022JpCodec.h"

#include <QTextCodec>

namespace {

// Qt's ISO-2022-JP codec and the one that reads it in its place. Qt keeps the codec
// it found first under that name, so the replacement is handed out by codecFor.
QTextCodec *qtIso2022Jp = nullptr;
QTextCodec *iso2022Jp = nullptr;

} // namespace

QStringList BVREncodings::names()
{
    return {
        QStringLiteral("UTF-8"),
        QStringLiteral("ISO-8859-1"), QStringLiteral("ISO-8859-2"), QStringLiteral("ISO-8859-3"),
        QStringLiteral("ISO-8859-4"), QStringLiteral("ISO-8859-5"), QStringLiteral("ISO-8859-6"),
        QStringLiteral("ISO-8859-7"), QStringLiteral("ISO-8859-8"), QStringLiteral("ISO-8859-9"),
        QStringLiteral("ISO-8859-10"), QStringLiteral("ISO-8859-11"), QStringLiteral("ISO-8859-13"),
        QStringLiteral("ISO-8859-14"), QStringLiteral("ISO-8859-15"), QStringLiteral("ISO-8859-16"),
        QStringLiteral("Shift JIS"), QStringLiteral("EUC-JP"), QStringLiteral("EUC-KR"),
        QStringLiteral("ISO-2022-JP"), QStringLiteral("TSCII"), QStringLiteral("GB18030"),
        QStringLiteral("GB2312"),
        QStringLiteral("KOI8-R"), QStringLiteral("KOI8-U"),
        QStringLiteral("CP850"), QStringLiteral("CP866"), QStringLiteral("CP874"),
        QStringLiteral("CP936"), QStringLiteral("CP950"),
        QStringLiteral("CP1250"), QStringLiteral("CP1251"), QStringLiteral("CP1252"),
        QStringLiteral("CP1253"), QStringLiteral("CP1254"), QStringLiteral("CP1255"),
        QStringLiteral("CP1256"), QStringLiteral("CP1257"), QStringLiteral("CP1258"),
        QStringLiteral("UTF-16"), QStringLiteral("UTF-16BE"), QStringLiteral("UTF-16LE"),
        QStringLiteral("UTF-32"), QStringLiteral("UTF-32BE"), QStringLiteral("UTF-32LE"),
        QStringLiteral("Apple Roman"), QStringLiteral("WINSAMI2"),
    };
}

void BVREncodings::ensureCodecs()
{
    // QTextCodec keeps every codec constructed, so each is made once and never freed.
    static const bool registered = [] {
        // Qt's TIS-620 decodes 0x80-0x9F as Windows Thai punctuation, where ISO-8859-11
        // has C1 controls: the C library's table is the standard one.
        if (!QTextCodec::codecForName("ISO-8859-11") && BVRIconvCodec::isSupported("ISO-8859-11"))
            new BVRIconvCodec("ISO-8859-11", "ISO-8859-11");
        if (!QTextCodec::codecForName("CP950")) {
            if (QTextCodec *big5 = QTextCodec::codecForName("windows-950"))
                new BVRAliasCodec("CP950", big5);
        }
        if (!QTextCodec::codecForName("WINSAMI2") && BVRIconvCodec::isSupported("WIN-SAMI-2"))
            new BVRIconvCodec("WINSAMI2", "WIN-SAMI-2");
        // Qt's TSCII reads the pulli after some letters as an anusvara; a codec made
        // later takes precedence over Qt's own of the same name.
        if (BVRIconvCodec::isSupported("TSCII"))
            new BVRIconvStreamCodec("TSCII", "TSCII");
        // Qt's reads an escape sequence followed at once by another as an error.
        qtIso2022Jp = QTextCodec::codecForName("ISO-2022-JP");
        if (qtIso2022Jp)
            iso2022Jp = new BVRIso2022JpCodec(qtIso2022Jp);
        return true;
    }();
    Q_UNUSED(registered);
}

QTextCodec *BVREncodings::codecFor(const QString &name)
{
    ensureCodecs();
    QTextCodec *codec = QTextCodec::codecForName(name.toLatin1());
    return codec && codec == qtIso2022Jp ? iso2022Jp : codec;
}
