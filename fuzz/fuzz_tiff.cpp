// Opens the input as a TIFF file, renders page 1 at a small zoom and again turned a
// quarter, and the last page.
#include "BVRTIFFDocument.h"
#include "FuzzFileInput.h"

#include <tiffio.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzStartGui();
    // Diagnostics for every broken input would drown the fuzzer's own output.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzWriteInput(data, size, QStringLiteral(".tif"));
    if (path.isEmpty())
        return 0;
    BVRTIFFDocument doc(path, nullptr);
    if (doc.isValid()) {
        doc.setZoom(25);
        doc.renderPage(1);
        doc.getCurrentPage();
        doc.rotateRight();
        doc.renderPage(1);
        doc.getCurrentPage();
        doc.renderPage(doc.getNumberOfPages());
        doc.getCurrentPage();
    }
    return 0;
}
