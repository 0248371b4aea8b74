/*
 * Builds a made-up document page for the paint benchmark and the view demo. Every measure is
 * derived from the requested width, so text and boxes scale with the page. Both hand the result to
 * the page view as its image.
 */
#ifndef VIEWBENCHPAGE_H
#define VIEWBENCHPAGE_H

#include <QFont>
#include <QPainter>
#include <QPixmap>

// A page that looks like a rendered document page: white paper, a heading, many
// lines of text and a few boxes, so paints copy realistic pixels.
inline QPixmap makeBenchPage(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int margin = size.width() / 12;
    QFont heading(QStringLiteral("Serif"));
    heading.setPixelSize(size.width() / 24);
    heading.setBold(true);
    p.setFont(heading);
    p.setPen(Qt::black);
    p.drawText(QRect(margin, margin, size.width() - 2 * margin, size.width() / 12), Qt::AlignCenter,
               QStringLiteral("Chapter 3. Measuring the paint"));
    QFont body(QStringLiteral("Serif"));
    body.setPixelSize(size.width() / 60);
    p.setFont(body);
    const int lineHeight = body.pixelSize() * 3 / 2;
    int line = 0;
    for (int y = margin + size.width() / 8; y < size.height() - margin; y += lineHeight, ++line) {
        if (line % 40 == 20) {
            p.fillRect(QRect(margin, y, size.width() - 2 * margin, lineHeight * 6), QColor(220, 230, 245));
            p.drawRect(QRect(margin, y, size.width() - 2 * margin, lineHeight * 6));
            y += lineHeight * 6;
            continue;
        }
        p.drawText(margin, y,
                   QStringLiteral("%1. The quick brown fox jumps over the lazy dog while the page "
                                  "scrolls under the finger, line after line of text.")
                       .arg(line + 1));
    }
    // The painter has to end before the image it paints on is converted to a pixmap.
    p.end();
    return QPixmap::fromImage(image);
}

#endif // VIEWBENCHPAGE_H
