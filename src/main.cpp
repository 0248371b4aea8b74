#include "BVRLanguage.h"
#include "BVRProxyStyle.h"
#include "BVRQuitSignals.h"
#include "BVRScreen.h"
#include "BVRStartup.h"
#include "bvrMainWindow.h"

#include <QApplication>
#include <QSplashScreen>

int main(int argc, char **argv)
{
    bvrSkipUnusedOpenGL();
    QApplication app(argc, argv);
    // Caught from here on and acted on once the window is up, so that the session is
    // saved when the reader is ended by a signal.
    BVRQuitSignals quitSignals;
    // arguments() holds what Qt left after taking its own options, decoded as the
    // system decodes file names.
    g_startupFile = bvrStartupFileFromArguments(QCoreApplication::arguments());
    QApplication::setStyle(new BVRProxyStyle);

    const BVRLanguageData *languageData = BVRLanguage::getInstance()->getLanguageData();

    QPixmap splashPixmap(QStringLiteral(":/icons/icons/bvr-splash-meego.png"));
    QSplashScreen splash(splashPixmap, Qt::WindowStaysOnTopHint);
    QFont splashFont = splash.font();
    splashFont.setPixelSize(23);
    splash.setFont(splashFont);
    splash.showMessage(languageData->text(BVRTextId::Loading), Qt::AlignCenter, QColor(250, 185, 90));
    BVRScreen::showFullScreen(&splash);
    splash.raise();
    app.processEvents();

    bvrMainWindow window;
    BVRScreen::showFullScreen(&window);
    window.restoreScrollPosition();
    splash.finish(&window);
    QObject::connect(&quitSignals, &BVRQuitSignals::quitRequested, &window, &QWidget::close);
    quitSignals.listen();
    return app.exec();
}
