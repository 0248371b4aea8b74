#include "BVRListSelector.h"
#include "ui_BVRListSelector.h"

#include "BVRLanguage.h"
#include "BVRListModel.h"
#include "BVRStyleSheet.h"

#include <QEvent>

BVRListSelector::BVRListSelector(QWidget *parent)
    : QWidget(parent), ui(new Ui::BVRListSelector)
{
    ui->setupUi(this);
    BVRStyleSheet::apply(this);

    model = new BVRListModel(this);
    ui->treeView->setModel(model);
    ui->treeView->setRootIsDecorated(false);
    ui->cancelButton->setText(BVRLanguage::getInstance()->getLanguageData()->text(BVRTextId::Cancel));
    connect(ui->treeView, &QAbstractItemView::clicked, this, &BVRListSelector::onItemClicked);
    if (parent)
        parent->installEventFilter(this);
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
    setVisible(true);
    loop.exec();
    close();
}

void BVRListSelector::onItemClicked(const QModelIndex &index)
{
    selectedIndex = index.row();
    loop.quit();
}

void BVRListSelector::on_cancelButton_clicked()
{
    selectedIndex = -1;
    loop.quit();
}

bool BVRListSelector::eventFilter(QObject *watched, QEvent *event)
{
    // The window turned: the open list covers it again at its new size.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        resize(parentWidget()->size());
    return QWidget::eventFilter(watched, event);
}

void BVRListSelector::paintEvent(QPaintEvent *)
{
    BVRStyleSheet::paintBackground(this);
}
