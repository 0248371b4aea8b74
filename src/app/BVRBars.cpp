/*
 * Creates and places the window's top and bottom bars from plain buttons and labels. The create
 * functions make the widgets in left-to-right order, with the bar height as their minimum. The two
 * layout overloads then give each widget a fixed size and position from the window's size. fitText
 * shrinks a bar label's font through the label's own style sheet when its text would not fit.
 */
#include "BVRBars.h"

#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

QPushButton *makeButton(QWidget *window, const char *name, const char *icon, bool withDisabled,
                        int iconSize, bool enabled)
{
    const QString base = QStringLiteral(":/icons/icons/") + QLatin1String(icon);
    QIcon buttonIcon;
    buttonIcon.addFile(base + QStringLiteral(".png"), QSize(), QIcon::Normal, QIcon::Off);
    // Only buttons created with withDisabled get a separate disabled icon file.
    if (withDisabled)
        buttonIcon.addFile(base + QStringLiteral("-disabled.png"), QSize(), QIcon::Disabled, QIcon::Off);

    auto *button = new QPushButton(window);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(0, BVRBars::Height);
    button->setIcon(buttonIcon);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setEnabled(enabled);
    // A tap must not leave the keyboard with the button: keys are the page's.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel *makeLabel(QWidget *window, const char *name)
{
    auto *label = new QLabel(window);
    label->setObjectName(QLatin1String(name));
    label->setMinimumSize(0, BVRBars::Height);
    // The label's text is shown as given, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Places the widgets side by side from x 0 at height y, each as wide as given.
template <int N> void placeRow(QWidget *const (&widgets)[N], const int (&widths)[N], int y)
{
    int x = 0;
    for (int i = 0; i < N; ++i) {
        // A fixed size pins both dimensions, so size hints cannot later change the row's widths.
        widgets[i]->setFixedSize(widths[i], BVRBars::Height);
        widgets[i]->move(x, y);
        x += widths[i];
    }
}

} // namespace

BVRBars::TopBar BVRBars::createTopBar(QWidget *window)
{
    TopBar bar;
    bar.documentButton = makeButton(window, "documentButton", "document", true, 32, false);
    bar.pageLabel = makeLabel(window, "pageLabel");
    bar.zoomLabel = makeLabel(window, "zoomLabel");
    bar.zoomOutButton = makeButton(window, "zoomOutButton", "zoom-out", true, 24, false);
    bar.zoomInButton = makeButton(window, "zoomInButton", "zoom-in", true, 24, false);
    return bar;
}

BVRBars::BottomBar BVRBars::createBottomBar(QWidget *window)
{
    BottomBar bar;
    bar.prevButton = makeButton(window, "prevButton", "back", true, 32, false);
    bar.nextButton = makeButton(window, "nextButton", "next", true, 32, false);
    bar.openButton = makeButton(window, "openButton", "open", false, 32, true);
    bar.advancedButton = makeButton(window, "advancedButton", "bvrlogo", false, 48, true);
    bar.advancedButton->setCheckable(true);
    return bar;
}

void BVRBars::layout(const TopBar &bar, int width)
{
    // For width 480, a is 68, so the widths are 68, 136, 140, 68 and 68. The zoom label takes the
    // 4 pixels lost to rounding on top of its own seventh.
    const int a = width / 7;
    QWidget *const widgets[] = { bar.documentButton, bar.pageLabel, bar.zoomLabel, bar.zoomOutButton,
                                 bar.zoomInButton };
    const int widths[] = { a, 2 * a, width - 5 * a, a, a };
    placeRow(widgets, widths, 0);
}

void BVRBars::layout(const BottomBar &bar, const QSize &windowSize)
{
    // For a 480 x 854 window, a is 120 and the row sits at y 806. The logo button gets 480 - 360 =
    // 120, and any rounding remainder goes to it.
    const int a = windowSize.width() / 4;
    QWidget *const widgets[] = { bar.prevButton, bar.nextButton, bar.openButton, bar.advancedButton };
    const int widths[] = { a, a, a, windowSize.width() - 3 * a };
    placeRow(widgets, widths, windowSize.height() - Height);
}

void BVRBars::fitText(QLabel *label)
{
    constexpr int smallest = 8;
    QFont font = label->font();
    int size = TextPixelSize;
    // Steps down one pixel at a time from 22 and stops at the first size whose text width fits the
    // contents. If none fits, the loop ends at 8 and the text may still overflow.
    for (; size > smallest; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= label->contentsRect().width())
            break;
    }
    // At full size the sheet is emptied so the window's style sheet governs. Setting it only when
    // it differs avoids restyling the label on every call.
    const QString sheet = size < TextPixelSize ? QStringLiteral("font-size: %1px;").arg(size) : QString();
    if (sheet != label->styleSheet())
        label->setStyleSheet(sheet);
}
