#include "BVRInfoMessageBox.h"
#include "BVRPreferences.h"
#include "BVRToolFrame.h"
#include "WindowTestWorld.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplashScreen>
#include <QtTest>

#include <fontconfig/fontconfig.h>

#include <algorithm>

// Every language on a handset's screen, portrait and landscape: each control of the
// document menu, the tool frame and Preferences lies inside the window, and each
// shows its whole text; so does the start screen, also after a turn. The language is
// chosen once per process, so CTest runs this once per locale.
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

bool light(QRgb pixel)
{
    return qGray(pixel) > 128;
}

bool dark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// The bounds of the pixels of shot that are ink (by default the light ones: white
// text on a dark ground).
QRect inkOf(const QImage &shot, bool (*isInk)(QRgb) = light)
{
    QRect ink;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (isInk(shot.pixel(x, y)))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The rows of shot that hold ink, as runs from top to bottom: the lines of a text. An
// accent a few rows above its letter belongs to the letter's line.
QList<QPair<int, int>> inkRows(const QImage &shot)
{
    QList<QPair<int, int>> runs;
    for (int y = 0; y < shot.height(); ++y) {
        bool inked = false;
        for (int x = 0; x < shot.width() && !inked; ++x)
            inked = light(shot.pixel(x, y));
        if (!inked)
            continue;
        if (!runs.isEmpty() && runs.last().second >= y - 4)
            runs.last().second = y;
        else
            runs.append({ y, y });
    }
    return runs;
}

// The space that widget's text (its ink) leaves to each of its edges, as margins;
// a widget without ink gives -1 at every side.
QMargins clearance(QWidget *widget, bool (*isInk)(QRgb))
{
    const QImage shot = widget->grab().toImage();
    const QRect ink = inkOf(shot, isInk);
    if (ink.isEmpty())
        return QMargins(-1, -1, -1, -1);
    return QMargins(ink.left(), ink.top(), shot.width() - 1 - ink.right(), shot.height() - 1 - ink.bottom());
}

QString describe(const QString &what, const QMargins &m)
{
    return QStringLiteral("%1: %2 px left, %3 above, %4 right, %5 below")
        .arg(what).arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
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

    // A handset's screen, portrait and landscape.
    static void addScreens()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("portrait") << QSize(480, 854);
        QTest::newRow("landscape") << QSize(854, 480);
    }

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

    // With no document the start screen shows the title and the tips whole, centred
    // across the image view, and after each turn exactly as a window started at the new
    // size shows them; also once an open failed in the turned window.
    void startScreenFollowsTheTurn_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("failedOpen");
        QTest::newRow("portrait") << QSize(480, 854) << false;
        QTest::newRow("landscape") << QSize(854, 480) << false;
        QTest::newRow("portrait, failed open") << QSize(480, 854) << true;
        QTest::newRow("landscape, failed open") << QSize(854, 480) << true;
    }

    void startScreenFollowsTheTurn()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, failedOpen);
        World world;
        // What a window started at a size shows.
        auto startedAt = [](const QSize &size) {
            BVRScreen::setOverrideSize(size);
            auto fresh = startWindow();
            return imageView(fresh.get())->grab().toImage();
        };
        const QImage started[] = { startedAt(screen), startedAt(screen.transposed()) };

        BVRScreen::setOverrideSize(screen);
        auto w = startWindow(failedOpen ? world.fake(QStringLiteral("walk.pdf")) : QString());
        QTRY_VERIFY(idle(w.get()));
        BVRImageContainer *view = imageView(w.get());
        const QList<QSize> sizes = { screen, screen.transposed(), screen };
        for (int i = 0; i < sizes.size(); ++i) {
            turn(w.get(), sizes.at(i));
            if (failedOpen && i == 0)
                continue; // the document is open
            if (failedOpen && i == 1) {
                auto ran = whenOpen<BVRInfoMessageBox>(w.get(), [&](BVRInfoMessageBox *box) {
                    tap(w.get(), child<QPushButton>(box, "okButton"));
                });
                w->openDocument(world.home.path() + QStringLiteral("/missing.pdf"));
                QVERIFY(*ran);
            }
            QVERIFY(view->isStartScreen());
            const QImage shot = view->grab().toImage();
            const QRect ink = inkOf(shot);
            const QString where = QStringLiteral("%1x%2: text at (%3, %4, %5x%6) in the %7x%8 view")
                .arg(sizes.at(i).width()).arg(sizes.at(i).height())
                .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                .arg(view->width()).arg(view->height());
            QVERIFY2(!ink.isEmpty() && view->rect().adjusted(1, 1, -1, -1).contains(ink),
                     qPrintable(where + QStringLiteral(" is cut by its edge")));
            QVERIFY2(qAbs(ink.left() - (view->width() - 1 - ink.right())) <= 8,
                     qPrintable(where + QStringLiteral(" is not centred")));
            QVERIFY2(shot == started[sizes.at(i) == screen ? 0 : 1],
                     qPrintable(where + QStringLiteral(" differs from a window started at this size")));
        }
    }

    // The splash picture fills the screen whichever way it is turned, and the loading
    // text stands whole on it, centred.
    void splashFillsTheScreen_data() { addScreens(); }
    void splashFillsTheScreen()
    {
        QFETCH(QSize, screen);
        BVRScreen::setOverrideSize(screen);
        const std::unique_ptr<QSplashScreen> splash = bvrShowSplash();
        showOnScreen(splash.get());
        QCOMPARE(splash->size(), screen);
        const QImage shot = splash->grab().toImage();
        QCOMPARE(shot.size(), screen);

        // The picture is dark but for its logo: no column of the screen is left in
        // the light colour of an empty window.
        for (int x = 0; x < shot.width(); ++x) {
            int lightPixels = 0;
            for (int y = 0; y < shot.height(); ++y)
                lightPixels += qGray(shot.pixel(x, y)) > 150;
            QVERIFY2(lightPixels < shot.height() / 2,
                     qPrintable(QStringLiteral("column %1 is light in %2 of %3 pixels").arg(x).arg(lightPixels).arg(shot.height())));
        }
        // The logo and its title stand in the middle.
        const QRect logo = inkOf(shot, [](QRgb pixel) { return qGray(pixel) > 200 && qAbs(qRed(pixel) - qBlue(pixel)) < 30; });
        QVERIFY(!logo.isEmpty());
        QVERIFY2(qAbs(logo.left() - (screen.width() - 1 - logo.right())) <= 4,
                 qPrintable(QStringLiteral("logo at x %1 to %2").arg(logo.left()).arg(logo.right())));

        // The loading text: centred, whole, with the picture's dark ground all round.
        const QRect message = inkOf(shot, [](QRgb pixel) { return qRed(pixel) > 150 && qRed(pixel) - qBlue(pixel) > 80; });
        const QString where = QStringLiteral("loading text at (%1, %2, %3x%4)")
            .arg(message.x()).arg(message.y()).arg(message.width()).arg(message.height());
        QVERIFY2(!message.isEmpty() && qAbs(message.left() - (screen.width() - 1 - message.right())) <= 4
                     && qAbs(message.center().y() - screen.height() / 2) <= 8,
                 qPrintable(where + QStringLiteral(" is not centred")));
        // (the ring outside the letters' soft edges)
        const QRect edges = message.adjusted(-3, -3, 3, 3);
        const QRect ground = message.adjusted(-10, -10, 10, 10);
        for (int y = ground.top(); y <= ground.bottom(); ++y) {
            for (int x = ground.left(); x <= ground.right(); ++x) {
                if (edges.contains(x, y))
                    continue;
                QVERIFY2(qGray(shot.pixel(x, y)) < 80,
                         qPrintable(where + QStringLiteral(" has a light ground at (%1, %2)").arg(x).arg(y)));
            }
        }
    }

    // The tips of the start screen keep a margin to both edges of the screen, and the
    // same gap lies between each two of them, in each orientation.
    void startScreenTipsAreSpaced_data() { addScreens(); }
    void startScreenTipsAreSpaced()
    {
        QFETCH(QSize, screen);
        World world;
        BVRScreen::setOverrideSize(screen);
        auto w = startWindow();
        BVRImageContainer *view = imageView(w.get());
        QVERIFY(view->isStartScreen());
        const QImage shot = view->grab().toImage();
        const QRect ink = inkOf(shot);
        const QString where = QStringLiteral("%1x%2: text from x %3 to %4")
            .arg(screen.width()).arg(screen.height()).arg(ink.left()).arg(ink.right());
        const int margin = screen.width() / 20;
        QVERIFY2(ink.left() >= margin && shot.width() - 1 - ink.right() >= margin,
                 qPrintable(where + QStringLiteral(": less than %1 px to an edge").arg(margin)));

        // The lines of text, top to bottom: the title's, then the tips'. The gaps
        // between two tips stand out from those between two lines of one tip.
        const QList<QPair<int, int>> lines = inkRows(shot);
        QStringList runs;
        QList<int> gaps;
        for (int i = 0; i < lines.size(); ++i) {
            runs << QStringLiteral("%1-%2").arg(lines.at(i).first).arg(lines.at(i).second);
            if (i > 1)
                gaps << lines.at(i).first - lines.at(i - 1).second - 1;
        }
        QVERIFY2(!gaps.isEmpty(), qPrintable(runs.join(QLatin1Char(' '))));
        const int lineGap = *std::min_element(gaps.begin(), gaps.end());
        QList<int> tipGaps;
        for (int gap : qAsConst(gaps)) {
            if (gap > lineGap + 6)
                tipGaps << gap;
        }
        const QString lineRuns = QStringLiteral(": lines at rows ") + runs.join(QLatin1Char(' '));
        QVERIFY2(tipGaps.size() == 3, qPrintable(QStringLiteral("not four tips apart") + lineRuns));
        const auto [least, most] = std::minmax_element(tipGaps.begin(), tipGaps.end());
        QVERIFY2(*most - *least <= 8,
                 qPrintable(QStringLiteral("gaps of %1 to %2 px between the tips").arg(*least).arg(*most) + lineRuns));
    }

    // The longest entry of the document menu keeps as much room to the menu's right
    // edge as every entry has on its left.
    void documentMenuKeepsMargins_data() { addScreens(); }
    void documentMenuKeepsMargins()
    {
        QFETCH(QSize, screen);
        World world;
        BVRScreen::setOverrideSize(screen);
        auto w = startWindow(world.fake(QStringLiteral("menu.pdf")));
        QTRY_VERIFY(idle(w.get()));
        auto *menu = child<QWidget>(w.get(), "documentMenu");
        tap(w.get(), child<QWidget>(w.get(), "documentButton"));
        QTRY_COMPARE(menu->pos(), QPoint(0, 48));
        const QList<QPushButton *> entries = menu->findChildren<QPushButton *>();
        QCOMPARE(entries.size(), 4);
        for (QPushButton *entry : entries) {
            const QMargins room = clearance(entry, light);
            const QString what = describe(entry->text(), room);
            QVERIFY2(room.left() >= 24, qPrintable(what));
            QVERIFY2(room.right() >= room.left() - 4 || room.right() >= 30, qPrintable(what));
        }
    }

    // Preferences: the Close caption keeps clear of its button's borders, each row's
    // text (one line or two) of the lines that part the rows, and the switches stand
    // as far in from the screen's right edge as the texts from its left.
    void preferencesKeepMargins_data() { addScreens(); }
    void preferencesKeepMargins()
    {
        QFETCH(QSize, screen);
        World world;
        BVRScreen::setOverrideSize(screen);
        auto w = startWindow();
        auto *frame = child<BVRToolFrame>(w.get(), "toolFrame");
        tap(w.get(), child<QWidget>(w.get(), "advancedButton"));
        QTRY_COMPARE(frame->pos(), QPoint(0, w->height() - 48 - frame->height()));
        tap(w.get(), child<QWidget>(frame, "prefsButton"));
        auto *preferences = w->findChild<BVRPreferences *>();
        QVERIFY(preferences && preferences->isVisible());

        auto *close = child<QPushButton>(preferences, "closeButton");
        const QMargins closeRoom = clearance(close, [](QRgb pixel) { return qGray(pixel) > 200; });
        QVERIFY2(closeRoom.left() >= 6 && closeRoom.right() >= 6 && closeRoom.top() >= 6 && closeRoom.bottom() >= 6,
                 qPrintable(describe(close->text(), closeRoom)));

        for (const char *name : { "saveLastLabel", "fullscreenLabel", "textModeLabel", "invertedColorsLabel",
                                  "textFont", "textEncoding" }) {
            auto *label = child<QLabel>(preferences, name);
            const QMargins room = clearance(label, dark);
            const QString what = describe(QLatin1String(name) + QStringLiteral(" \"") + label->text()
                                              + QStringLiteral("\" in a row of ")
                                              + QString::number(label->height()),
                                          room);
            // The row's line is the label's last row of pixels.
            QVERIFY2(room.top() >= 4 && room.bottom() >= 5, qPrintable(what));
        }

        for (const char *name : { "saveLastButton", "fullscreenButton", "textModeButton", "invertedColorsButton" }) {
            auto *toggle = child<QPushButton>(preferences, name);
            QImage shot = toggle->grab().toImage();
            // Without the row's line along its bottom: the switch's image alone.
            shot = shot.copy(0, 0, shot.width(), shot.height() - 1);
            const QRect image = inkOf(shot, [](QRgb pixel) { return qGray(pixel) < 230; });
            QVERIFY2(!image.isEmpty(), name);
            const int right = toggle->mapTo(w.get(), image.topRight()).x();
            QVERIFY2(w->width() - 1 - right >= 10,
                     qPrintable(QStringLiteral("%1 %2 px from the screen's edge").arg(QLatin1String(name)).arg(w->width() - 1 - right)));
        }
    }

    // Opened in one orientation, then turned twice while open.
    void panelsFitTheScreen_data() { addScreens(); }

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
