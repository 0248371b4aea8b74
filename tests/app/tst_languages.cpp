#include "BVRPreferences.h"
#include "BVRToolFrame.h"
#include "WindowTestWorld.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <fontconfig/fontconfig.h>

// Every language on a handset's screen, portrait and landscape: each control of the
// document menu, the tool frame and Preferences lies inside the window, and each
// shows its whole text. The language is chosen once per process, so CTest runs this once per locale.
namespace {

// Why the widget does not show its text whole; empty when it does.
QString cutText(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height())
                return QStringLiteral("wrapped text needs %1 px of %2").arg(needed).arg(label->height());
        } else if (label->sizeHint().width() > label->width()) {
            return QStringLiteral("text needs %1 px of %2").arg(label->sizeHint().width()).arg(label->width());
        }
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        const QSize needed = button->sizeHint();
        if (needed.width() > button->width() || needed.height() > button->height())
            return QStringLiteral("needs %1x%2 of %3x%4")
                .arg(needed.width()).arg(needed.height()).arg(button->width()).arg(button->height());
    }
    return QString();
}

// Why the widget is not wholly on screen: out of the window, or out of any widget
// that holds it. A scroll area is first scrolled down to it, as a finger would drag
// it; nothing may need a drag sideways.
QString offScreen(QWidget *window, QWidget *widget)
{
    for (QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up)) {
            area->ensureWidgetVisible(widget, 0, 0);
            area->horizontalScrollBar()->setValue(0);
            break;
        }
    }
    const QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (QWidget *up = widget->parentWidget(); up; up = up == window ? nullptr : up->parentWidget()) {
        const QRect holder(up->mapTo(window, QPoint(0, 0)), up->size());
        if (!holder.contains(rect))
            return QStringLiteral("at (%1, %2, %3x%4) outside %5 (%6, %7, %8x%9)")
                .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
                .arg(QString::fromLatin1(up->metaObject()->className()))
                .arg(holder.x()).arg(holder.y()).arg(holder.width()).arg(holder.height());
    }
    return QString();
}

// Every visible label and button inside panel, each checked; the faults found, one
// line each, named by object name and text.
QStringList faultsOf(QWidget *window, QWidget *panel)
{
    QStringList faults;
    int checked = 0;
    const QList<QWidget *> widgets = panel->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisible() || !(qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget)))
            continue;
        ++checked;
        const QString shown = qobject_cast<QLabel *>(widget) ? qobject_cast<QLabel *>(widget)->text()
                                                             : qobject_cast<QAbstractButton *>(widget)->text();
        const QString name = widget->objectName() + QStringLiteral(" \"") + shown + QStringLiteral("\": ");
        const QString cut = cutText(widget);
        if (!cut.isEmpty())
            faults << name + cut;
        const QString off = offScreen(window, widget);
        if (!off.isEmpty())
            faults << name + off;
    }
    if (checked == 0)
        faults << QStringLiteral("nothing to check in ") + panel->objectName();
    return faults;
}

// The families of the installed fonts that cover the language wholly, as
// "fc-list :lang=LANGUAGE family" lists them.
QStringList fontFamiliesFor(const QByteArray &language)
{
    QStringList families;
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>((":lang=" + language).constData()));
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *fonts = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8 *family = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            families << QString::fromUtf8(reinterpret_cast<const char *>(family));
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return families;
}

// The window turned the way a handset turns it: the screen, then the window.
void turn(bvrMainWindow *w, const QSize &size)
{
    BVRScreen::setOverrideSize(size);
    w->resize(size);
    QCoreApplication::processEvents();
}

} // namespace

class TestLanguages : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        g_startupFile.clear();
        BVRScreen::setOverrideSize(QSize());
    }

    // Each script the language's texts are written in has a font on the machine;
    // without one they show as boxes.
    void everyScriptHasAFont()
    {
        const QHash<QChar::Script, QFontDatabase::WritingSystem> systems = {
            { QChar::Script_Latin, QFontDatabase::Latin },
            { QChar::Script_Cyrillic, QFontDatabase::Cyrillic },
            { QChar::Script_Devanagari, QFontDatabase::Devanagari },
        };
        const QFontDatabase fonts;
        QSet<QChar::Script> scripts;
        for (int id = 0; id < BVRTextIdCount; ++id) {
            const QVector<uint> chars = text(BVRTextId(id)).toUcs4();
            for (uint c : chars)
                scripts << QChar::script(c);
        }
        scripts.remove(QChar::Script_Common);
        scripts.remove(QChar::Script_Inherited);
        QVERIFY(!scripts.isEmpty());
        for (QChar::Script script : qAsConst(scripts)) {
            QVERIFY2(systems.contains(script), qPrintable(QStringLiteral("script %1 not known here").arg(script)));
            QVERIFY2(!fonts.families(systems.value(script)).isEmpty(),
                     qPrintable(QStringLiteral("no font for %1").arg(QFontDatabase::writingSystemName(systems.value(script)))));
        }
    }

    // Each script of the text encodings the reader offers (Japanese, Chinese, Korean,
    // Thai, Tamil) has a font that covers the language, as fontconfig, which Qt asks
    // for fallback fonts, judges it; without one a text in it shows as boxes.
    void everyTextScriptHasAFont_data()
    {
        QTest::addColumn<QByteArray>("language");
        for (const char *language : { "ja", "ko", "zh-cn", "zh-tw", "th", "ta" })
            QTest::newRow(language) << QByteArray(language);
    }

    void everyTextScriptHasAFont()
    {
        QFETCH(QByteArray, language);
        QVERIFY2(!fontFamiliesFor(language).isEmpty(),
                 qPrintable(QStringLiteral("no font covers %1 (fc-list :lang=%1 lists none)").arg(QString::fromLatin1(language))));
    }

    // Opened in one orientation, then turned twice while open.
    void panelsFitTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("portrait") << QSize(480, 854);
        QTest::newRow("landscape") << QSize(854, 480);
    }

    void panelsFitTheScreen()
    {
        QFETCH(QSize, screen);
        World world;
        BVRScreen::setOverrideSize(screen);
        auto w = startWindow(world.fake(QStringLiteral("walk.pdf")));
        QTRY_VERIFY(idle(w.get()));
        const QList<QSize> sizes = { screen, screen.transposed(), screen };

        auto *menu = child<QWidget>(w.get(), "documentMenu");
        tap(w.get(), child<QWidget>(w.get(), "documentButton"));
        QTRY_COMPARE(menu->pos(), QPoint(0, 48));
        for (const QSize &size : sizes) {
            turn(w.get(), size);
            const QStringList faults = faultsOf(w.get(), menu);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        }
        tap(w.get(), child<QWidget>(w.get(), "documentButton"));
        QTRY_VERIFY(menu->isHidden());

        auto *frame = child<BVRToolFrame>(w.get(), "toolFrame");
        tap(w.get(), child<QWidget>(w.get(), "advancedButton"));
        QTRY_COMPARE(frame->pos(), QPoint(0, w->height() - 48 - frame->height()));
        for (const QSize &size : sizes) {
            turn(w.get(), size);
            QCOMPARE(frame->pos(), QPoint(0, w->height() - 48 - frame->height()));
            const QStringList faults = faultsOf(w.get(), frame);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        }

        tap(w.get(), child<QWidget>(frame, "prefsButton"));
        auto *preferences = w->findChild<BVRPreferences *>();
        QVERIFY(preferences && preferences->isVisible());
        for (const QSize &size : sizes) {
            turn(w.get(), size);
            QCOMPARE(preferences->size(), size);
            const QStringList faults = faultsOf(w.get(), preferences);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        }
    }
};

QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
