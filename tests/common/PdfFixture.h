#ifndef PDFFIXTURE_H
#define PDFFIXTURE_H

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// A tiny PDF writer for test documents: numbered objects, a correct cross-
// reference table and trailer, and a page-tree builder for the common case.
class PdfWriter
{
public:
    // Reserves the next object number; its body is given later with set().
    int reserve()
    {
        bodies.append(QByteArray());
        return bodies.size();
    }
    int add(const QByteArray &body)
    {
        const int id = reserve();
        set(id, body);
        return id;
    }
    void set(int id, const QByteArray &body) { bodies[id - 1] = body; }
    int addStream(const QByteArray &data)
    {
        return add("<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
                   + "\nendstream");
    }
    // Objects left without a body are written as missing (free) entries.
    QByteArray finish(int root) const
    {
        QByteArray out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
        QList<qint64> offsets;
        for (int i = 0; i < bodies.size(); ++i) {
            if (bodies[i].isEmpty()) {
                offsets.append(-1);
                continue;
            }
            offsets.append(out.size());
            out += QByteArray::number(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
        }
        const qint64 xref = out.size();
        out += "xref\n0 " + QByteArray::number(bodies.size() + 1) + "\n0000000000 65535 f \n";
        for (qint64 offset : offsets) {
            if (offset < 0)
                out += "0000000000 65535 f \n";
            else
                out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        }
        out += "trailer\n<< /Size " + QByteArray::number(bodies.size() + 1) + " /Root "
               + QByteArray::number(root) + " 0 R >>\nstartxref\n" + QByteArray::number(xref)
               + "\n%%EOF\n";
        return out;
    }

private:
    QList<QByteArray> bodies;
};

// One page of a generated document. Boxes are PDF arrays without brackets.
struct PdfPage
{
    QByteArray mediaBox = "0 0 595 842";
    QByteArray cropBox;       // none when empty
    int rotate = 0;           // written when not 0
    QStringList lines;        // Helvetica text lines, one per line of the page
    double textX = 72;        // where the first line starts, in page space
    double textY = 770;
    QByteArray drawing;       // extra content (no text), e.g. filled shapes
};

inline QByteArray pdfString(const QString &text)
{
    QByteArray escaped;
    for (char c : text.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return "(" + escaped + ")";
}

inline QByteArray pageContent(const PdfPage &page)
{
    QByteArray content = page.drawing;
    if (!page.lines.isEmpty()) {
        content += "\nBT /F1 12 Tf 14 TL " + QByteArray::number(page.textX) + " "
                   + QByteArray::number(page.textY) + " Td\n";
        for (const QString &line : page.lines)
            content += pdfString(line) + " Tj T*\n";
        content += "ET\n";
    }
    return content;
}

// A document whose page tree lists the given pages under one Pages node.
// countDelta adds to the page count the tree claims (for damaged trees) and
// extraKids appends raw entries to the Kids array.
inline QByteArray makePdf(const QList<PdfPage> &pages, int countDelta = 0,
                          const QByteArray &extraKids = QByteArray())
{
    PdfWriter w;
    const int catalog = w.reserve();
    const int tree = w.reserve();
    const int font = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                           "/Encoding /WinAnsiEncoding >>");
    QByteArray kids;
    for (const PdfPage &page : pages) {
        const int content = w.addStream(pageContent(page));
        QByteArray dict = "<< /Type /Page /Parent " + QByteArray::number(tree) + " 0 R /MediaBox ["
                          + page.mediaBox + "]";
        if (!page.cropBox.isEmpty())
            dict += " /CropBox [" + page.cropBox + "]";
        if (page.rotate)
            dict += " /Rotate " + QByteArray::number(page.rotate);
        dict += " /Resources << /Font << /F1 " + QByteArray::number(font) + " 0 R >> >> /Contents "
                + QByteArray::number(content) + " 0 R >>";
        kids += QByteArray::number(w.add(dict)) + " 0 R ";
    }
    w.set(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(tree) + " 0 R >>");
    w.set(tree, "<< /Type /Pages /Kids [" + kids + extraKids + "] /Count "
                    + QByteArray::number(pages.size() + countDelta) + " >>");
    return w.finish(catalog);
}

// A one-page PDF cut off half way: no library opens it.
inline QByteArray brokenPdf()
{
    PdfPage page;
    page.lines = QStringList{ QStringLiteral("cut short") };
    const QByteArray whole = makePdf({ page });
    return whole.left(whole.size() / 2);
}

// Content that fills a triangle over most of a 600 x 800 page again and again, in
// turns black and white: the library draws one fill at a time, each costing the
// page's area.
inline QByteArray manyFills(int count)
{
    QByteArray drawing;
    for (int i = 0; i < count; ++i)
        drawing += QByteArray::number(i % 2) + " g 10 10 m 590 10 l 300 790 l h f\n";
    return drawing;
}

// A document whose page hugePage (1-based) is one grey image that claims 65535 x
// 65535 pixels from a few compressed bytes: the library spends half a minute in that
// one drawing step. The other pages are plain.
inline QByteArray hugeImagePdf(int pages, int hugePage)
{
    // A few rows' worth of grey, deflated (qCompress puts the size in front of a zlib
    // stream); the rest of the image is missing, which the library takes in its stride.
    const QByteArray image = qCompress(QByteArray(65535 * 4, '\x80'), 9).mid(4);
    PdfWriter w;
    const int catalog = w.reserve();
    const int tree = w.reserve();
    const int xobject = w.add("<< /Type /XObject /Subtype /Image /Width 65535 /Height 65535 /ColorSpace "
                              "/DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length "
                              + QByteArray::number(image.size()) + " >>\nstream\n" + image + "\nendstream");
    QByteArray kids;
    for (int page = 1; page <= pages; ++page) {
        const bool huge = page == hugePage;
        const int content = w.addStream(huge ? "q 600 0 0 800 0 0 cm /Im Do Q" : "0.5 g 100 100 400 600 re f");
        QByteArray dict = "<< /Type /Page /Parent " + QByteArray::number(tree) + " 0 R /MediaBox [0 0 600 800]";
        if (huge)
            dict += " /Resources << /XObject << /Im " + QByteArray::number(xobject) + " 0 R >> >>";
        dict += " /Contents " + QByteArray::number(content) + " 0 R >>";
        kids += QByteArray::number(w.add(dict)) + " 0 R ";
    }
    w.set(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(tree) + " 0 R >>");
    w.set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    return w.finish(catalog);
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

#endif // PDFFIXTURE_H
