#include "BVROpenFileDialog.h"

#include "BVRDirModel.h"
#include "BVRFileNameCodec.h"
#include "BVRKineticScroller.h"
#include "BVRLanguage.h"
#include "BVRModalLoop.h"
#include "BVRStyleSheet.h"
#include "BVRWindowCover.h"
#include "ui_BVROpenFileDialog.h"

#include <QDir>

BVROpenFileDialog::BVROpenFileDialog(QWidget *parent)
    : QWidget(parent), ui(new Ui::BVROpenFileDialog), loop(new BVRModalLoop(this))
{
    const BVRLanguageData *languageData = BVRLanguage::getInstance()->getLanguageData();
    // Before the form is built: the list's scroll bars take the sheet's rules only
    // when it is there as they are made.
    BVRStyleSheet::apply(this);
    ui->setupUi(this);
    model = new BVRDirModel(this);
    model->setPath(QDir::homePath());

    connect(ui->treeView, &QAbstractItemView::clicked, this, &BVROpenFileDialog::onItemClicked);
    connect(model, &BVRDirModel::currentPathChanged, this, &BVROpenFileDialog::onDirChanged);
    connect(model, &BVRDirModel::fileSelected, this, &BVROpenFileDialog::onFileSelected);

    ui->treeView->setIconSize(QSize(24, 24));
    ui->treeView->setRootIsDecorated(false);
    // Every row is one line under the same minimum height; the view then need not
    // measure each row of a large folder to size its scroll range.
    ui->treeView->setUniformRowHeights(true);
    ui->treeView->setModel(model);
    ui->pathLabel->setText(BVRFileNameCodec::displayName(model->getAbsolutePath()));
    ui->cancelButton->setText(languageData->text(BVRTextId::Cancel));
    BVRWindowCover::install(this);
}

BVROpenFileDialog::~BVROpenFileDialog()
{
    delete ui;
}

void BVROpenFileDialog::setPath(const QString &path)
{
    model->setPath(path);
}

void BVROpenFileDialog::setNameFilters(const QStringList &filters)
{
    model->setNameFilters(filters);
}

void BVROpenFileDialog::exec()
{
    loop->exec();
    close();
}

QString BVROpenFileDialog::getSelectedFile() const
{
    return model->getSelectedFile();
}

void BVROpenFileDialog::onItemClicked(const QModelIndex &index)
{
    model->activate(index);
}

void BVROpenFileDialog::onFileSelected()
{
    loop->quit();
}

void BVROpenFileDialog::onDirChanged(const QString &dir)
{
    ui->pathLabel->setText(BVRFileNameCodec::displayName(dir));
    // A new folder starts at its top, even when the last one was flicked far down.
    ui->treeView->getKineticScroller()->stopScrolling();
    ui->treeView->scrollToTop();
}

void BVROpenFileDialog::on_cancelButton_clicked()
{
    loop->quit();
}

void BVROpenFileDialog::paintEvent(QPaintEvent *)
{
    BVRStyleSheet::paintBackground(this);
}
