/*
 * Clamps a stored session's values to what the current document, screen and zoom range allow.
 */
#include "BVRSession.h"

#include <QtGlobal>

int BVRSession::pageWithin(int pageCount) const
{
    return (page >= 1 && page <= pageCount) ? page : 1;
}

QSize BVRSession::windowSizeWithin(const QSize &screen) const
{
    if (size.width() <= 0 || size.height() <= 0)
        return QSize();
    return size.boundedTo(screen);
}

// With step 25, a zoom of 130 rounds up to 150 and gives 2, and a zoom of 60 rounds down to 50 and
// gives -2.
int BVRSession::textZoomSteps(int step, int minZoom, int maxZoom) const
{
    if (step <= 0)
        step = 25;
    int z = qBound(minZoom, zoomText, maxZoom);
    if (z > 100) {
        if (z % step != 0)
            z = (z / step + 1) * step;
        return (z - 100) / step;
    }
    if (z % step != 0)
        z = (z / step) * step;
    return -((100 - z) / step);
}
