/*
 * Tests the info message box and the input dialog, each opened with exec over a shared, active
 * parent window. Each case checks form defaults and widget texts, then whenOpen runs a lambda
 * while exec's loop is live that taps buttons, types or presses keys. After exec returns, the case
 * checks visibility, the result and the entered text. The input-dialog cases also install a fake
 * input panel, whose availability and show, hide and reset counters describe the on-screen
 * keyboard's behaviour.
 */
#include "BVRInfoMessageBox.h"
#include "BVRInputDialog.h"
#include "BVRLanguage.h"
#include "ShellTestHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The message box and the input dialog through their nested event loops, over a
// stand-in for the main window.
class TestOverlayDialogs : public QObject
{
    Q_OBJECT

private:
    QWidget *window = nullptr;

private slots:
    void initTestCase()
    {
        window = new QWidget;
        window->resize(480, 854);
        window->show();
        // Activation is awaited so that focus, checked later with hasFocus, can rest in the
        // dialog's line edit.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    void cleanupTestCase() { delete window; }

    void messageBoxEndsOnlyOnOk()
    {
        auto *box = new BVRInfoMessageBox(window, text(BVRTextId::InfoTitle), text(BVRTextId::ErrorOpen));
        QCOMPARE(box->size(), QSize(536, 301)); // the form's size until the opener resizes it
        // Resized to the window as the opener would, before the box is shown.
        box->resize(window->size());
        QVERIFY(!box->isVisible());
        auto *ok = child<QPushButton>(box, "okButton");
        auto *cancel = child<QPushButton>(box, "cancelButton");
        QVERIFY(ok && cancel);
        // OK is a fixed literal, while Cancel comes from the language table.
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(cancel->text(), text(BVRTextId::Cancel));
        QCOMPARE(child<QLabel>(box, "msgTitle")->text(), QStringLiteral("Info"));
        QCOMPARE(child<QLabel>(box, "msgLabel")->text(), QStringLiteral("Couldn't open document!"));

        bool stillOpenAfterTap = false;
        bool cancelHidden = false;
        auto ran = whenOpen<BVRInfoMessageBox>(window, [&](BVRInfoMessageBox *shown) {
            // A tap near the lower left corner, away from the buttons, must leave the box open.
            QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, QPoint(5, shown->height() - 5));
            stillOpenAfterTap = shown->isVisible();
            // The form has a Cancel button, but the message box hides it, so OK is the only way
            // out.
            cancelHidden = !child<QPushButton>(shown, "cancelButton")->isVisible();
            QTest::mouseClick(child<QPushButton>(shown, "okButton"), Qt::LeftButton);
        });
        box->exec();
        QVERIFY(*ran);
        QVERIFY(stillOpenAfterTap);
        QVERIFY(cancelHidden);
        QVERIFY(!box->isVisible());

        // exec can be called again on the same box
        auto again = whenOpen<BVRInfoMessageBox>(window, [](BVRInfoMessageBox *shown) {
            child<QPushButton>(shown, "okButton")->click();
        });
        box->exec();
        QVERIFY(*again);
        delete box;
    }

    void messageBoxShowsMarkupAsWritten()
    {
        const QString name = QStringLiteral("<b>report</b> & <i>notes</i>.pdf");
        BVRInfoMessageBox box(window, name, name);
        auto *title = child<QLabel>(&box, "msgTitle");
        auto *message = child<QLabel>(&box, "msgLabel");
        // Markup in a file name must not be rendered; the long message wraps, the title stays on
        // one line.
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QVERIFY(message->wordWrap());
        QVERIFY(!title->wordWrap());
    }

    void inputDialogEndings_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("panelAvailable");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("endedByTheKey");
        // Columns: how the dialog is ended, whether an input panel is reported, the expected
        // result, and whether the key itself closed the dialog.
        QTest::newRow("OK") << "ok" << true << int(BVRInputDialog::ResultOk) << false;
        QTest::newRow("Cancel") << "cancel" << true << int(BVRInputDialog::ResultCancel) << false;
        QTest::newRow("Return") << "return" << true << int(BVRInputDialog::ResultOk) << true;
        // the keypad's Enter is left to the line edit; the dialog stays until Cancel
        QTest::newRow("keypad Enter") << "enter" << true << int(BVRInputDialog::ResultCancel) << false;
        // without an input panel Return does not accept either
        QTest::newRow("Return, no panel") << "return" << false << int(BVRInputDialog::ResultCancel) << false;
    }

    void inputDialogEndings()
    {
        QFETCH(QString, how);
        QFETCH(bool, panelAvailable);
        QFETCH(int, result);
        QFETCH(bool, endedByTheKey);

        FakeInputPanel panel;
        panel.available = panelAvailable;
        auto *dialog = new BVRInputDialog(window);
        // Before exec the result is Cancel, so any ending other than OK reports Cancel.
        QCOMPARE(dialog->size(), QSize(464, 257));
        QCOMPARE(dialog->getResult(), int(BVRInputDialog::ResultCancel));
        dialog->setInputType(BVRInputDialog::InputTypeNumber);
        dialog->setPasswordMode(false);
        dialog->setText(QStringLiteral("3"));
        dialog->setPrompt(QStringLiteral("Page number (1-7):"));
        dialog->resize(window->size());

        bool endedByKey = false;
        auto ran = whenOpen<BVRInputDialog>(window, [&](BVRInputDialog *shown) {
            auto *edit = child<QLineEdit>(shown, "inputEdit");
            QTest::keyClicks(edit, QStringLiteral("1x"));
            if (how == QLatin1String("ok")) {
                QTest::mouseClick(child<QPushButton>(shown, "okButton"), Qt::LeftButton);
            } else if (how == QLatin1String("cancel")) {
                QTest::mouseClick(child<QPushButton>(shown, "cancelButton"), Qt::LeftButton);
            } else {
                // Return has no modifier; keypad Enter carries KeypadModifier, which the dialog
                // must leave to the line edit.
                QTest::keyClick(edit, how == QLatin1String("return") ? Qt::Key_Return : Qt::Key_Enter,
                                how == QLatin1String("return") ? Qt::NoModifier : Qt::KeypadModifier);
                QCoreApplication::processEvents();
                // The key counts as the ending if the dialog hid or already reports OK; otherwise
                // Cancel is clicked so exec can return.
                if (!shown->isVisible() || shown->getResult() == BVRInputDialog::ResultOk) {
                    endedByKey = true;
                    return;
                }
                child<QPushButton>(shown, "cancelButton")->click();
            }
        });
        dialog->exec();
        QVERIFY(*ran);
        QCOMPARE(endedByKey, endedByTheKey);
        QCOMPARE(dialog->getResult(), result);
        // the text is there whatever the ending; number mode has no validator, and
        // typing replaces the prefilled value instead of appending to it
        QCOMPARE(dialog->getText(), QStringLiteral("1x"));
        QVERIFY(!dialog->isVisible());
        delete dialog;
    }

    void inputDialogSettings()
    {
        BVRInputDialog dialog(window);
        auto *edit = child<QLineEdit>(&dialog, "inputEdit");
        QCOMPARE(child<QPushButton>(&dialog, "cancelButton")->text(), text(BVRTextId::Cancel));
        QCOMPARE(child<QPushButton>(&dialog, "okButton")->text(), QStringLiteral("OK"));

        dialog.setInputType(BVRInputDialog::InputTypeNumber);
        QCOMPARE(edit->inputMethodHints(),
                 Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        dialog.setInputType(BVRInputDialog::InputTypeText);
        QCOMPARE(edit->inputMethodHints(), Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        // Seven is not one of the listed types; it gets the same hints as text input.
        dialog.setInputType(static_cast<BVRInputDialog::InputType>(7));
        QCOMPARE(edit->inputMethodHints(), Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);

        dialog.setPasswordMode(true);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        dialog.setText(QStringLiteral("s3cret"));
        QCOMPARE(dialog.getText(), QStringLiteral("s3cret")); // unmasked for the caller
        // Only the shown text is masked; getText returns the plain value.
        QVERIFY(edit->displayText() != QStringLiteral("s3cret"));
        dialog.setPasswordMode(false);
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);

        dialog.setPrompt(QStringLiteral("Enter password:"));
        QCOMPARE(child<QLabel>(&dialog, "promptLabel")->text(), QStringLiteral("Enter password:"));
    }

    void keyboardFollowsTheLineEdit()
    {
        FakeInputPanel panel;
        auto *dialog = new BVRInputDialog(window);
        dialog->resize(window->size());
        int showsAtOpen = -1;
        bool closedByTap = false;
        bool dialogStayed = false;
        bool reopened = false;
        auto ran = whenOpen<BVRInputDialog>(window, [&](BVRInputDialog *shown) {
            auto *edit = child<QLineEdit>(shown, "inputEdit");
            // Opening the dialog is expected to show the keyboard exactly once.
            showsAtOpen = panel.shows;
            // a tap on the dimmed area below the line edit puts the keyboard away; the
            // line edit keeps the focus, for the keys of a hardware keyboard
            QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, QPoint(shown->width() / 2, shown->height() - 20));
            // Closing by tap must hide and reset the panel once each and leave focus in the edit.
            closedByTap = !panel.open && panel.hides == 1 && panel.resets == 1 && edit->hasFocus();
            dialogStayed = shown->isVisible();
            // a tap on the line edit brings it back
            QTest::mouseClick(edit, Qt::LeftButton);
            // A tap on the edit counts as the second show.
            reopened = panel.open && panel.shows == 2;
            child<QPushButton>(shown, "okButton")->click();
        });
        dialog->exec();
        QVERIFY(*ran);
        QCOMPARE(showsAtOpen, 1);
        QVERIFY(closedByTap);
        QVERIFY(dialogStayed);
        QVERIFY(reopened);
        delete dialog;
        QVERIFY(!panel.open); // the end of exec put the keyboard away
    }
};

// Creates the application object and runs the private slots in order.
QTEST_MAIN(TestOverlayDialogs)
#include "tst_overlaydialogs.moc"
