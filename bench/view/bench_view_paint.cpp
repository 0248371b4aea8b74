// Times the paint of one frame of the page view while it scrolls a 2480 x 3508 page
// (an A4 page at 300 dpi) in a 480 x 758 view, the page view's size between the two
// bars of a 480 x 854 screen. Every scroll step repaints synchronously, so the time
// of setScrollPoint is the time of one frame. Prints the median and more.
#include "BVRImageContainer.h"
#include "ViewBenchPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(10, atoi(argv[1])) : 1000;
    constexpr double TargetMs = 2.0;

    QWidget window;
    window.resize(480, 854);
    auto *view = new BVRImageContainer(&window);
    view->setGeometry(0, 48, 480, 758);
    view->setImage(makeBenchPage(QSize(2480, 3508)));
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!window.windowHandle() || !window.windowHandle()->isExposed()) {
        std::fprintf(stderr, "window not exposed\n");
        return 1;
    }

    // A flick down the page and back, drifting sideways, as a finger would move it.
    const QPoint max = view->getMaxScrollPoint();
    std::vector<double> ms;
    ms.reserve(frames);
    QElapsedTimer timer;
    int y = 0;
    int dy = 37;
    for (int i = 0; i < frames + 20; ++i) {
        y += dy;
        if (y > max.y() || y < 0) {
            dy = -dy;
            y += 2 * dy;
        }
        const int x = (i * 7) % (max.x() + 1);
        timer.start();
        view->setScrollPoint(QPoint(x, y));
        const double elapsed = timer.nsecsElapsed() / 1e6;
        if (i >= 20) // the first frames warm caches up
            ms.push_back(elapsed);
        QCoreApplication::processEvents();
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double p90 = ms[ms.size() * 9 / 10];
    const double worst = ms.back();
    std::printf("platform %s, %d frames, page 2480x3508, view 480x758\n",
                qPrintable(QGuiApplication::platformName()), frames);
    std::printf("paint per frame: median %.3f ms, p90 %.3f ms, max %.3f ms (target median < %.1f ms)\n",
                median, p90, worst, TargetMs);
    std::printf("%s\n", median < TargetMs ? "PASS" : "FAIL");
    return median < TargetMs ? 0 : 2;
}
