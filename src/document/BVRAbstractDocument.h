#ifndef BVRABSTRACTDOCUMENT_H
#define BVRABSTRACTDOCUMENT_H

#include <QObject>
#include <QPixmap>
#include <QString>

// The interface through which the shell reaches an open document of any format.
// It holds the viewing state every format shares; each backend opens its file in
// its constructor, renders one page at a time into an internal result and hands
// that result out.
class BVRAbstractDocument : public QObject
{
    Q_OBJECT

public:
    enum DocumentError { NoError = 0, EncryptedError = 1, OpenError = 3 };

    // No page image held by a backend may be larger than this many bytes.
    static constexpr qint64 PageImageBudget = 83886080;

    BVRAbstractDocument(const QString &path, QObject *parent);
    ~BVRAbstractDocument() override;

    virtual int getNumberOfPages() = 0;
    virtual void renderPage(int page) = 0;
    virtual QPixmap getCurrentPage() = 0;
    virtual bool isValid() = 0;
    virtual int zoomIn();
    virtual int zoomOut();
    virtual int getMaxZoom() = 0;
    virtual int getMinZoom() = 0;
    virtual int getZoomStep();
    virtual void zoomToWidth(int width);
    virtual void rotateLeft();
    virtual void rotateRight();
    virtual void setRotation(int angle);
    virtual int getRotation();
    virtual QString getText();
    virtual void setTextOnly(bool on);
    virtual bool isTextOnly();
    virtual void setPassword(const QString &password);
    virtual void setEncoding(const QString &name);
    virtual QString getEncoding();

    void setZoom(int zoom);

    QString getDocumentPath() const { return path; }
    int getZoom() const { return zoom; }
    bool isZoomToWidth() const { return fitToWidth; }
    int getLastError() const { return lastError; }
    void setInvertedColors(bool on) { invertedColors = on; }
    bool isInvertedColors() const { return invertedColors; }

    // The shared minimum-zoom rule: fixed at the maximum when the page at 100 %
    // would not fit the budget, else 25 from a maximum of 260 up, else max / 10.
    static int minimumZoomFor(int maxZoom, bool exceedsBudgetAt100);

protected:
    QString processText(const QString &text) const;
    // The zoom held to the current limits, the maximum tested first.
    int clampedZoom(int requested);

    QString path;
    int zoom = 100;
    int fitWidth = 360;
    bool fitToWidth = false;
    bool textOnly = false;
    bool invertedColors = false;
    int lastError = NoError;
    QString encoding = QStringLiteral("UTF-8");
    int rotation = 0;
};

#endif // BVRABSTRACTDOCUMENT_H
