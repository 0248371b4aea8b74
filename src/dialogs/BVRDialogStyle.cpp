/*
 * Builds each style sheet as a fresh QString on every call; nothing is cached. The dark gradient
 * and the row's bottom line are kept once in the constants below and spliced in through
 * QString::arg, so editing one of them changes every sheet that takes it. Some sheets write the
 * same colours out literally, and those do not follow the constants.
 */
#include "BVRDialogStyle.h"

namespace BVRDialogStyle {

namespace {

// A top-to-bottom gradient: x stays at 0.5 while y runs from 0 to 1. It fills %1 in titleBar and
// closeButton.
const char kDarkGradient[] =
    "qlineargradient(spread:pad, x1:0.5, y1:0, x2:0.5, y2:1,"
    " stop:0 rgba(80, 80, 80, 255), stop:1 rgba(0, 0, 0, 255))";

// Sets a 1px border on all four sides, then removes the right, left and top, which leaves only the
// bottom line. It ends with a semicolon because the row sheets place it between two declarations.
const char kRowLine[] =
    "border: 1px solid rgba(180, 180, 180, 255); border-right: none; border-left: none; border-top: none;";

} // namespace

// The QWidget selector matches every widget, so children without a sheet of their own also get the
// white background.
QString touchDialog()
{
    return QStringLiteral("QWidget { background-color: white; }");
}

QString titleBar()
{
    return QStringLiteral("QLabel { background-color: %1; color: rgb(255, 255, 255); font-size: 24px; }")
        .arg(QLatin1String(kDarkGradient));
}

// Both pseudo-states must hold at once: the pressed colour shows only while the button is held and
// the pointer is over it, so sliding off the button brings the gradient back.
QString closeButton()
{
    return QStringLiteral(
               "QPushButton { background-color: %1; color: rgb(255, 255, 255); font-size: 21px;"
               " border-top: 1px solid rgb(150, 150, 150); border-left: 1px solid black;"
               " border-right: 1px solid black; border-bottom: 1px solid rgb(80, 80, 80); }"
               "QPushButton:pressed:hover { background-color: rgb(0, 140, 205); }")
        .arg(QLatin1String(kDarkGradient));
}

QString aboutRow()
{
    return QStringLiteral("QLabel { background-color: white; %1 color: rgb(0, 0, 0); font-size: 22px; }")
        .arg(QLatin1String(kRowLine));
}

// Unlike aboutRow, this sets no font-size, so the label keeps the size it already has.
QString aboutLinkRow()
{
    return QStringLiteral("QLabel { background-color: white; %1 color: rgb(0, 0, 0); }").arg(QLatin1String(kRowLine));
}

QString aboutIconRow()
{
    return QStringLiteral("QLabel { background-color: white; %1 color: rgb(0, 0, 0);"
                          " font-weight: bold; font-size: 16px; }")
        .arg(QLatin1String(kRowLine));
}

// The single arg call fills %1 with the row line and %2 with the colour: newsRow(true) yields
// color: rgb(255, 0, 0), and newsRow(false) yields color: rgb(0, 0, 0).
QString newsRow(bool welcome)
{
    return QStringLiteral("QLabel { background-color: white; %1 color: %2; font-size: 21px; }")
        .arg(QLatin1String(kRowLine),
             welcome ? QStringLiteral("rgb(255, 0, 0)") : QStringLiteral("rgb(0, 0, 0)"));
}

QString preferencesRow()
{
    return QStringLiteral("QLabel { background-color: white; %1 font-size: 21px; padding-left: 10px;"
                          " color: rgb(0, 0, 0); }")
        .arg(QLatin1String(kRowLine));
}

// Uses border: none instead of kRowLine, so headings have no line under them. The 10px left
// padding matches preferencesRow, so their text lines up.
QString preferencesHeading()
{
    return QStringLiteral("QLabel { background-color: white; border: none; font-size: 21px; padding-left: 10px;"
                          " color: rgb(0, 0, 0); }");
}

// The bottom line repeats kRowLine's colour literally, so a change to kRowLine does not reach
// these buttons.
QString preferencesButton()
{
    return QStringLiteral("QPushButton { background-color: rgb(255, 255, 255); color: rgb(0, 0, 0); font-size: 13px;"
                          " border-top: none; border-right: none; border-left: none;"
                          " border-bottom: 1px solid rgba(180, 180, 180, 255); }"
                          "QPushButton:pressed:hover { background-color: rgb(0, 140, 205); }");
}

QString listSelector()
{
    return QStringLiteral("QWidget { background-color: rgba(0, 0, 0, 220); }");
}

QString listSelectorFrame()
{
    return QStringLiteral("QFrame { background-color: transparent; border-bottom: 1px solid rgb(179, 181, 179); }");
}

QString listSelectorPrompt()
{
    return QStringLiteral("QLabel { background-color: transparent; color: rgb(179, 181, 179); font-size: 25px;"
                          " margin-left: 9px; margin-right: 9px; border: none; }");
}

QString listSelectorCancel()
{
    return QStringLiteral(
        "QPushButton { background-color: qlineargradient(spread:pad, x1:0.5, y1:0, x2:0.5, y2:1,"
        " stop:0 rgb(29, 35, 29), stop:1 rgb(3, 1, 3)); color: white;"
        " border-bottom: 1px solid rgb(29, 35, 29); border-radius: 10px; min-height: 40px; min-width: 120px;"
        " font-family: Arial; font-weight: bold; font-size: 18px; }"
        "QPushButton:pressed { background-color: qlineargradient(spread:pad, x1:0.5, y1:0, x2:0.5, y2:1,"
        " stop:0 rgb(19, 25, 19), stop:1 rgb(3, 1, 3)); color: rgb(99, 101, 99); }");
}

// The scroll bars' line buttons and arrows are sized to zero, so only the tracks and handles show.
// The closing QWidget rule keeps every widget this sheet reaches transparent.
QString listSelectorTree()
{
    return QStringLiteral(
        "QTreeView { background-color: transparent; border: none; font-size: 25px;"
        " padding-left: 150px; padding-right: 150px; }"
        "QTreeView::item { min-height: 55px; color: rgb(179, 181, 179); }"
        "QTreeView::item:selected { background-color: rgb(67, 105, 163); border: none; border-radius: 8px; }"
        "QScrollBar:horizontal { border: none; background: transparent; height: 10px; }"
        "QScrollBar::handle:horizontal { background: rgba(40, 40, 40, 220); min-width: 50px;"
        " border: 1px solid rgba(235, 235, 235, 240); border-radius: 5px; }"
        "QScrollBar:vertical { border: none; background-color: transparent; width: 16px; }"
        "QScrollBar::handle:vertical { background: rgba(40, 40, 40, 220); min-height: 50px;"
        " border: 1px solid rgba(235, 235, 235, 240); border-radius: 5px; margin-left: 3px; margin-right: 3px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal {"
        " background: transparent; width: 0px; border: none; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {"
        " background: transparent; height: 0px; border: none; }"
        "QScrollBar::up-arrow, QScrollBar::down-arrow, QScrollBar::left-arrow, QScrollBar::right-arrow {"
        " width: 0px; height: 0px; background: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"
        "QWidget { background-color: transparent; }");
}

} // namespace BVRDialogStyle
