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
