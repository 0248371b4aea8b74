#ifndef BVRLISTSELECTOR_H
#define BVRLISTSELECTOR_H

#include <QModelIndex>
#include <QWidget>

class BVRListModel;
class BVRModalLoop;

namespace Ui {
class BVRListSelector;
}

// Picks one string of a list by touch: a dark sheet over the window with a prompt,
// Cancel and a flickable list. exec blocks its caller in a nested event loop until
// a row or Cancel is tapped; getSelectedIndex then tells which row, or -1. While it
// is open it keeps the size of its parent, so it turns with the window.
class BVRListSelector : public QWidget
{
    Q_OBJECT

public:
    explicit BVRListSelector(QWidget *parent);
    ~BVRListSelector() override;

    void setStringList(const QStringList &list);
    void setPrompt(const QString &prompt);
    void exec();
    int getSelectedIndex() const { return selectedIndex; }

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onItemClicked(const QModelIndex &index);
    void on_cancelButton_clicked();

private:
    Ui::BVRListSelector *ui;
    BVRModalLoop *loop;
    BVRListModel *model;
    int selectedIndex = -1;
};

#endif // BVRLISTSELECTOR_H
