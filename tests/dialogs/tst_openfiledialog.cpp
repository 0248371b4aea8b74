/*
 * Tests a file-browsing dialog and its directory model against a folder tree built once under a
 * temporary directory, with HOME pointed at that tree. Data-driven cases check which rows a folder
 * lists, in what order and with which icon, and where ".." leads from files, links, vanished
 * folders and the root. Other cases open the dialog over a shared parent window, drive it by taps
 * inside its exec loop through whenOpen, then check the label text, the selection state and the
 * chosen file. initTestCase must run first; cleanupTestCase restores permissions and HOME.
 */
#include "BVRDirModel.h"
#include "BVRLanguage.h"
#include "BVROpenFileDialog.h"
#include "BVRTreeView.h"
#include "ShellTestHelpers.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

// The file browser over a folder tree made by the test: what a folder lists and in
// which order, moving between folders by taps, and what the dialog hands back.
class TestOpenFileDialog : public QObject
{
    Q_OBJECT

private:
    // Holds every folder and file the cases use; it is removed when the test object is destroyed.
    QTemporaryDir tree;
    QWidget *window = nullptr;
    // Saved in initTestCase so cleanupTestCase can put HOME back.
    QByteArray oldHome;

    QString path(const QString &relative) const
    {
        // An empty relative path means the tree root itself; "Zeta/z.pdf" becomes the root, a
        // slash, then "Zeta/z.pdf".
        return relative.isEmpty() ? tree.path() : tree.path() + QLatin1Char('/') + relative;
    }

    static QStringList filters()
    {
        // Patterns are lower case, yet "Report.PDF" and "B.TIFF" are expected in listings, so
        // matching must ignore case.
        return { QStringLiteral("*.pdf"), QStringLiteral("*.djvu"), QStringLiteral("*.tif"),
                 QStringLiteral("*.tiff"), QStringLiteral("*.txt") };
    }

    static bool sameIcon(const QVariant &decoration, const char *resource)
    {
        // QIcon has no equality test, so both icons are rendered at 24x24 and the images compared.
        const QSize size(24, 24);
        return decoration.canConvert<QIcon>()
            && decoration.value<QIcon>().pixmap(size).toImage()
            == QIcon(QLatin1String(resource)).pixmap(size).toImage();
    }

    // The rows as the user sees them: folders end in "/", ".." (no icon) stays bare.
    static QStringList rows(const QAbstractItemModel *model)
    {
        QStringList result;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const QString name = index.data().toString();
            const QVariant decoration = index.data(Qt::DecorationRole);
            // Open-folder icon marks a folder, document icon a file, no decoration the ".." row;
            // any other icon gets a visible suffix so the comparison fails with a readable diff.
            if (sameIcon(decoration, ":/icons/icons/open.png"))
                result << name + QLatin1Char('/');
            else if (sameIcon(decoration, ":/icons/icons/document.png"))
                result << name;
            else if (!decoration.isValid())
                result << name;
            else
                result << name + QStringLiteral("(unknown icon)");
        }
        return result;
    }

    static QModelIndex find(const QAbstractItemModel *model, const QString &name)
    {
        // Only the first exact match in column 0 counts; an invalid index signals that the name is
        // not listed.
        const QModelIndexList hits = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        return hits.isEmpty() ? QModelIndex() : hits.first();
    }

    // A finger tap on the named row: through the window, the tree's kinetic scroller
    // and its replayed click.
    static bool tap(BVRTreeView *view, const QString &name)
    {
        const QModelIndex index = find(view->model(), name);
        if (!index.isValid())
            return false;
        // Clicks the centre of the row's rectangle on the viewport, where the view receives mouse
        // input.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
        // Lets the work queued by the click finish before the caller reads the label or the model.
        QCoreApplication::processEvents();
        return true;
    }

    // Looked up by object name; findChild yields null when no such child exists.
    static BVRTreeView *treeOf(QWidget *dialog) { return dialog->findChild<BVRTreeView *>(QStringLiteral("treeView")); }
    static QLabel *labelOf(QWidget *dialog) { return dialog->findChild<QLabel *>(QStringLiteral("pathLabel")); }

    void mkdir(const QString &relative) { QVERIFY(QDir().mkpath(path(relative))); }
    void touch(const QString &relative)
    {
        QFile file(path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    void link(const QString &target, const QString &relative)
    {
        QVERIFY(QFile::link(target, path(relative)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tree.isValid());
        // Names chosen to test ordering by character code, hidden entries, markup shown as text,
        // an empty folder, an unreadable one and "gone", whose subfolders a later case deletes.
        for (const char *folder : { "Zeta", "alpha/deep", "(old)", "-tmp", ".hidden", "<b>x", "<img src=x.png>",
                                    "empty", "locked", "gone" })
            mkdir(QLatin1String(folder));
        for (const char *file : { "Report.PDF", "notes.TxT", "archive.pdf.gz", "book.djvu", "scan.tif", "B.TIFF",
                                  "a.pdf", "readme.md", ".secret.pdf", "Zeta/z.pdf", "alpha/deep/inner.txt" })
            touch(QLatin1String(file));
        // A link to a folder must list as a folder and be enterable.
        link(path(QStringLiteral("alpha/deep")), QStringLiteral("linkdir"));
        // Both links point at a path that does not exist; neither appears in the top listing, even
        // though one matches "*.pdf".
        link(path(QStringLiteral("nowhere")), QStringLiteral("dangling.pdf"));
        link(path(QStringLiteral("nowhere")), QStringLiteral("dangling"));
        // No permissions at all, so a normal user cannot list this folder; root still can, hence
        // the skip in listing.
        QVERIFY(QFile::setPermissions(path(QStringLiteral("locked")), QFileDevice::Permissions()));

        // The browser starts in the home folder.
        oldHome = qgetenv("HOME");
        qputenv("HOME", tree.path().toLocal8Bit());

        // A portrait-sized parent the dialogs open over; waiting for exposure gives them real
        // geometry to lay out against.
        window = new QWidget;
        window->resize(480, 854);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanupTestCase()
    {
        delete window;
        // Owner permissions must come back, or the temporary directory could not delete the locked
        // folder.
        QFile::setPermissions(path(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                  | QFileDevice::ExeOwner);
        qputenv("HOME", oldHome);
    }

    void listing_data()
    {
        // The top row also omits readme.md and archive.pdf.gz (patterns match whole names), plus
        // .hidden and .secret.pdf.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("expected");
        // Character codes: "(old)" and "-tmp" before "..", upper case before lower;
        // folders (a link to one among them), then matching files in any case.
        QTest::newRow("top") << QString()
                             << QStringList{ "(old)/",      "-tmp/",     "..",     "<b>x/",      "<img src=x.png>/",
                                             "Zeta/",       "alpha/",    "empty/", "gone/",      "linkdir/",
                                             "locked/",     "B.TIFF",    "Report.PDF", "a.pdf", "book.djvu",
                                             "notes.TxT",   "scan.tif" };
        QTest::newRow("empty folder") << "empty" << QStringList{ ".." };
        QTest::newRow("a link to a folder") << "linkdir" << QStringList{ "..", "inner.txt" };
        QTest::newRow("a file") << "Report.PDF" << QStringList{ ".." };
        QTest::newRow("unreadable folder") << "locked" << QStringList{ ".." };
    }

    // Each row builds a fresh model; the tester reports any inconsistency in rows or signals while
    // the path and filters change.
    void listing()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, expected);
        if (folder == QLatin1String("locked") && geteuid() == 0)
            QSKIP("root reads every folder");
        BVRDirModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&model, &BVRDirModel::currentPathChanged);
        model.setPath(path(folder));
        model.setNameFilters(filters());
        QCOMPARE(rows(&model), expected);
        // Path first, then filters: only setPath emits, carrying the absolute folder path.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), path(folder));
        QCOMPARE(model.getAbsolutePath(), path(folder));
        // The single column has an empty header.
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString());
    }

    // ".." always leads to an existing folder above: from a file, a link (to where the
    // user came from, not the link's target), a folder that vanished with its parent,
    // and the root (the root again).
    void upLeadsSomewhere_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("removeFirst");
        QTest::addColumn<QString>("expectedUp");
        QTest::newRow("file") << path("Report.PDF") << QString() << path(QString());
        QTest::newRow("link") << path("linkdir") << QString() << path(QString());
        QTest::newRow("vanished") << path("gone") + "/one/two" << path("gone/one") << path("gone");
        QTest::newRow("root") << QStringLiteral("/") << QString() << QStringLiteral("/");
    }

    void upLeadsSomewhere()
    {
        QFETCH(QString, start);
        QFETCH(QString, removeFirst);
        QFETCH(QString, expectedUp);
        // The result is ignored: for the file and root rows the path already exists and mkpath
        // creates nothing; for the vanished row it makes gone/one/two.
        QDir().mkpath(start);
        BVRDirModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setNameFilters(filters());
        model.setPath(start);
        // The model keeps the given path as is, even for a file or a link.
        QCOMPARE(model.getAbsolutePath(), start);
        if (!removeFirst.isEmpty()) {
            // Deletes both the current folder and its parent, leaving "gone" as the nearest
            // existing ancestor.
            QVERIFY(QDir(removeFirst).removeRecursively());
            model.setNameFilters(filters()); // lists the vanished folder again: only ".."
            QCOMPARE(rows(&model), QStringList{ ".." });
        }
        QSignalSpy changed(&model, &BVRDirModel::currentPathChanged);
        // Exactly one change is expected even at the root, where the path stays "/".
        model.activate(find(&model, QStringLiteral("..")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.getAbsolutePath(), expectedUp);
        // The folder reached by ".." lists its own "..", so going up can continue.
        QVERIFY(find(&model, QStringLiteral("..")).isValid());
    }

    void missingStartKeepsHome()
    {
        BVROpenFileDialog dialog(window);
        // The missing folder is ignored; label and listing stay on HOME, which initTestCase set to
        // the tree.
        dialog.setPath(path(QStringLiteral("no such folder")));
        QCOMPARE(labelOf(&dialog)->text(), tree.path());
        QVERIFY(find(treeOf(&dialog)->model(), QStringLiteral("Zeta")).isValid());
    }

    // A path longer than the title row shows its end after "…", whole letters only,
    // in portrait and landscape; the label keeps the whole path.
    void longPathShowsItsEnd()
    {
        // A separate temporary directory keeps these folders out of the shared tree, whose listing
        // is compared row by row.
        QTemporaryDir own;
        const QString deep = own.path() + QStringLiteral("/a folder with a rather long name/and another one below it/Shelf");
        QVERIFY(QDir().mkpath(deep));
        BVROpenFileDialog dialog(window);
        dialog.setPath(deep);
        QLabel *label = labelOf(&dialog);
        QCOMPARE(label->text(), deep);
        dialog.show();
        int shownInPortrait = 0;
        // Portrait comes first, so shownInPortrait is set before the landscape pass compares
        // against it.
        for (const QSize &size : { QSize(480, 854), QSize(854, 480) }) {
            dialog.resize(size);
            QCoreApplication::processEvents();
            // The label's text holds the full path; this property holds what actually fits in the
            // label.
            const QString shown = label->property("shownText").toString();
            const QString where = QStringLiteral("%1x%2: %3").arg(size.width()).arg(size.height()).arg(shown);
            QVERIFY2(shown.startsWith(QChar(0x2026)), qPrintable(where));
            // The part after the ellipsis must be an exact suffix of the path, so no letter is cut
            // in half.
            QVERIFY2(deep.endsWith(shown.mid(1)), qPrintable(where));
            QVERIFY2(shown.endsWith(QStringLiteral("/Shelf")), qPrintable(where));
            QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(), qPrintable(where));
            const QWidget *cancel = dialog.findChild<QWidget *>(QStringLiteral("cancelButton"));
            QVERIFY2(label->x() >= 0 && label->geometry().right() < cancel->x(), qPrintable(where));
            // Most of the row is the path's: only Cancel and the margins are not.
            QVERIFY2(label->width() > cancel->x() - 60, qPrintable(where));
            if (size.width() < size.height())
                shownInPortrait = shown.size();
            else
                QVERIFY2(shown.size() > shownInPortrait, qPrintable(where));
        }
    }

    // Moving through folders by taps, then Cancel: nothing chosen. On the way the
    // tapped row must not stay current in a folder that has fewer rows, and a folder
    // name with markup shows as written.
    void cancelAfterBrowsing()
    {
        // Allocated on the heap and deleted at the end; exec blocks until Cancel closes it.
        auto *dialog = new BVROpenFileDialog(window);
        dialog->setPath(tree.path());
        dialog->setNameFilters(filters());
        dialog->resize(window->size());
        BVRTreeView *view = treeOf(dialog);
        QLabel *label = labelOf(dialog);
        QStringList seen;
        bool staleCurrent = false;
        // The lambda drives the open dialog inside exec's loop; *ran shows afterwards that it did
        // run.
        auto ran = whenOpen<BVROpenFileDialog>(window, [&](BVROpenFileDialog *shown) {
            // From linkdir, ".." returns to the tree root it was entered from, not to alpha, where
            // the link points.
            for (const char *name : { "linkdir", "..", "<b>x", "..", "<img src=x.png>" }) {
                // A missing row stops early, leaving seen short so the comparison below fails.
                if (!tap(view, QLatin1String(name)))
                    return;
                seen << label->text();
                // After each change of folder neither a current index nor a selection may survive.
                staleCurrent = staleCurrent || view->currentIndex().isValid()
                    || !view->selectionModel()->selectedIndexes().isEmpty();
            }
            // the empty part of the list below its last row does nothing
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(view->viewport()->width() / 2, view->viewport()->height() - 10));
            QCoreApplication::processEvents();
            seen << label->text();
            QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        });
        dialog->exec();
        QVERIFY(*ran);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(seen, (QStringList{ path("linkdir"), tree.path(), path("<b>x"), tree.path(),
                                     path("<img src=x.png>"), path("<img src=x.png>") }));
        QVERIFY(!staleCurrent);
        // Plain text, so "<b>x" and "<img src=x.png>" show as typed instead of as markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // Cancel leaves no chosen file at all, not even an empty one.
        QVERIFY(dialog->getSelectedFile().isNull());
        delete dialog;
    }

    void fileTapChoosesAtOnce()
    {
        auto *dialog = new BVROpenFileDialog(window);
        dialog->setPath(tree.path());
        dialog->setNameFilters(filters());
        dialog->resize(window->size());
        int taps = 0;
        auto ran = whenOpen<BVROpenFileDialog>(window, [&](BVROpenFileDialog *) {
            // Each successful tap adds 1; a missing row adds 0, and the count check then fails.
            taps += tap(treeOf(dialog), QStringLiteral("Zeta"));
            // Tapping a file ends the dialog with that file chosen; no OK is pressed.
            taps += tap(treeOf(dialog), QStringLiteral("z.pdf"));
        });
        dialog->exec();
        QVERIFY(*ran);
        QCOMPARE(taps, 2);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->getSelectedFile(), path(QStringLiteral("Zeta/z.pdf")));
        delete dialog;
    }
};

// Creates the application object and runs the private slots in order, each data function feeding
// its test.
QTEST_MAIN(TestOpenFileDialog)
#include "tst_openfiledialog.moc"
