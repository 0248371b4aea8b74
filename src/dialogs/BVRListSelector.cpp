/*
 * Implements the touch list picker. The constructor puts a BVRListModel into the tree view and
 * connects row clicks to onItemClicked. exec runs the modal loop; a row click or Cancel stores the
 * answer in selectedIndex and quits the loop, and exec then closes the widget.
 */
#include "BVRListSelector.h"
#include "ui_BVRListSelector.h"

#include "BVRLanguage.h"
#include "BVRListModel.h"
#include "BVRModalLoop.h"
#include "BVRStyleSheet.h"
#include "BVRWindowCover.h"

BVRListSelector::BVRListSelector(QWidget *parent)
    : QWidget(parent), ui(new Ui::BVRListSelector), loop(new BVRModalLoop(this))
{
    ui->setupUi(this);
    BVRStyleSheet::apply(this);

    model = new BVRListModel(this);
    ui->treeView->setModel(model);
    ui->treeView->setRootIsDecorated(false);
    ui->cancelButton->setText(BVRLanguage::getInstance()->getLanguageData()->text(BVRTextId::Cancel));
    connect(ui->treeView, &QAbstractItemView::clicked, this, &BVRListSelector::onItemClicked);
    BVRWindowCover::install(this);
}

BVRListSelector::~BVRListSelector()
{
    delete ui;
}

void BVRListSelector::setStringList(const QStringList &list)
{
    model->setStringList(list);
}

void BVRListSelector::setPrompt(const QString &prompt)
{
    ui->promptLabel->setText(prompt);
}

void BVRListSelector::exec()
{
    // If the loop never starts or the window hides under it, selectedIndex keeps its earlier
    // value, which is -1 for a new selector.
    loop->exec();
    close();
}

void BVRListSelector::onItemClicked(const QModelIndex &index)
{
    // Only the row is kept, as an index into the list given to setStringList.
    selectedIndex = index.row();
    loop->quit();
}

void BVRListSelector::on_cancelButton_clicked()
{
    selectedIndex = -1;
    loop->quit();
}

void BVRListSelector::paintEvent(QPaintEvent *)
{
    BVRStyleSheet::paintBackground(this);
}
