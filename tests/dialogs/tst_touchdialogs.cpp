/*
 * Drives the touch dialogs, the switch button and the list selector through Qt Test against one
 * shared top-level window of 480 by 854 that carries a dark label style sheet. initTestCase
 * creates that window and routes Qt's messages through recordStyleWarnings, which keeps the style
 * sheet parse problems. init empties that list and cleanup fails any case that filled it, so every
 * dialog a case shows also has its sheets checked. Modal selectors are driven from callbacks
 * handed to whenOpen, and each case checks after exec() or the opening click that its callback
 * ran. The preferences case writes and reads a settings file through SettingsTestHome.
 */
#include "BVRAboutDialog.h"
#include "BVRLanguage.h"
#include "BVRListModel.h"
#include "BVRListSelector.h"
#include "BVRNewsDialog.h"
#include "BVRPreferences.h"
#include "BVRSettings.h"
#include "BVRToggleButton.h"
#include "BVRTreeView.h"
#include "SettingsTestHome.h"
#include "ShellTestHelpers.h"
#include "ViewTestUtil.h"

#include <QAbstractItemModelTester>
#include <QButtonGroup>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QtTest>

using namespace ViewTest;

namespace {

// Text of the current language for an id. Captions are compared against it rather than against
// fixed strings, so the cases hold in every language.
const BVRLanguageData &texts()
{
    return *BVRLanguage::getInstance()->getLanguageData();
}

// Every style sheet problem Qt reports while a test runs.
QStringList styleWarnings;
// Set once in initTestCase and put back in cleanupTestCase; recordStyleWarnings passes every
// message on to it.
QtMessageHandler previousHandler = nullptr;

// Keeps only messages from Qt's style sheet parser, matched by the two phrases below, and still
// forwards each message, so the test output is unchanged.
void recordStyleWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("Could not parse")) || message.contains(QLatin1String("QCssParser")))
        styleWarnings << message;
    previousHandler(type, context, message);
}

// Renders an icon into a 96 by 32 pixmap in one fixed pixel format, so two icons can be compared
// pixel for pixel with QImage equality.
QImage pictureOf(const QIcon &icon)
{
    return icon.pixmap(QSize(96, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Content the way the dialogs make it: it takes the height the title row leaves.
QWidget *expandingWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    // Expanding in both directions, so the dialog's vertical layout hands it all the height below
    // the title row, which contentIsReplacedNotDeleted measures.
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return widget;
}

// BVRTouchDialog with its constructors and nothing added, for the cases that need only the title
// row, the close button and the content slot.
class PlainTouchDialog : public BVRTouchDialog
{
public:
    using BVRTouchDialog::BVRTouchDialog;
};

} // namespace

// The touch dialogs, the switch and the list selector over a stand-in for the main
// window, which carries the window's dark label rule as the real one does.
class TestTouchDialogs : public QObject
{
    Q_OBJECT

private:
    // Parent of every dialog, shown at 480 by 854. Cases that resize it put it back to that size,
    // because later cases measure against it.
    QWidget *window = nullptr;

    // Taps a row of the open selector the way a finger does.
    static void tapRow(BVRListSelector *selector, int row)
    {
        auto *tree = child<BVRTreeView>(selector, "treeView");
        // Scrolls first, so the row's rectangle lies inside the viewport and its centre can be
        // pressed even for a row far down the list.
        tree->scrollTo(tree->model()->index(row, 0));
        const QPoint p = tree->visualRect(tree->model()->index(row, 0)).center();
        // A press and a release at the same point with no move between them make a tap;
        // listSelectorChoice checks that a press followed by moves does not choose a row.
        press(tree->viewport(), p);
        release(tree->viewport(), p);
    }

private slots:
    void initTestCase()
    {
        // qInstallMessageHandler returns the handler it replaces, and recordStyleWarnings needs
        // that handler to pass messages on.
        previousHandler = qInstallMessageHandler(recordStyleWarnings);
        window = new QWidget;
        // White 22-pixel labels on black. The dialogs are children of this window, so newsRows and
        // closeButtonLook check pixels to see what the dialogs' own sheets show instead.
        window->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 22px; background-color: black; }"));
        window->resize(480, 854);
        window->show();
        // Waits until the window is on screen, so the geometry and the grabs taken in the cases
        // come from a painted window.
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanupTestCase()
    {
        delete window;
        qInstallMessageHandler(previousHandler);
    }

    // Cleared before each case, so a warning is blamed on the case that caused it.
    void init() { styleWarnings.clear(); }

    // Style sheets are parsed when a widget is polished, so every case that shows a
    // dialog checks its sheets here.
    void cleanup() { QVERIFY2(styleWarnings.isEmpty(), qPrintable(styleWarnings.join(QLatin1Char('\n')))); }

    void closeButtonStaysAtTheRightEnd_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expected");
        // Expected top-left corner for a 100-pixel button: x is the window width less 125, which
        // is the button plus a quarter of its width left free. 480 gives 355, 854 gives 729 and
        // 200 gives 75.
        QTest::newRow("portrait") << QSize(480, 854) << QPoint(355, 8);
        QTest::newRow("landscape") << QSize(854, 480) << QPoint(729, 8);
        QTest::newRow("narrow") << QSize(200, 300) << QPoint(75, 8);
    }

    void closeButtonStaysAtTheRightEnd()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);
        PlainTouchDialog dialog(window);
        dialog.setContentWidget(expandingWidget(&dialog));
        auto *close = child<QPushButton>(&dialog, "closeButton");
        QCOMPARE(close->text(), texts()[BVRTextId::Close]);
        // 100 wide, or wider where the language's caption needs it (Russian); a quarter
        // of the width stays free at the right whatever the width.
        const int width = close->width();
        QVERIFY(width >= 100);
        // A wider caption widens the button, and shift moves the expected x left by as much as the
        // button plus its quarter exceeds 125. With a width of 120, shift is 150 - 125 = 25, and
        // the portrait x becomes 355 - 25 = 330.
        const int shift = 5 * width / 4 - 125;
        expected.rx() -= shift;
        QCOMPARE(close->geometry(), QRect(205 - shift, 8, width, 48)); // placed for the form's size
        // Shown, the dialog covers the window at the window's size.
        const QSize windowSize = window->size();
        // The window is resized before show() and again after it. The dialog must take the
        // window's size when it is shown and then follow each later resize, rather than keep the
        // size it had.
        window->resize(size);
        dialog.show();
        window->resize(windowSize);
        QCOMPARE(dialog.size(), windowSize);
        window->resize(size);
        QCOMPARE(dialog.size(), size);
        QCOMPARE(close->geometry(), QRect(expected, QSize(width, 48)));
        window->resize(windowSize);
        // The title row stays 64 pixels high; contentIsReplacedNotDeleted relies on the same
        // height.
        QCOMPARE(child<QLabel>(&dialog, "titleLabel")->height(), 64);

        // Exactly one closeRequested is expected for one click.
        QSignalSpy closeRequested(&dialog, &BVRTouchDialog::closeRequested);
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(closeRequested.count(), 1);
        QVERIFY(dialog.isVisible()); // only asks
    }

    void contentIsReplacedNotDeleted()
    {
        PlainTouchDialog dialog(window);
        // The layout is a vertical box whose first item is the title row, so content, once set,
        // sits at index 1.
        auto *layout = qobject_cast<QVBoxLayout *>(dialog.layout());
        QVERIFY(layout);
        // Null on an empty slot is accepted and leaves only the title row.
        dialog.setContentWidget(nullptr);
        QCOMPARE(layout->count(), 1);

        QWidget *first = expandingWidget(&dialog);
        QWidget *second = expandingWidget(&dialog);
        dialog.setContentWidget(first);
        QCOMPARE(layout->indexOf(first), 1);
        // Replacing takes the old widget out of the layout, but it stays a child of the dialog and
        // is not hidden.
        dialog.setContentWidget(second);
        QCOMPARE(layout->indexOf(first), -1);
        QCOMPARE(layout->indexOf(second), 1);
        QCOMPARE(first->parentWidget(), &dialog);
        QVERIFY(!first->isHidden());
        // Null empties the slot, and the widget taken out stays parented to the dialog.
        dialog.setContentWidget(nullptr);
        QCOMPARE(layout->count(), 1);
        QCOMPARE(second->parentWidget(), &dialog);

        // The content takes all height below the 64-pixel title row.
        dialog.setContentWidget(second);
        dialog.resize(480, 854);
        dialog.show();
        // 854 less the 64-pixel title row leaves 790 rows for the content, at the full width of
        // 480.
        QCOMPARE(second->geometry(), QRect(0, 64, 480, 790));
    }

    void switchPictureFollowsState_data()
    {
        // Each how string is a space-separated list of steps run in order; expected is the checked
        // state after the last step.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        QTest::newRow("tap") << "tap" << true;
        QTest::newRow("two taps") << "tap tap" << false;
        QTest::newRow("setChecked") << "set" << true;
        QTest::newRow("setChecked twice") << "set set" << true;
        QTest::newRow("through the base class") << "base" << true;
        QTest::newRow("toggle()") << "toggle" << true;
        // Checks the switch and then another button of the same exclusive group, which unchecks
        // the switch with no call made on the switch itself.
        QTest::newRow("exclusive group") << "group" << false;
    }

    void switchPictureFollowsState()
    {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        const QImage on = pictureOf(QIcon(QStringLiteral(":/icons/icons/toggle-on.png")));
        const QImage off = pictureOf(QIcon(QStringLiteral(":/icons/icons/toggle-off.png")));
        // The two resources must differ, or the picture comparisons below would pass whatever the
        // state.
        QVERIFY(on != off);

        BVRToggleButton button(window);
        // A foreign button sheet with its own font size and no top border; the icon size and the
        // picture are checked under it.
        button.setStyleSheet(QStringLiteral("QPushButton { font-size: 13px; border-top: none; }"));
        button.show();
        QVERIFY(!button.isChecked());
        QVERIFY(button.text().isEmpty());
        QCOMPARE(button.iconSize(), QSize(76, 32));
        QCOMPARE(pictureOf(button.icon()), off);

        // Only mouse clicks emit clicked. setChecked, toggle() and the group's change must not
        // emit it, so the count equals the number of taps.
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QButtonGroup group;
        QPushButton other;
        const QStringList steps = how.split(QLatin1Char(' '));
        // The base step calls setChecked through a QAbstractButton pointer, so the picture must
        // follow the state even when no BVRToggleButton method is called.
        for (const QString &step : steps) {
            if (step == QLatin1String("tap"))
                QTest::mouseClick(&button, Qt::LeftButton);
            else if (step == QLatin1String("set"))
                button.setChecked(true);
            else if (step == QLatin1String("base"))
                static_cast<QAbstractButton *>(&button)->setChecked(true);
            else if (step == QLatin1String("toggle"))
                button.toggle();
            else if (step == QLatin1String("group")) {
                other.setCheckable(true);
                group.addButton(&button);
                group.addButton(&other);
                button.setChecked(true);
                other.setChecked(true); // the group turns the switch off
            }
        }
        QCOMPARE(button.isChecked(), expected);
        QCOMPARE(pictureOf(button.icon()), expected ? on : off);
        QCOMPARE(clicked.count(), int(steps.count(QStringLiteral("tap"))));
        // clicked carries the checked state after the click, and the first tap always turns the
        // switch on.
        if (!clicked.isEmpty())
            QCOMPARE(clicked.first().first().toBool(), true);

        // New pictures show at once, for the current state.
        QPixmap red(96, 32), blue(96, 32);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        // setIcons takes the on picture first and the off picture second, and must show the new
        // picture at once: red when the switch is on, blue when it is off.
        button.setIcons(red, blue);
        QCOMPARE(pictureOf(button.icon()), pictureOf(QIcon(expected ? red : blue)));
    }

    void listModelIsFlat()
    {
        BVRListModel model;
        // The tester checks the model's answers for consistency after every change and fails the
        // case through Qt Test on any breach.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStringList({QStringLiteral("UTF-8"), QStringLiteral("KOI8-R"), QStringLiteral("CP1251")});
        QCOMPARE(model.rowCount(), 3);
        const QModelIndex first = model.index(0, 0);
        // Rows have no children, and column 1, row 3 and any child index are invalid: the model is
        // a flat list even though a tree view shows it.
        QCOMPARE(model.rowCount(first), 0);
        QVERIFY(!model.hasChildren(first));
        QVERIFY(!model.index(0, 1).isValid());
        QVERIFY(!model.index(3, 0).isValid());
        QVERIFY(!model.index(0, 0, first).isValid());
        QCOMPARE(model.data(first).toString(), QStringLiteral("UTF-8"));
        // Only the display role holds data. There is no decoration and no header text, and the
        // invalid root index has no flags.
        QVERIFY(!model.data(first, Qt::DecorationRole).isValid());
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString());
        QCOMPARE(model.flags(first), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);

        // A new list of another length: no index of the old list stays valid.
        QPersistentModelIndex last(model.index(2, 0));
        model.setStringList({QStringLiteral("ISO 8859-1")});
        QVERIFY(!last.isValid());
        QCOMPARE(model.rowCount(), 1);
        // An empty list gives zero rows.
        model.setStringList({});
        QCOMPARE(model.rowCount(), 0);
    }

    void rightArrowStaysInTheList()
    {
        BVRListSelector selector(window);
        selector.setStringList({QStringLiteral("a"), QStringLiteral("b")});
        selector.resize(window->size());
        selector.show();
        auto *tree = child<BVRTreeView>(&selector, "treeView");
        // Right in a tree view can move into children. On this flat list it must leave the current
        // row and the focus where they are, or Down would not land on row 1.
        tree->setCurrentIndex(tree->model()->index(0, 0));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Right);
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentIndex(), tree->model()->index(1, 0));
    }

    void listSelectorChoice_data()
    {
        QTest::addColumn<int>("row"); // -1: Cancel
        QTest::addColumn<bool>("scrollFirst");
        QTest::newRow("first row") << 0 << false;
        // 46 is the index of the last supported encoding, the same row that preferencesStoreAllSix
        // picks as the last encoding.
        QTest::newRow("last row") << 46 << false;
        QTest::newRow("cancel") << -1 << false;
        QTest::newRow("cancel after a drag") << -1 << true;
        QTest::newRow("a row after a drag") << 20 << true;
    }

    void listSelectorChoice()
    {
        QFETCH(int, row);
        QFETCH(bool, scrollFirst);
        auto *selector = new BVRListSelector(window);
        // Before any resize the selector has its form's size, 469 by 495; it is then sized to the
        // window.
        QCOMPARE(selector->size(), QSize(469, 495));
        selector->setStringList(BVRSettings::getSupportedEncodings());
        selector->resize(window->size());
        selector->setPrompt(texts()[BVRTextId::SelectEncoding]);
        QCOMPARE(child<QPushButton>(selector, "cancelButton")->text(), texts()[BVRTextId::Cancel]);
        QCOMPARE(child<QLabel>(selector, "promptLabel")->text(), texts()[BVRTextId::SelectEncoding]);

        bool stillOpenAfterDrag = true;
        // The callback runs while exec() below blocks, and done is checked once exec() returns.
        auto done = whenOpen<BVRListSelector>(window, [&](BVRListSelector *shown) {
            auto *tree = child<BVRTreeView>(shown, "treeView");
            if (scrollFirst) {
                // A press on row 3 dragged 200 pixels up in two moves scrolls the list. Released
                // away from the press point, it must neither choose a row nor close the selector.
                const QPoint p = tree->visualRect(tree->model()->index(3, 0)).center();
                press(tree->viewport(), p);
                move(tree->viewport(), p - QPoint(0, 30));
                move(tree->viewport(), p - QPoint(0, 200));
                release(tree->viewport(), p - QPoint(0, 200));
                // Lets the events posted during the drag run, so any closing they caused would
                // already show in isVisible.
                flushPosted();
                stillOpenAfterDrag = shown->isVisible();
            }
            if (row < 0)
                QTest::mouseClick(child<QPushButton>(shown, "cancelButton"), Qt::LeftButton);
            else
                tapRow(shown, row);
        });
        selector->exec();
        QVERIFY(*done);
        QVERIFY(stillOpenAfterDrag);
        QVERIFY(!selector->isVisible());
        // The chosen row, or -1 after Cancel, including a Cancel that follows a drag.
        QCOMPARE(selector->getSelectedIndex(), row);
        delete selector;
    }

    void listSelectorTurnsWithTheWindow()
    {
        BVRListSelector selector(window);
        selector.setStringList({QStringLiteral("a")});
        selector.resize(window->size());
        QSize sizeAfterTurn;
        auto done = whenOpen<BVRListSelector>(window, [&](BVRListSelector *shown) {
            // Turns the window to landscape while the selector is open; the selector must take the
            // new size at once.
            window->resize(854, 480);
            sizeAfterTurn = shown->size();
            QTest::mouseClick(child<QPushButton>(shown, "cancelButton"), Qt::LeftButton);
        });
        selector.exec();
        // Back to portrait for the later cases. The selector is hidden by now, so this turn is not
        // followed.
        window->resize(480, 854);
        QVERIFY(*done);
        QCOMPARE(sizeAfterTurn, QSize(854, 480));
        QCOMPARE(selector.size(), QSize(854, 480)); // hidden again: the turn back is not followed
    }

    // Wide side insets on a landscape screen; on a portrait one narrow enough that a
    // font family reads whole. They follow the window as it turns.
    void listInsetsFollowTheScreen()
    {
        const QStringList families = {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Condensed"),
                                      QStringLiteral("DejaVu Sans Mono")};
        const QList<QSize> sizes = {QSize(480, 854), QSize(854, 480), QSize(480, 854)};
        BVRListSelector selector(window);
        selector.setStringList(families);
        selector.resize(window->size());
        QList<int> insets;
        QStringList cut;
        auto done = whenOpen<BVRListSelector>(window, [&](BVRListSelector *shown) {
            auto *tree = child<BVRTreeView>(shown, "treeView");
            for (const QSize &size : sizes) {
                window->resize(size);
                QCoreApplication::processEvents(); // the view places its viewport when the loop turns
                // The viewport's x is the side inset. It is expected to be 12 in portrait, 150 in
                // landscape and 12 again after turning back.
                insets << tree->viewport()->x();
                for (int row = 0; row < families.size(); ++row) {
                    const int room = tree->visualRect(tree->model()->index(row, 0)).width();
                    // A row counts as cut when the family name in the view's font, plus 8 pixels
                    // of slack, is wider than the row's rectangle.
                    if (tree->fontMetrics().horizontalAdvance(families.at(row)) + 8 > room)
                        cut << QStringLiteral("%1 in %2 px at %3x%4").arg(families.at(row)).arg(room)
                                   .arg(size.width()).arg(size.height());
                }
            }
            QTest::mouseClick(child<QPushButton>(shown, "cancelButton"), Qt::LeftButton);
        });
        selector.exec();
        window->resize(480, 854);
        QVERIFY(*done);
        QCOMPARE(insets, (QList<int>{12, 150, 12}));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    void aboutRows()
    {
        BVRAboutDialog dialog(window);
        dialog.resize(window->size());
        dialog.show();
        const BVRLanguageData &t = texts();
        // Text of a label found by its object name; each row of the dialog is looked up this way.
        auto row = [&](const char *name) { return child<QLabel>(&dialog, name)->text(); };
        QCOMPARE(child<QLabel>(&dialog, "titleLabel")->text(), t[BVRTextId::About]);
        QCOMPARE(row("versionLabel"), QStringLiteral("BVR Reader 2.1.2"));
        QCOMPARE(row("publisherLabel"), t[BVRTextId::PublisherLabel] + ' ' + t[BVRTextId::PublisherName]);
        QCOMPARE(row("developerLabel"),
                 QString(t[BVRTextId::DeveloperLabel] + ' ' + t[BVRTextId::DeveloperName]).replace('\n', ' '));
        QVERIFY(!row("developerLabel").contains('\n'));
        // The contacts text holds angle brackets. It is set as plain text, so they are shown
        // rather than read as markup.
        QVERIFY(row("contactsLabel").startsWith(t[BVRTextId::ContactsLabel] + QStringLiteral(" <")));
        QVERIFY(row("contactsLabel").endsWith('>'));
        QVERIFY(row("iconsCreditLabel").startsWith(t[BVRTextId::UsedIconsLabel] + ' '));
        QCOMPARE(row("feedbackLabel"), t[BVRTextId::FeedbackRequest]);
        QCOMPARE(row("facebookLabel"), t[BVRTextId::FindOnFacebook]);
        QVERIFY(!row("label_4").isEmpty());
        // This label holds only the picture and no text.
        QVERIFY(row("label").isEmpty());
        QVERIFY(!child<QLabel>(&dialog, "label")->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(child<QLabel>(&dialog, "contactsLabel")->textFormat(), Qt::PlainText);
        // In English the caption is compared exactly; in any other language it must differ from
        // the English one.
        if (BVRLanguage::getInstance()->getBlockIndex() == BVRLanguage::English) {
            QCOMPARE(row("facebookLabel"), QStringLiteral("Find on Facebook!"));
            QVERIFY(row("contactsLabel").startsWith(QStringLiteral("Contacts: <")));
        } else {
            QVERIFY(row("facebookLabel") != QStringLiteral("Find on Facebook!"));
        }
        // The rows stay at the top; in a short window the column scrolls by dragging.
        QCOMPARE(child<QLabel>(&dialog, "versionLabel")->y(), 0);
        // 854 by 200 is too short for the rows, so the scroll range must grow above zero while the
        // bar itself stays hidden.
        dialog.resize(854, 200);
        auto *area = child<QScrollArea>(&dialog, "scrollArea");
        // QTRY_VERIFY lets the event loop run, because the range is set only when the layout is
        // redone after the resize.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void newsRows()
    {
        BVRNewsDialog dialog(window);
        dialog.resize(window->size());
        dialog.show();
        const BVRLanguageData &t = texts();
        auto *welcome = child<QLabel>(&dialog, "welcomeLabel");
        QCOMPARE(child<QLabel>(&dialog, "titleLabel")->text(), t[BVRTextId::WhatsNewTitle]);
        QCOMPARE(welcome->text(), t[BVRTextId::WelcomeTo] + QStringLiteral(" BVR Reader 2.1.2!"));
        QCOMPARE(child<QLabel>(&dialog, "newsTitleLabel")->text(), t[BVRTextId::NewInThisVersion]);
        QCOMPARE(child<QLabel>(&dialog, "newsLabel1")->text(), t[BVRTextId::NewsItem1]);
        QCOMPARE(child<QLabel>(&dialog, "newsLabel2")->text(), t[BVRTextId::NewsItem2]);

        // Red text with the light grey line under it, not black or red.
        const QImage image = welcome->grab().toImage();
        // The bottom row of the welcome label is the underline, 180 on each channel.
        QCOMPARE(QColor(image.pixel(2, image.height() - 1)), QColor(180, 180, 180));
        // Mid-height at x 2 lies left of the text and must be white, so the window's black label
        // background does not reach this label.
        QCOMPARE(QColor(image.pixel(2, image.height() / 2)), QColor(Qt::white));
        auto *news = child<QLabel>(&dialog, "newsLabel1");
        const QImage newsImage = news->grab().toImage();
        QCOMPARE(QColor(newsImage.pixel(2, newsImage.height() - 1)), QColor(180, 180, 180));
    }

    void closeButtonLook()
    {
        PlainTouchDialog dialog(window);
        dialog.setContentWidget(expandingWidget(&dialog));
        dialog.resize(window->size());
        dialog.show();
        auto *close = child<QPushButton>(&dialog, "closeButton");
        const QImage image = close->grab().toImage();
        // The top edge is expected at 150 grey, the bottom edge at 80, and the left edge at row 20
        // black.
        QCOMPARE(QColor(image.pixel(50, 0)), QColor(150, 150, 150));
        QCOMPARE(QColor(image.pixel(50, image.height() - 1)), QColor(80, 80, 80));
        QCOMPARE(QColor(image.pixel(0, 20)), QColor(Qt::black));
    }

    void preferencesStoreAllSix_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QVariantList>("expected"); // the six values in the file after Close
        const QString sans = QStringLiteral("Sans Serif");
        // The six values follow the order of keys below. With nothing changed, the font and the
        // encoding stored are the corrected Sans Serif and UTF-8, not what the file held.
        QTest::newRow("nothing changed") << QString() << QVariantList{true, false, true, false, sans, "UTF-8"};
        QTest::newRow("switches tapped")
            << "tap saveLastButton, tap fullscreenButton, tap textModeButton, tap invertedColorsButton"
            << QVariantList{false, true, false, true, sans, "UTF-8"};
        // Each tap flips the setting of the named switch, so two taps on the same switch leave it
        // as it was.
        QTest::newRow("tapped twice") << "tap fullscreenButton, tap fullscreenButton"
                                      << QVariantList{true, false, true, false, sans, "UTF-8"};
        // Encoding and font steps open a selector from the dialog and tap the given row, with -1
        // meaning Cancel.
        QTest::newRow("encoding chosen") << "encoding 1" << QVariantList{true, false, true, false, sans, "ISO-8859-1"};
        QTest::newRow("last encoding") << "encoding 46" << QVariantList{true, false, true, false, sans, "last encoding"};
        QTest::newRow("encoding cancelled") << "encoding -1" << QVariantList{true, false, true, false, sans, "UTF-8"};
        QTest::newRow("font cancelled") << "font -1" << QVariantList{true, false, true, false, sans, "UTF-8"};
        QTest::newRow("font chosen") << "font 0" << QVariantList{true, false, true, false, "first family", "UTF-8"};
    }

    void preferencesStoreAllSix()
    {
        QFETCH(QString, change);
        QFETCH(QVariantList, expected);
        SettingsTestHome home;
        // Uncorrected values in the file: they are stored back corrected.
        home.write({{"Global/load-last-doc", true}, {"Global/fullscreen-mode", false}, {"Global/word-wrap", true},
                    {"Global/inverted-colors", false}, {"Global/font-family", "No Such Family 42"},
                    {"Global/text-encoding", "EBCDIC-XYZ"}, {"Global/text-mode-noted", true}});
        // Keys under Global, in the order of expected. text-mode-noted is written to the file but
        // is only checked to keep its value.
        const QStringList keys = {"load-last-doc", "fullscreen-mode", "word-wrap",
                                  "inverted-colors", "font-family", "text-encoding"};
        // The first family of the font database; the "font 0" row taps the selector's first row.
        const QString firstFamily = QFontDatabase().families().value(0);
        if (expected[4] == QVariant(QStringLiteral("first family")))
            expected[4] = firstFamily;
        // Row 1 of the encoding selector must be ISO-8859-1 for the "encoding 1" row to hold.
        QCOMPARE(BVRSettings::getSupportedEncodings().value(1), QStringLiteral("ISO-8859-1"));
        if (expected[5] == QVariant(QStringLiteral("last encoding")))
            expected[5] = BVRSettings::getSupportedEncodings().last();

        auto *dialog = new BVRPreferences(window);
        dialog->resize(window->size());
        dialog->show();
        QCOMPARE(child<QLabel>(dialog, "titleLabel")->text(), texts()[BVRTextId::Preferences]);
        // The dialog shows the corrected values at once, not the unknown family and encoding from
        // the file.
        QCOMPARE(child<QLabel>(dialog, "textFont")->text(), QStringLiteral("Sans Serif"));
        QCOMPARE(child<QLabel>(dialog, "textEncoding")->text(), QStringLiteral("UTF-8"));
        QCOMPARE(child<QLabel>(dialog, "textModeLabel")->text(), texts()[BVRTextId::UseTextMode]);

        // Steps are separated by a comma and a space. SkipEmptyParts makes the empty change of
        // "nothing changed" run no step.
        const QStringList steps = change.split(QStringLiteral(", "), Qt::SkipEmptyParts);
        for (const QString &step : steps) {
            const QStringList words = step.split(' ');
            if (words[0] == QLatin1String("tap")) {
                // words[1] is the object name of a switch button.
                QTest::mouseClick(child<QPushButton>(dialog, qPrintable(words[1])), Qt::LeftButton);
                continue;
            }
            const int row = words[1].toInt();
            const char *button = words[0] == QLatin1String("font") ? "textFontButton" : "textEncodingButton";
            bool dialogHidden = false;
            QSize selectorSize;
            // While the selector is open, the preferences dialog must be hidden and the selector
            // must fill the window.
            auto done = whenOpen<BVRListSelector>(window, [&](BVRListSelector *shown) {
                dialogHidden = !dialog->isVisible();
                selectorSize = shown->size();
                if (row < 0)
                    QTest::mouseClick(child<QPushButton>(shown, "cancelButton"), Qt::LeftButton);
                else
                    tapRow(shown, row);
            });
            // done is checked straight after this click, so the selector must have opened, been
            // answered and closed within it.
            QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
            QVERIFY(*done);
            QVERIFY(dialogHidden);
            QCOMPARE(selectorSize, window->size());
            QVERIFY(dialog->isVisible());
            QVERIFY(window->findChildren<BVRListSelector *>().isEmpty()); // deleted after use
        }
        // Nothing is stored before Close.
        QCOMPARE(home.read("Global/font-family").toString(), QStringLiteral("No Such Family 42"));

        QVariantList storedWhenSignalled;
        // The slot reads the file while the signal is being emitted. Finding the six expected
        // values there shows they were written before the emission.
        connect(dialog, &BVRPreferences::preferencesUpdated, this, [&]() {
            for (const QString &key : keys)
                storedWhenSignalled << home.read(QStringLiteral("Global/") + key);
        });
        QTest::mouseClick(child<QPushButton>(dialog, "closeButton"), Qt::LeftButton);
        QCOMPARE(storedWhenSignalled.size(), 6); // emitted once, with all six synced
        for (int i = 0; i < 6; ++i)
            QCOMPARE(storedWhenSignalled[i].toString(), expected[i].toString());
        // A key the dialog does not show keeps its value through Close.
        QCOMPARE(home.read("Global/text-mode-noted").toBool(), true);
        delete dialog;
    }
};

QTEST_MAIN(TestTouchDialogs)
#include "tst_touchdialogs.moc"
