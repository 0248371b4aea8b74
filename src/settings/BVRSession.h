#ifndef BVRSESSION_H
#define BVRSESSION_H

#include <QPoint>
#include <QSize>
#include <QString>

// How one document was last viewed.
struct BVRSession
{
    BVRSession() = default;
    BVRSession(const QString &file, int page, int zoomText, int zoomGraphic, bool fitToWidth,
               const QPoint &position, const QSize &size, double angle)
        : file(file), page(page), zoomText(zoomText), zoomGraphic(zoomGraphic),
          fitToWidth(fitToWidth), position(position), size(size), angle(angle)
    {
    }

    bool operator==(const BVRSession &o) const
    {
        return file == o.file && page == o.page && zoomText == o.zoomText
            && zoomGraphic == o.zoomGraphic && fitToWidth == o.fitToWidth
            && position == o.position && size == o.size && angle == o.angle;
    }
    bool operator!=(const BVRSession &o) const { return !(*this == o); }

    // The stored values come from a file the user may edit; these make them safe
    // to apply to a document and a window.

    // The stored page when it lies within 1 to pageCount, else 1: the file may
    // have changed since the session was stored.
    int pageWithin(int pageCount) const;
    // The stored window size bounded by the screen; an empty size when the stored
    // one has no area.
    QSize windowSizeWithin(const QSize &screen) const;
    // Whole zoom steps of step percent from 100 % to the stored text zoom held to
    // minZoom to maxZoom; a zoom between two steps goes to the one farther from
    // 100 %. Negative steps zoom out.
    int textZoomSteps(int step, int minZoom, int maxZoom) const;

    QString file;
    int page = 0;
    int zoomText = 100;
    int zoomGraphic = 100;
    bool fitToWidth = false;
    QPoint position = QPoint(0, 0);
    QSize size = QSize(360, 480);
    double angle = 0;
};

#endif // BVRSESSION_H
