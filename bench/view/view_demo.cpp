// Shows the page view full screen for a look: "start" for the start screen, "page"
// for a page scrolled into its middle with the overlay bars showing, as while a
// finger drags it. Quits after the given number of seconds (default 5).
#include "BVRImageContainer.h"
#include "ViewBenchPage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("start");
    const int seconds = argc > 2 ? atoi(argv[2]) : 5;

    QWidget window;
    window.setStyleSheet(QStringLiteral("background: rgb(40, 40, 40);"));
    window.setGeometry(0, 0, 480, 854);
    auto *view = new BVRImageContainer(&window);
    // Between the two 48 px bars of the main window.
    view->setGeometry(0, 48, 480, 854 - 96);
    view->setBackgroundColor(QColor(121, 121, 121));
    if (mode == QLatin1String("start")) {
        view->setGeometry(0, 0, 480, 854);
        view->setStartScreen(true);
    } else {
        view->setImage(makeBenchPage(QSize(1240, 1754)));
        view->setScrollPoint(QPoint(380, 600));
    }
    window.show();

    if (mode != QLatin1String("start")) {
        // A finger pressed and dragged a little: the scroll has started, the bars show.
        QTimer::singleShot(300, view, [view] {
            const QPoint start(240, 400);
            for (const QPoint &p : {start, start + QPoint(-20, -30)}) {
                const QEvent::Type type = p == start ? QEvent::MouseButtonPress : QEvent::MouseMove;
                QMouseEvent event(type, p, view->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(view, &event);
            }
        });
    }
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
