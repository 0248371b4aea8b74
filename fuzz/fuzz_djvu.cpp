// Opens the input as a DjVu file, renders page 1 at a small zoom and reads its hidden text.
// Seeds: fuzz/seeds/djvu/ (make_seeds.sh). Run: fuzz/run.sh build-fuzz fuzz_djvu 600

#include "BVRDjVuDocument.h"
#include "BVRDjVuPageText.h"
#include "FuzzFileInput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// The input lives alone in a private folder, so that an indirect document's index
// cannot pull in other files. Each input gets a file of its own: the library maps
// files into memory and its decoding threads may outlive a released document, so
// shortening a file they still read would fault; removing it is safe.
QDir *inputDir = nullptr;
QString inputPath;
quint64 inputCount = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzStartGui();
    static QTemporaryDir dir;
    static QDir folder(dir.path());
    inputDir = &folder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!inputPath.isEmpty())
        QFile::remove(inputPath);
    inputPath = inputDir->filePath(QStringLiteral("input-%1.djvu").arg(++inputCount));
    {
        QFile file(inputPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    BVRDjVuDocument document(inputPath);
    if (!document.isValid() || document.getNumberOfPages() < 1)
        return 0;
    document.setZoom(25);
    document.renderPage(1);
    document.getCurrentPage();
    // The reader reads hidden text in a helper process; here it is read in this one,
    // so that the library's text decoder is what gets fuzzed.
    QString text;
    BVRDjVuPageText::readHere(inputPath, 1, &text);
    return 0;
}
