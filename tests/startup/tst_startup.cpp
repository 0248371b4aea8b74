/*
 * Tests startup helpers: picking the document path from the command line, a proxy style that draws
 * no focus frame and turns off single-click activation, and setting xcb OpenGL integration to none
 * unless the environment already names one. main first runs a throwaway QApplication over a
 * made-up command line to check that Qt's own options are removed before the file is chosen. It
 * then destroys that application and runs the test slots under a second QApplication built from
 * the real arguments.
 */
#include "BVRProxyStyle.h"
#include "BVRStartup.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QtTest>

// Runs its own QApplication so the command line goes through Qt's option parsing.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void startupFileFromArguments_data();
    void startupFileFromArguments();
    void focusRectIsNeverDrawn();
    void openGLIntegrationOffUnlessChosen_data();
    void openGLIntegrationOffUnlessChosen();
};

void TestStartup::startupFileFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    const QString cwd = QDir::currentPath();
    QTest::newRow("none") << QStringList{ "bvrviewer" } << QString();
    QTest::newRow("absolute") << QStringList{ "bvrviewer", "/docs/a.pdf" } << "/docs/a.pdf";
    QTest::newRow("relative made absolute") << QStringList{ "bvrviewer", "b.djvu" } << cwd + "/b.djvu";
    QTest::newRow("only the first") << QStringList{ "bvrviewer", "/x.pdf", "/y.pdf" } << "/x.pdf";
    QTest::newRow("non-ascii") << QStringList{ "bvrviewer", QString::fromUtf8("/книги/файл.txt") }
                               << QString::fromUtf8("/книги/файл.txt");
}

void TestStartup::startupFileFromArguments()
{
    QFETCH(QStringList, arguments);
    // Only the first argument after the program name counts, and a relative one is joined to the
    // current directory, as the rows show.
    QTEST(bvrStartupFileFromArguments(arguments), "expected");
}

void TestStartup::focusRectIsNeverDrawn()
{
    BVRProxyStyle style;
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionFocusRect option;
    option.rect = QRect(2, 2, 36, 36);
    option.backgroundColor = Qt::white;
    option.palette.setColor(QPalette::WindowText, Qt::black);
    // Every pixel is checked afterwards, so a single stroke of the focus frame fails the test.
    style.drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, nullptr);
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixel(x, y), QColor(Qt::white).rgb());
    QCOMPARE(style.styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick), 0);
}

void TestStartup::openGLIntegrationOffUnlessChosen_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("unset") << QByteArray() << QByteArray("none");
    QTest::newRow("user's choice kept") << QByteArray("xcb_egl") << QByteArray("xcb_egl");
}

void TestStartup::openGLIntegrationOffUnlessChosen()
{
    QFETCH(QByteArray, before);
    // Saved and restored before the comparison, since QTEST returns on a mismatch and later rows
    // would otherwise see the changed variable; a null array stands for an unset variable, unlike
    // an empty one.
    const QByteArray saved = qgetenv("QT_XCB_GL_INTEGRATION");
    if (before.isNull())
        qunsetenv("QT_XCB_GL_INTEGRATION");
    else
        qputenv("QT_XCB_GL_INTEGRATION", before);
    bvrSkipUnusedOpenGL();
    const QByteArray value = qgetenv("QT_XCB_GL_INTEGRATION");
    if (saved.isNull())
        qunsetenv("QT_XCB_GL_INTEGRATION");
    else
        qputenv("QT_XCB_GL_INTEGRATION", saved);
    QTEST(value, "after");
}

int main(int argc, char **argv)
{
    // Qt takes its own options out of the command line; what is left names the file.
    char arg0[] = "bvrviewer";
    char arg1[] = "-style";
    char arg2[] = "fusion";
    char arg3[] = "/docs/book.pdf";
    char *fakeArgv[] = { arg0, arg1, arg2, arg3, nullptr };
    int fakeArgc = 4;
    {
        // The inner scope ends this QApplication before the test's own is built, since only one
        // may exist at a time.
        QApplication app(fakeArgc, fakeArgv);
        if (bvrStartupFileFromArguments(QCoreApplication::arguments()) != QLatin1String("/docs/book.pdf")) {
            fprintf(stderr, "Qt options were not taken out of the command line\n");
            return 1;
        }
    }
    QApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
