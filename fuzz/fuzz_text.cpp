// The first byte picks an encoding; the rest is the text file. Opens it, renders
// page 1, the page after and the last, and reads their text.
#include "BVRTextDocument.h"
#include "FuzzFileInput.h"

namespace {

const char *const encodings[] = {
    "UTF-8", "Shift JIS", "EUC-JP", "ISO-2022-JP", "GB18030", "CP950", "EUC-KR",
    "KOI8-R", "CP1251", "TSCII", "UTF-16", "UTF-16BE", "UTF-32", "UTF-32LE", "WINSAMI2",
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzStartGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const char *encoding = encodings[data[0] % (sizeof encodings / sizeof encodings[0])];
    const QString path = fuzzWriteInput(data + 1, size - 1, QStringLiteral(".txt"));
    if (path.isEmpty())
        return 0;
    BVRTextDocument doc(path, nullptr);
    doc.setEncoding(QString::fromLatin1(encoding));
    const int pages = doc.getNumberOfPages();
    for (int page : { 1, 2, pages }) {
        doc.renderPage(page);
        doc.getText();
    }
    doc.getCurrentPage();
    return 0;
}
