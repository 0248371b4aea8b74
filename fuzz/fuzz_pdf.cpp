// Opens the input as a PDF file, renders page 1 at a small zoom and extracts
// its text, as the reader does with a document the user opens.
#include "BVRPopplerDocument.h"
#include "FuzzFileInput.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzStartGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzWriteInput(data, size, QStringLiteral(".pdf"));
    if (path.isEmpty())
        return 0;
    BVRPopplerDocument doc(path);
    // The seeds' encrypted documents open with this password.
    if (!doc.isValid() && doc.getLastError() == BVRAbstractDocument::EncryptedError)
        doc.setPassword(QStringLiteral("user-pw"));
    if (!doc.isValid())
        return 0;

    // The last byte picks a rotation and whether the page fits a width.
    const uint8_t knobs = size ? data[size - 1] : 0;
    doc.setRotation((knobs & 3) * 90);
    if (knobs & 4)
        doc.zoomToWidth(120);
    else
        doc.setZoom(25);
    doc.setInvertedColors(knobs & 8);
    doc.renderPage(1);
    doc.getCurrentPage();
    doc.getMaxZoom();
    doc.getMinZoom();

    doc.setTextOnly(true);
    doc.renderPage(1);
    doc.getText();
    return 0;
}
