/*
 * Builds the tool panel: four icon buttons in a three-column grid inside a scroll area. Each click
 * but Exit hides the panel and emits a request signal for the window to act on, and Exit closes
 * the parent window. fitToWidth, given the window's width, rewraps each button's whole text to its
 * column and evens out the button heights. sizeHint then reports the grid's size, so the panel is
 * measured after fitting it.
 */
#include "BVRToolFrame.h"

#include "BVRLanguage.h"
#include "BVRScrollArea.h"
#include "BVRStyleSheet.h"

#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The floor for every button's height; fitToWidth only ever raises it.
constexpr int ButtonHeight = 64;

QToolButton *makeButton(QWidget *parent, const char *name, const char *icon, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    // Icons come from the resource tree by name, e.g. "gear" gives :/icons/icons/gear.png.
    button->setIcon(QIcon(QStringLiteral(":/icons/icons/") + QLatin1String(icon) + QStringLiteral(".png")));
    button->setIconSize(QSize(32, 32));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setMinimumHeight(ButtonHeight);
    // A tap must not leave the keyboard with the button: keys are the page's.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

BVRToolFrame::BVRToolFrame(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    BVRStyleSheet::apply(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    scrollArea = new BVRScrollArea(this);
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("contentsWidget"));
    grid = new QGridLayout(contents);
    grid->setContentsMargins(5, 5, 5, 5);
    scrollArea->setWidget(contents);

    const BVRLanguageData *languageData = BVRLanguage::getInstance()->getLanguageData();
    QToolButton *prefs = makeButton(contents, "prefsButton", "gear", languageData->text(BVRTextId::Preferences));
    QToolButton *gotoPage = makeButton(contents, "gotoButton", "goto", languageData->text(BVRTextId::GoToPage));
    QToolButton *about = makeButton(contents, "aboutButton", "about", languageData->text(BVRTextId::About));
    QToolButton *exit = makeButton(contents, "exitButton", "door", languageData->text(BVRTextId::Exit));
    grid->addWidget(prefs, 0, 0);
    grid->addWidget(gotoPage, 0, 1);
    grid->addWidget(about, 0, 2);
    grid->addWidget(exit, 1, 0);
    // Each button is kept with its text on one line, so every fitToWidth call rewraps from the
    // whole text rather than from lines broken for an earlier width.
    buttons = { { prefs, prefs->text() }, { gotoPage, gotoPage->text() }, { about, about->text() },
                { exit, exit->text() } };

    layout->addWidget(scrollArea);

    connect(exit, &QToolButton::clicked, this, &BVRToolFrame::onExitClicked);
    connect(prefs, &QToolButton::clicked, this, &BVRToolFrame::onPrefsClicked);
    connect(gotoPage, &QToolButton::clicked, this, &BVRToolFrame::onGotoClicked);
    connect(about, &QToolButton::clicked, this, &BVRToolFrame::onAboutClicked);
}

BVRToolFrame::~BVRToolFrame() = default;

void BVRToolFrame::fitToWidth(int width)
{
    setFixedWidth(width);
    // Measured with the sheet's font and borders, which come with the polish.
    ensurePolished();
    for (const Button &b : qAsConst(buttons))
        b.button->ensurePolished();
    const int columns = 3;
    const QMargins margins = grid->contentsMargins();
    // The width of one of the three columns, by integer division. E.g. a 480-pixel contents rect,
    // margins 5 + 5 and a spacing of 6 give (480 - 10 - 12) / 3 = 152.
    const int column = (contentsRect().width() - margins.left() - margins.right()
                        - (columns - 1) * grid->horizontalSpacing()) / columns;

    int tallest = 0;
    for (const Button &b : qAsConst(buttons)) {
        // Tries a candidate line by making it the button's text and measuring the size hint. The
        // join below replaces whatever was tried last.
        const auto fits = [&](const QString &line) {
            b.button->setText(line);
            return b.button->sizeHint().width() <= column;
        };
        QStringList lines;
        QString line;
        for (const QString &word : b.text.split(QLatin1Char(' '))) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // A line's first word is always taken, even one wider than the column, so no line is
            // ever empty. A word that does not fit starts the next line.
            if (line.isEmpty() || fits(longer)) {
                line = longer;
            } else {
                lines << line;
                line = word;
            }
        }
        lines << line;
        b.button->setText(lines.join(QLatin1Char('\n')));
        // Measured after the final text is set, so the height counts every wrapped line.
        tallest = qMax(tallest, b.button->sizeHint().height());
    }
    for (const Button &b : qAsConst(buttons))
        b.button->setMinimumHeight(qMax(ButtonHeight, tallest));
    // The scroll area lays its contents out again at their new size.
    scrollArea->updateGeometry();
}

QSize BVRToolFrame::sizeHint() const
{
    // The grid's, around the frame's borders: a scroll area keeps the first size hint
    // its contents gave, before any text was broken into lines.
    const QMargins borders = contentsMargins();
    return grid->sizeHint().grownBy(borders);
}

void BVRToolFrame::onExitClicked()
{
    // The window's close saves the session and ends the event loop.
    if (parentWidget())
        parentWidget()->close();
}

void BVRToolFrame::onPrefsClicked()
{
    // The panel hides before the request is emitted, and the same holds for Go to page and About.
    hide();
    emit preferencesRequested();
}

void BVRToolFrame::onGotoClicked()
{
    hide();
    emit gotoRequested();
}

void BVRToolFrame::onAboutClicked()
{
    hide();
    emit aboutRequested();
}
