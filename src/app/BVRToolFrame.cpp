#include "BVRToolFrame.h"

#include "BVRLanguage.h"
#include "BVRScrollArea.h"
#include "BVRStyleSheet.h"

#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *makeButton(QWidget *parent, const char *name, const char *icon, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(QStringLiteral(":/icons/icons/") + QLatin1String(icon) + QStringLiteral(".png")));
    button->setIconSize(QSize(32, 32));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setMinimumHeight(64);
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

    auto *scrollArea = new BVRScrollArea(this);
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("contentsWidget"));
    auto *grid = new QGridLayout(contents);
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

    layout->addWidget(scrollArea);

    connect(exit, &QToolButton::clicked, this, &BVRToolFrame::onExitClicked);
    connect(prefs, &QToolButton::clicked, this, &BVRToolFrame::onPrefsClicked);
    connect(gotoPage, &QToolButton::clicked, this, &BVRToolFrame::onGotoClicked);
    connect(about, &QToolButton::clicked, this, &BVRToolFrame::onAboutClicked);
}

BVRToolFrame::~BVRToolFrame() = default;

void BVRToolFrame::onExitClicked()
{
    // The window's close saves the session and ends the event loop.
    if (parentWidget())
        parentWidget()->close();
}

void BVRToolFrame::onPrefsClicked()
{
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
