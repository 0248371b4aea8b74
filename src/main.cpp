#include "BVRLanguage.h"
#include "BVRProxyStyle.h"
#include "BVRScreen.h"
#include "BVRStartup.h"
#include "bvrMainWindow.h"

#include <QApplication>
#include <QSplashScreen>

int main(int argc, char **argv)
{
    bvrSkipUnusedOpenGL();
    QApplication app(argc, argv);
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
    return app.exec();
}
