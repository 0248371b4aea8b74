#include "BVRStartup.h"

#include "BVRFileNameCodec.h"
#include "BVRLanguage.h"
#include "BVRProxyStyle.h"
#include "BVRQuitSignals.h"
#include "BVRScreen.h"
#include "bvrMainWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSplashScreen>
#include <QtGlobal>

#include <cstdio>

QString g_startupFile;

QString bvrStartupFileFromArguments(const QStringList &arguments)
{
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return QString();
    // The path becomes the session key and the last-session file, so it must not
    // depend on the folder the program was started from.
    return QFileInfo(arguments.at(1)).absoluteFilePath();
}

QPixmap bvrSplashPixmap(const QImage &picture, const QSize &screen)
{
    if (picture.isNull() || screen.isEmpty() || picture.size() == screen)
        return QPixmap::fromImage(picture);
    const QImage scaled = picture.scaled(screen, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QRect inside(QPoint((screen.width() - scaled.width()) / 2, (screen.height() - scaled.height()) / 2),
                       scaled.size());
    QImage filled(screen, QImage::Format_RGB32);
    QPainter painter(&filled);
    // The picture's background runs on from its edges (its gradient runs along them),
    // so the screen shows one picture, whichever way it is turned.
    const int right = screen.width() - inside.right() - 1;
    const int bottom = screen.height() - inside.bottom() - 1;
    painter.drawImage(QRect(0, inside.top(), inside.left(), inside.height()), scaled,
                      QRect(0, 0, 1, scaled.height()));
    painter.drawImage(QRect(inside.right() + 1, inside.top(), right, inside.height()), scaled,
                      QRect(scaled.width() - 1, 0, 1, scaled.height()));
    painter.drawImage(QRect(0, 0, screen.width(), inside.top()), scaled, QRect(0, 0, scaled.width(), 1));
    painter.drawImage(QRect(0, inside.bottom() + 1, screen.width(), bottom), scaled,
                      QRect(0, scaled.height() - 1, scaled.width(), 1));
    painter.drawImage(inside.topLeft(), scaled);
    painter.end();
    return QPixmap::fromImage(filled);
}

std::unique_ptr<QSplashScreen> bvrShowSplash()
{
    const BVRLanguageData *languageData = BVRLanguage::getInstance()->getLanguageData();
    const QImage picture(QStringLiteral(":/icons/icons/bvr-splash-meego.png"));
    auto splash = std::make_unique<QSplashScreen>(bvrSplashPixmap(picture, BVRScreen::size()),
                                                  Qt::WindowStaysOnTopHint);
    QFont splashFont = splash->font();
    splashFont.setPixelSize(23);
    splash->setFont(splashFont);
    splash->showMessage(languageData->text(BVRTextId::Loading), Qt::AlignCenter, QColor(250, 185, 90));
    BVRScreen::showFullScreen(splash.get());
    splash->raise();
    return splash;
}

int bvrRunReader(int &argc, char **argv)
{
    bvrSkipUnusedOpenGL();
    // Before anything decodes a file name: the arguments, listings and sessions then
    // keep names that are not valid UTF-8.
    BVRFileNameCodec::installForLocale();
    QApplication app(argc, argv);
    // Caught from here on and acted on once the window is up, so that the session is
    // saved when the reader is ended by a signal.
    BVRQuitSignals quitSignals;
    // arguments() holds what Qt left after taking its own options, decoded as the
    // system decodes file names.
    g_startupFile = bvrStartupFileFromArguments(QCoreApplication::arguments());
    QApplication::setStyle(new BVRProxyStyle);

    const std::unique_ptr<QSplashScreen> splash = bvrShowSplash();
    app.processEvents();

    bvrMainWindow window;
    // A quit signal that came while the window was built stopped the first page: the
    // start ends before it shows, with nothing stored, and the window never shows.
    if (BVRQuitSignals::received())
        return 0;
    BVRScreen::showFullScreen(&window);
    window.restoreScrollPosition();
    splash->finish(&window);
    // The splash waits for the window to be on screen and handles events meanwhile. A
    // close that arrived during a slow start is handled then: the window has closed
    // (and saved its session), but before the event loop runs, closing the last window
    // cannot end it.
    if (window.isHidden())
        return 0;
    // The window closes first (its session is saved); then every event loop ends, a
    // prompt's or a box's included, and none starts any more.
    QObject::connect(&quitSignals, &BVRQuitSignals::quitRequested, &window, [&window] {
        window.close();
        QCoreApplication::quit();
    });
    quitSignals.listen();
    const int code = app.exec();
    // The window has closed and stored its session. A render that the library does not
    // let go of in time must not keep the process: nothing is left to do in order.
    if (!window.stopRendering(BVRQuitSignals::GraceMs)) {
        std::fflush(nullptr);
        BVRQuitSignals::endNow(code);
    }
    return code;
}

void bvrSkipUnusedOpenGL()
{
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}
