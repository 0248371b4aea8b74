/*
 * Builds the preferences sheet on a BVRTouchDialog. The form goes into a content widget; the
 * switches and value labels start from a BVRSettings read at construction, and the captions come
 * from the current language. The font and encoding buttons open a BVRListSelector through
 * chooseFromList, which changes only a label's text. The base's closeRequested runs
 * closeButtonClicked, which writes every value back to the settings and emits preferencesUpdated.
 */
#include "BVRPreferences.h"
#include "ui_BVRPreferences.h"

#include "BVRLanguage.h"
#include "BVRListSelector.h"
#include "BVRSettings.h"
#include "BVRStyleSheet.h"

#include <QFontDatabase>

namespace {
// Minimum height in pixels given to every row label, heading and switch, so all rows are at least
// this tall.
constexpr int RowHeight = 52;
}

BVRPreferences::BVRPreferences(QWidget *parent)
    : BVRTouchDialog(parent), ui(new Ui::BVRPreferences)
{
    const BVRLanguageData &texts = *BVRLanguage::getInstance()->getLanguageData();
    // Reads the file once, with its corrections (a font that is not installed, an
    // encoding that is not offered); every store goes through it.
    settings = new BVRSettings(this);

    auto *content = new QWidget(this);
    ui->setupUi(content);
    // The rows' looks, by object name, on the widget that holds the rows: a sheet
    // set further up does not reach rows already built inside the scroll area.
    ui->scrollAreaWidgetContents->setStyleSheet(BVRStyleSheet::load(QStringLiteral("BVRPreferences")));
    setTitleIcon(QPixmap(QStringLiteral(":/icons/icons/gear.png")));
    setTitle(texts[BVRTextId::Preferences]);

    // Each control starts from the value BVRSettings read, not from the form's defaults.
    ui->saveLastButton->setChecked(settings->isLoadLastDoc());
    ui->fullscreenButton->setChecked(settings->isFullscreenMode());
    ui->textModeButton->setChecked(settings->isWordWrap());
    ui->invertedColorsButton->setChecked(settings->isInvertedColors());
    // These two labels hold the current font and encoding choices; closeButtonClicked stores
    // exactly their text.
    ui->textFont->setText(settings->getFontFamily());
    ui->textEncoding->setText(settings->getTextEncoding());

    ui->saveLastLabel->setText(texts[BVRTextId::SaveLastPosition]);
    ui->fullscreenLabel->setText(texts[BVRTextId::FullscreenMode]);
    ui->textModeLabel->setText(texts[BVRTextId::UseTextMode]);
    ui->invertedColorsLabel->setText(texts[BVRTextId::InvertedColors]);
    ui->textFontLabel->setText(texts[BVRTextId::TextModeFont]);
    ui->textEncodingLabel->setText(texts[BVRTextId::TextEncoding]);

    // The value labels count as rows; the headings above them get the same minimum height.
    const QList<QLabel *> rows = {ui->saveLastLabel, ui->fullscreenLabel, ui->textModeLabel,
                                  ui->invertedColorsLabel, ui->textFont, ui->textEncoding};
    const QList<QLabel *> headings = {ui->textFontLabel, ui->textEncodingLabel};
    const QList<QPushButton *> switches = {ui->saveLastButton, ui->fullscreenButton, ui->textModeButton,
                                           ui->invertedColorsButton};
    for (QLabel *label : rows)
        label->setMinimumHeight(RowHeight);
    for (QLabel *label : headings)
        label->setMinimumHeight(RowHeight);
    for (QPushButton *button : switches) {
        button->setIconSize(QSize(76, 48));
        button->setMinimumHeight(RowHeight);
    }
    for (QPushButton *button : {ui->textFontButton, ui->textEncodingButton}) {
        button->setIcon(QIcon(QStringLiteral(":/icons/icons/dropdown-wide.png")));
        button->setIconSize(QSize(62, 32));
    }

    setContentWidget(content);

    // The base only signals Close, so this connection makes Close the moment the values are
    // stored.
    connect(this, &BVRTouchDialog::closeRequested, this, &BVRPreferences::closeButtonClicked);
    connect(ui->textFontButton, &QPushButton::clicked, this, &BVRPreferences::onTextFontButtonClicked);
    connect(ui->textEncodingButton, &QPushButton::clicked, this, &BVRPreferences::onTextEncodingButtonClicked);
}

BVRPreferences::~BVRPreferences()
{
    delete ui;
}

void BVRPreferences::closeButtonClicked()
{
    // All six, changed or not, go to their setters.
    settings->setLoadLastDoc(ui->saveLastButton->isChecked());
    settings->setFullscreenMode(ui->fullscreenButton->isChecked());
    settings->setWordWrap(ui->textModeButton->isChecked());
    settings->setInvertedColors(ui->invertedColorsButton->isChecked());
    settings->setFontFamily(ui->textFont->text());
    settings->setTextEncoding(ui->textEncoding->text());
    // Emitted only after all six setters have run.
    emit preferencesUpdated();
}

void BVRPreferences::onTextFontButtonClicked()
{
    const QStringList families = QFontDatabase().families();
    // With no installed families nothing is offered, and the label keeps its value.
    if (families.isEmpty())
        return;
    chooseFromList(families, BVRLanguage::getInstance()->getLanguageData()->text(BVRTextId::SelectFont),
                   ui->textFont);
}

void BVRPreferences::onTextEncodingButtonClicked()
{
    chooseFromList(BVRSettings::getSupportedEncodings(),
                   BVRLanguage::getInstance()->getLanguageData()->text(BVRTextId::SelectEncoding), ui->textEncoding);
}

void BVRPreferences::chooseFromList(const QStringList &list, const QString &prompt, QLabel *value)
{
    // Parented to this dialog's parent, the window, so that the selector covers the window rather
    // than sitting inside this dialog.
    auto *selector = new BVRListSelector(parentWidget());
    selector->setStringList(list);
    selector->setPrompt(prompt);
    // This dialog is hidden while the list runs and shown again afterwards, whether a row was
    // picked or not.
    hide();
    selector->exec();
    show();
    // Read before the selector is deleted; a row index maps straight into list because the
    // selector was filled with it.
    const int index = selector->getSelectedIndex();
    delete selector;
    if (index != -1)
        value->setText(list.at(index));
}
